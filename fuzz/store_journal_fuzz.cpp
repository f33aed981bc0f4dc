// A write-ahead log found under the store's journal name, read as the store
// reads one it set aside to tell the shop how many bills it holds. The
// input's checksums are put right first, as a log the disk kept whole has
// them, so that the frames and the rows in their pages are read rather than
// refused at the first checksum.

#include "fuzz_support.h"

#include "services/billing_store/billing_store_files.h"

#include <cstring>
#include <fstream>
#include <vector>

namespace {

constexpr std::size_t kHeaderSize = 32;
constexpr std::size_t kFrameHeaderSize = 24;

std::uint32_t bigEndian32(const std::uint8_t* at)
{
    return std::uint32_t(at[0]) << 24 | std::uint32_t(at[1]) << 16 | std::uint32_t(at[2]) << 8 | at[3];
}

void putBigEndian32(std::uint8_t* at, std::uint32_t value)
{
    at[0] = std::uint8_t(value >> 24);
    at[1] = std::uint8_t(value >> 16);
    at[2] = std::uint8_t(value >> 8);
    at[3] = std::uint8_t(value);
}

// The log's running checksum over `size` bytes (a multiple of 8), its words
// in the order the log's magic number names.
void addToChecksum(const std::uint8_t* data, std::size_t size, bool bigEndianWords, std::uint32_t& first,
                   std::uint32_t& second)
{
    for (std::size_t at = 0; at + 8 <= size; at += 8) {
        std::uint32_t a = 0;
        std::uint32_t b = 0;
        if (bigEndianWords) {
            a = bigEndian32(data + at);
            b = bigEndian32(data + at + 4);
        } else {
            std::memcpy(&a, data + at, 4);
            std::memcpy(&b, data + at + 4, 4);
        }
        first += a + second;
        second += b + first;
    }
}

// The log with every checksum, and every frame's copy of the header's salts,
// as the log's writer would have left them.
void makeWhole(std::vector<std::uint8_t>& log)
{
    if (log.size() < kHeaderSize)
        return;
    const std::uint32_t pageSize = bigEndian32(log.data() + 8);
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return;
    const bool bigEndianWords = (bigEndian32(log.data()) & 1) != 0;
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    addToChecksum(log.data(), 24, bigEndianWords, first, second);
    putBigEndian32(log.data() + 24, first);
    putBigEndian32(log.data() + 28, second);
    for (std::size_t frame = kHeaderSize; frame + kFrameHeaderSize + pageSize <= log.size();
         frame += kFrameHeaderSize + pageSize) {
        std::memcpy(log.data() + frame + 8, log.data() + 16, 8);
        addToChecksum(log.data() + frame, 8, bigEndianWords, first, second);
        addToChecksum(log.data() + frame + kFrameHeaderSize, pageSize, bigEndianWords, first, second);
        putBigEndian32(log.data() + frame + 16, first);
        putBigEndian32(log.data() + frame + 20, second);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> log(data, data + size);
    makeWhole(log);
    const std::filesystem::path file = fuzz_support::scratchFolder() / "pelmar_billing.db-wal";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(log.data()), std::streamsize(log.size()));
    }
    (void)billing_store_files::billsInJournal(file);
    return 0;
}
