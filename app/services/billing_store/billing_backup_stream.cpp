#include "services/billing_store/billing_backup_stream.h"

#include "models/billing_fast_json.h"
#include "models/billing_value_readers.h"
#include "services/billing_store/billing_row_decoder.h"
#include "utils/outside_json.h"
#include "utils/usable_cores.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace billing_store_service;
using billing_store_service::detail::BillingRowDecoder;
using billing_store_service::detail::DecodedRow;
using billing_store_service::detail::decodePayload;
using billing_store_service::detail::decoderThreads;

namespace billing_backup_service::detail {

namespace {

// About a mebibyte of text per batch at a bill of five lines.
constexpr std::size_t kRecordsPerBatch = 256;
// Batches formatted ahead of the one being written, per thread.
constexpr std::size_t kBatchesAheadPerThread = 4;
constexpr std::size_t kMostThreads = 8;

// `f(key, list)` for each list of the snapshot, in the order of its JSON.
template <class Snapshot, class F>
void forEachList(Snapshot& s, F&& f)
{
    f("products", s.products);
    f("parties", s.parties);
    f("bills", s.bills);
    f("salesReturns", s.salesReturns);
    f("drafts", s.drafts);
    f("purchases", s.purchases);
    f("purchaseReturns", s.purchaseReturns);
    f("collections", s.collections);
    f("expenses", s.expenses);
    f("supplierPayments", s.supplierPayments);
    f("dayCloses", s.dayCloses);
    f("staffShifts", s.staffShifts);
    f("gtcTransfers", s.gtcTransfers);
    f("stockMovements", s.stockMovements);
    f("kotCancelLogs", s.kotCancelLogs);
    f("productLogs", s.productLogs);
}

std::size_t workerThreads(std::size_t jobs)
{
    return std::min({usableCores(), kMostThreads, jobs});
}

// ---- writing ----

std::string dumped(const BillingJson& value)
{
    // Text that is not valid UTF-8 is replaced rather than failing the whole
    // backup over one damaged name.
    return value.dump(2, ' ', false, BillingJson::error_handler_t::replace);
}

// `text`, a value dumped at the left margin, appended as it stands at
// `indent` spaces in: each of its lines after the first moves in. Its own
// line breaks are the only ones, since strings hold theirs escaped.
void appendIndented(std::string& out, std::string_view text, std::string_view indent)
{
    for (;;) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            out.append(text);
            return;
        }
        out.append(text.substr(0, end + 1));
        out.append(indent);
        text.remove_prefix(end + 1);
    }
}

using Piece = std::function<void(std::string&)>;

// Runs `pieces` on up to `threads` threads, each a few pieces ahead of the
// one handed to `sink`, and hands their texts to `sink` in order.
class OrderedPieces
{
public:
    OrderedPieces(const std::vector<Piece>& pieces, std::size_t threads)
        : pieces_(pieces), slots_(threads * kBatchesAheadPerThread)
    {
        workers_.reserve(threads);
        for (std::size_t i = 0; i < threads; ++i)
            workers_.emplace_back([this] { work(); });
    }

    ~OrderedPieces()
    {
        {
            std::lock_guard lock(mutex_);
            abandoned_ = true;
        }
        room_.notify_all();
        for (std::thread& worker : workers_)
            worker.join();
    }

    std::string take(std::size_t index)
    {
        std::unique_lock lock(mutex_);
        std::optional<std::string>& slot = slots_[index % slots_.size()];
        ready_.wait(lock, [&] { return slot.has_value() || error_; });
        if (error_)
            std::rethrow_exception(error_);
        std::string text = std::move(*slot);
        slot.reset();
        taken_ = index + 1;
        room_.notify_all();
        return text;
    }

private:
    void work()
    {
        for (;;) {
            std::size_t index = 0;
            {
                std::unique_lock lock(mutex_);
                room_.wait(lock, [&] {
                    return abandoned_ || error_ || next_ >= pieces_.size() || next_ < taken_ + slots_.size();
                });
                if (abandoned_ || error_ || next_ >= pieces_.size())
                    return;
                index = next_++;
            }
            std::string text;
            try {
                pieces_[index](text);
            } catch (...) {
                std::lock_guard lock(mutex_);
                error_ = std::current_exception();
                ready_.notify_all();
                room_.notify_all();
                return;
            }
            std::lock_guard lock(mutex_);
            slots_[index % slots_.size()] = std::move(text);
            ready_.notify_all();
        }
    }

    const std::vector<Piece>& pieces_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable room_;
    std::vector<std::optional<std::string>> slots_;
    std::size_t next_ = 0;
    std::size_t taken_ = 0;
    bool abandoned_ = false;
    std::exception_ptr error_;
    std::vector<std::thread> workers_;
};

void checkStop(const std::atomic<bool>* stop)
{
    if (stop && stop->load(std::memory_order_relaxed))
        throw BackupStopped();
}

} // namespace

void writePayload(const BillingStoreSnapshot& snapshot, std::string_view source, const BillingDateTime& generatedAt,
                  const atomic_file::FileSink& sink, const std::atomic<bool>* stop)
{
    // The wrapper up to the data: a small value dumped as a whole, less its
    // closing brace.
    std::string opening = dumped(payloadHead(snapshot, source, generatedAt));
    opening.resize(opening.size() - 2);
    opening += ",\n  \"data\": {\n";

    std::vector<Piece> pieces;
    // A small store is written on this thread alone.
    std::size_t recordBatches = 0;
    pieces.push_back([opening = std::move(opening)](std::string& out) { out = opening; });
    bool first = true;
    forEachList(snapshot, [&](const char* key, const auto& list) {
        std::string name = std::string(first ? "" : ",\n") + "    \"" + key + "\": ";
        first = false;
        if (list->empty()) {
            pieces.push_back([name = std::move(name)](std::string& out) { out = name + "[]"; });
            return;
        }
        pieces.push_back([name = std::move(name)](std::string& out) { out = name + "[\n"; });
        for (std::size_t begin = 0; begin < list->size(); begin += kRecordsPerBatch) {
            ++recordBatches;
            const std::size_t end = std::min(list->size(), begin + kRecordsPerBatch);
            pieces.push_back([&list, begin, end](std::string& out) {
                for (std::size_t i = begin; i < end; ++i) {
                    out.append(i == 0 ? "      " : ",\n      ");
                    appendIndented(out, dumped((*list)[i]->toJson()), "      ");
                }
            });
        }
        pieces.push_back([](std::string& out) { out = "\n    ]"; });
    });
    pieces.push_back([next = snapshot.nextBillNumber](std::string& out) {
        out = ",\n    \"nextBillNumber\": " + dumped(BillingJson(next)) + "\n  }\n}";
    });

    const std::size_t threads = workerThreads(recordBatches);
    if (threads <= 1) {
        for (const Piece& piece : pieces) {
            checkStop(stop);
            std::string text;
            piece(text);
            sink(text);
        }
        return;
    }
    OrderedPieces ordered(pieces, threads);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        checkStop(stop);
        sink(ordered.take(i));
    }
}

// ---- reading sources ----

std::size_t BackupTextOfString::read(char* into, std::size_t size)
{
    const std::size_t count = std::min(size, text_.size());
    std::memcpy(into, text_.data(), count);
    text_.remove_prefix(count);
    return count;
}

BackupTextOfFile::BackupTextOfFile(const fs::path& path) : path_(path)
{
#ifdef _WIN32
    file_ = _wfopen(path.c_str(), L"rb");
#else
    file_ = std::fopen(path.c_str(), "rb");
#endif
    if (!file_)
        throw fs::filesystem_error("cannot open the backup file", path,
                                   std::make_error_code(std::errc::no_such_file_or_directory));
}

BackupTextOfFile::~BackupTextOfFile()
{
    if (file_)
        std::fclose(file_);
}

std::size_t BackupTextOfFile::read(char* into, std::size_t size)
{
    const std::size_t count = std::fread(into, 1, size, file_);
    if (count < size && std::ferror(file_))
        throw fs::filesystem_error("cannot read the backup file", path_, std::make_error_code(std::errc::io_error));
    return count;
}

// ---- reading ----

namespace {

constexpr std::size_t kReadPiece = 4 << 20;
// The nesting the reference reader takes, counted from the file's top.
constexpr int kDeepestNesting = int(outside_json::kMaxDepth);

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string atByte(std::uint64_t offset)
{
    return " at byte " + std::to_string(offset);
}

// Text the reference reader refuses too: `what` is wrong, and where.
[[noreturn]] void damaged(const std::string& what)
{
    throw BackupTextRefused("This backup file is damaged or incomplete (" + what + "). Nothing was changed.");
}

// The text as a sequence of JSON tokens of the outer levels; each value
// inside is taken whole, as text, for a parser to check and read.
class Scanner
{
public:
    explicit Scanner(BackupTextSource& source) : source_(source) {}

    // Passes over a byte order mark at the very start, as the reference
    // reader does.
    void skipByteOrderMark()
    {
        while (buffer_.size() < 3 && more()) {
        }
        if (buffer_.compare(0, 3, "\xef\xbb\xbf") == 0)
            pos_ = 3;
    }

    // Where the next unread byte lies in the whole text.
    std::uint64_t offset() const { return dropped_ + pos_; }

    // The next character after white space; none at the end.
    std::optional<char> peek()
    {
        for (;;) {
            while (pos_ < buffer_.size() && isSpace(buffer_[pos_]))
                ++pos_;
            if (pos_ < buffer_.size())
                return buffer_[pos_];
            if (!more())
                return std::nullopt;
        }
    }

    void expect(char c)
    {
        if (peek() != c)
            unexpected();
        ++pos_;
    }

    // Takes the next character when it is `c`.
    bool accept(char c)
    {
        if (peek() != c)
            return false;
        ++pos_;
        return true;
    }

    // The text ahead is not what JSON allows there.
    [[noreturn]] void unexpected()
    {
        if (!peek())
            damaged("the file ends" + atByte(offset()) + ", before the backup is complete");
        damaged("unexpected text" + atByte(offset()));
    }

    // The next value's text, valid until the scanner moves on; `enclosing`
    // containers hold it.
    std::string_view value(int enclosing)
    {
        const std::optional<char> first = peek();
        if (!first)
            unexpected();
        const std::uint64_t begins = offset();
        std::size_t at = pos_ + 1;
        const auto atEnd = [&] {
            if (at < buffer_.size())
                return false;
            // Keeps the value's start: the buffer only grows past it.
            const std::size_t start = pos_;
            const bool grew = more();
            at -= start - pos_;
            return !grew;
        };
        const auto endsInside = [&] {
            damaged("the file ends" + atByte(dropped_ + buffer_.size()) + ", inside the value that begins"
                    + atByte(begins));
        };
        // The record reader lets a raw control character in a text through,
        // which the reference reader refuses.
        const auto controlCharacter = [&] {
            damaged("a control character inside a text" + atByte(dropped_ + at - 1));
        };
        if (*first == '{' || *first == '[') {
            // Nesting the reference reader refuses, counted as it counts:
            // from the file's top.
            const int deepest = kDeepestNesting - enclosing;
            int depth = 1;
            bool inString = false;
            bool escaped = false;
            while (depth > 0) {
                if (atEnd())
                    endsInside();
                const char* data = buffer_.data();
                const std::size_t size = buffer_.size();
                while (at < size && depth > 0) {
                    const char c = data[at++];
                    if (escaped) {
                        escaped = false;
                    } else if (inString) {
                        if (static_cast<unsigned char>(c) < 0x20)
                            controlCharacter();
                        escaped = c == '\\';
                        inString = c != '"';
                    } else if (c == '"') {
                        inString = true;
                    } else if (c == '{' || c == '[') {
                        if (++depth > deepest)
                            damaged("values nested more than " + std::to_string(kDeepestNesting) + " levels deep"
                                    + atByte(dropped_ + at - 1));
                    } else if (c == '}' || c == ']') {
                        --depth;
                    }
                }
            }
        } else if (*first == '"') {
            for (;;) {
                if (atEnd())
                    endsInside();
                const char c = buffer_[at++];
                if (static_cast<unsigned char>(c) < 0x20)
                    controlCharacter();
                if (c == '\\') {
                    if (atEnd())
                        endsInside();
                    ++at;
                } else if (c == '"') {
                    break;
                }
            }
        } else {
            while (!atEnd()) {
                const char c = buffer_[at];
                if (isSpace(c) || c == ',' || c == '}' || c == ']')
                    break;
                ++at;
            }
        }
        const std::string_view text(buffer_.data() + pos_, at - pos_);
        pos_ = at;
        return text;
    }

    // The key of the next member, decoded.
    std::string key()
    {
        if (peek() != '"')
            unexpected();
        const std::uint64_t begins = offset();
        // A text holds no value within, so nothing encloses one.
        const std::string_view text = value(0);
        if (text.find('\\') == std::string_view::npos && text.size() >= 2) {
            std::string plain(text.substr(1, text.size() - 2));
            if (std::all_of(plain.begin(), plain.end(), [](char c) { return c >= 0x20 && c < 0x7f; }))
                return plain;
        }
        const std::optional<BillingJson> decoded = outside_json::tryParse(text);
        if (!decoded || !decoded->is_string())
            damaged("an unreadable key" + atByte(begins));
        return decoded->get<std::string>();
    }

private:
    // Reads more text behind what is there, first dropping what was passed.
    bool more()
    {
        if (ended_)
            return false;
        if (pos_ > 0) {
            buffer_.erase(0, pos_);
            dropped_ += pos_;
            pos_ = 0;
        }
        const std::size_t had = buffer_.size();
        buffer_.resize(had + kReadPiece);
        const std::size_t got = source_.read(buffer_.data() + had, kReadPiece);
        buffer_.resize(had + got);
        if (got == 0)
            ended_ = true;
        return got > 0;
    }

    BackupTextSource& source_;
    std::string buffer_;
    std::size_t pos_ = 0;
    // Bytes of the text dropped from the front of the buffer.
    std::uint64_t dropped_ = 0;
    bool ended_ = false;
};

// The next value, which the reference reader must read.
BillingJson parsed(Scanner& scanner, int enclosing)
{
    scanner.peek();
    const std::uint64_t begins = scanner.offset();
    std::optional<BillingJson> value = outside_json::tryParse(scanner.value(enclosing));
    if (!value)
        damaged("an unreadable value" + atByte(begins));
    return std::move(*value);
}

// A list's value, which `enclosing` containers hold: an array's records read
// one by one; any other value reads as an empty list, as a snapshot reads it.
template <class T>
BillingRecordList<T> readList(Scanner& scanner, int enclosing, const char* name)
{
    if (scanner.peek() != '[') {
        parsed(scanner, enclosing);
        return makeRecordList<T>();
    }
    scanner.expect('[');
    // The store's own decoder: each record read on its threads while the
    // next are gathered, the fast way where it reads as the reference does.
    BillingRowDecoder decoder(&decodePayload<T>, decoderThreads());
    std::vector<BillingRecordPtr<T>> records;
    std::size_t position = 0;
    const auto take = [&](DecodedRow row) {
        ++position;
        // Text the reference reader refuses, since the decoder reads what it
        // reads.
        if (row.outcome == DecodedRow::Outcome::Malformed)
            damaged(std::string(name) + " record " + std::to_string(position) + " cannot be read");
        // A snapshot skips an element that is not an object.
        if (row.outcome == DecodedRow::Outcome::Record)
            records.push_back(std::static_pointer_cast<const T>(std::move(row.record)));
    };
    try {
        if (!scanner.accept(']')) {
            do {
                const std::string_view record = scanner.value(enclosing + 1);
                if (decoder.decodesAtOnce())
                    take(decoder.decode(record));
                else
                    decoder.add(record);
            } while (scanner.accept(','));
            scanner.expect(']');
        }
    } catch (const BackupTextRefused&) {
        // A record the decoding threads still hold lies before the text that
        // went wrong: an unreadable one is the file's first damage, and
        // likely the cause of what came after it.
        if (!decoder.decodesAtOnce())
            for (DecodedRow& row : decoder.finish())
                take(std::move(row));
        throw;
    }
    for (DecodedRow& row : decoder.finish())
        take(std::move(row));
    return makeRecordList<T>(std::move(records));
}

template <class T>
void assignList(BillingRecordList<T>& list, Scanner& scanner, int enclosing, const char* name)
{
    // A list read before under the same key goes first: the later one wins.
    list = makeRecordList<T>();
    list = readList<T>(scanner, enclosing, name);
}

// The members of an object. A key may come again: as with the reference
// reader the later value wins, since each member's reading replaces what an
// earlier one of its key gave.
template <class OnMember>
void readMembers(Scanner& scanner, OnMember&& onMember)
{
    scanner.expect('{');
    if (scanner.accept('}'))
        return;
    do {
        const std::string key = scanner.key();
        scanner.expect(':');
        onMember(key);
    } while (scanner.accept(','));
    scanner.expect('}');
}

// A member of a snapshot object, which `enclosing` containers hold (the
// snapshot's own included): its lists and next bill number. False for any
// other key.
bool readSnapshotMember(Scanner& scanner, const std::string& key, BillingStoreSnapshot& snapshot,
                        BillingJson& nextBillNumber, int enclosing)
{
    if (key == "nextBillNumber") {
        nextBillNumber = parsed(scanner, enclosing);
        return true;
    }
    bool known = false;
    forEachList(snapshot, [&](const char* name, auto& list) {
        if (!known && key == name) {
            assignList(list, scanner, enclosing, name);
            known = true;
        }
    });
    return known;
}

// A snapshot object that `enclosing` containers hold.
BillingStoreSnapshot readSnapshotObject(Scanner& scanner, int enclosing)
{
    BillingStoreSnapshot snapshot;
    BillingJson nextBillNumber;
    readMembers(scanner, [&](const std::string& key) {
        if (!readSnapshotMember(scanner, key, snapshot, nextBillNumber, enclosing + 1))
            parsed(scanner, enclosing + 1);
    });
    snapshot.nextBillNumber = readInt(nextBillNumber, 1);
    return snapshot;
}

} // namespace

BillingBackupPreview streamPreview(BackupTextSource& source, const std::string& fileName)
{
    Scanner scanner(source);
    scanner.skipByteOrderMark();
    // Whatever follows, the text holds no object.
    if (scanner.peek() != '{')
        throw BackupTextRefused("Backup file must contain a JSON object.");

    BillingJson type;
    BillingJson version;
    BillingJson generatedAt;
    BillingJson sourceName;
    std::optional<BillingStoreSnapshot> data;
    BillingStoreSnapshot outer;
    BillingJson outerNextBillNumber;
    bool looksLikeSnapshot = false;
    // The wrapper's members, which the file's object alone holds.
    constexpr int kEnclosing = 1;
    readMembers(scanner, [&](const std::string& key) {
        if (isRawSnapshotKey(key))
            looksLikeSnapshot = true;
        if (key == "type") {
            type = parsed(scanner, kEnclosing);
        } else if (key == "version") {
            version = parsed(scanner, kEnclosing);
        } else if (key == "generatedAt") {
            generatedAt = parsed(scanner, kEnclosing);
        } else if (key == "source") {
            sourceName = parsed(scanner, kEnclosing);
        } else if (key == "data") {
            // An earlier data goes before a later one is read.
            data.reset();
            if (scanner.peek() == '{')
                data = readSnapshotObject(scanner, kEnclosing);
            else
                parsed(scanner, kEnclosing);
        } else if (!readSnapshotMember(scanner, key, outer, outerNextBillNumber, kEnclosing)) {
            parsed(scanner, kEnclosing);
        }
    });
    if (scanner.peek())
        damaged("text after the backup's end" + atByte(scanner.offset()));

    if (!type.is_string() || type.get_ref<const std::string&>() != kBackupType) {
        if (!looksLikeSnapshot)
            throw BillingBackupFormatError("This is not a PELMAR billing backup file.");
        outer.nextBillNumber = readInt(outerNextBillNumber, 1);
        BillingBackupSummary summary = BillingBackupSummary::fromSnapshot(outer);
        return BillingBackupPreview{fileName, std::nullopt, "legacy_snapshot", 0, summary, std::move(outer)};
    }
    if (!data)
        throw BillingBackupFormatError("Backup file data is missing.");
    BillingBackupSummary summary = BillingBackupSummary::fromSnapshot(*data);
    return BillingBackupPreview{fileName,
                                readOptionalDateTime(generatedAt),
                                textForm(sourceName).value_or("backup"),
                                readDecimal(version, 1),
                                summary,
                                std::move(*data)};
}

} // namespace billing_backup_service::detail
