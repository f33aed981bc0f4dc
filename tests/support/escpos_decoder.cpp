/*
 * Walks a printer's byte stream once from front to back and collects what it would leave on paper.
 * Text bytes gather in a pending row that a line feed, a paper feed or the end of the stream
 * closes. ESC and GS commands change the current style, add to the result or fill in a QR symbol
 * that a later command prints. Each operand goes through one bounds-checked reader, and an unknown
 * command throws, because without its length the bytes after it could not be told apart.
 */
#include "support/escpos_decoder.h"

#include <stdexcept>

namespace pelmar_test {

std::vector<std::string> EscPosDecoded::texts() const
{
    std::vector<std::string> result;
    for (const Line& line : lines)
        result.push_back(line.text);
    return result;
}

// A row holding only spaces counts as printed; only rows without a single byte are dropped, so an
// index here need not match one in lines.
std::vector<std::string> EscPosDecoded::printedTexts() const
{
    std::vector<std::string> result;
    for (const Line& line : lines)
        if (!line.text.empty())
            result.push_back(line.text);
    return result;
}

namespace {

class Printer
{
public:
    explicit Printer(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

    EscPosDecoded run()
    {
        while (at_ < bytes_.size()) {
            const std::uint8_t byte = take();
            if (byte == 27)
                escape();
            else if (byte == 29)
                group();
            else if (byte == 10)
                newLine();
            else if (byte == 13)
                continue; // carriage return: the line feed that follows ends the row
            else
                print(byte);
        }
        // A last row without a line feed is still reported, while a stream that ends in a line
        // feed gains no extra empty row.
        if (started_)
            newLine();
        return out_;
    }

private:
    std::uint8_t take()
    {
        if (at_ >= bytes_.size())
            throw std::runtime_error("stream ends inside a command");
        return bytes_[at_++];
    }
    // Low byte first: 64 then 2 gives 64 + 256 * 2 = 576.
    int takeWord()
    {
        const int low = take();
        return low + 256 * take();
    }

    void escape()
    {
        const std::uint8_t command = take();
        switch (command) {
        case 64:
            ++out_.initialiseCount;
            // Only the style goes back to its defaults; margins, print width, closed rows and the
            // pending QR symbol stay.
            state_ = {};
            break;
        case 97:
            state_.align = take();
            break;
        case 69:
            state_.bold = take() != 0;
            break;
        case 45:
            state_.underline = take() != 0;
            break;
        case 100: {
            const int n = take();
            out_.feeds.push_back(n);
            // With "AB" pending and n = 3, the first pass closes "AB" and the other two add empty
            // rows; n = 0 leaves the row open.
            for (int i = 0; i < n; ++i)
                newLine();
            break;
        }
        default:
            throw std::runtime_error("unknown ESC command " + std::to_string(command));
        }
    }

    void group()
    {
        const std::uint8_t command = take();
        switch (command) {
        case 76:
            out_.leftMarginDots = takeWord();
            break;
        case 87:
            out_.printWidthDots = takeWord();
            break;
        case 33: {
            const int n = take();
            // The high four bits hold the width and the low four the height, each one less than
            // the factor: 0x21 means three wide and two high.
            state_.widthFactor = (n >> 4) + 1;
            state_.heightFactor = (n & 0x0F) + 1;
            break;
        }
        case 86: {
            if (take() != 66)
                throw std::runtime_error("unexpected cut mode");
            // This operand has no place in the result but must be consumed, or it would be decoded
            // as text or a command.
            take();
            out_.cut = true;
            break;
        }
        case 40:
            qrFunction();
            break;
        case 118:
            raster();
            break;
        default:
            throw std::runtime_error("unknown GS command " + std::to_string(command));
        }
    }

    void qrFunction()
    {
        if (take() != 107)
            throw std::runtime_error("unknown GS ( function");
        const int length = takeWord();
        if (take() != 49)
            throw std::runtime_error("not a QR function");
        const int function = take();
        std::vector<std::uint8_t> parameters;
        // The length also counts the two bytes already taken, hence the start at 2. Storing "AB"
        // has length 5: 49, 80, 48, 'A', 'B', which leaves three parameters.
        for (int i = 2; i < length; ++i)
            parameters.push_back(take());
        switch (function) {
        case 65:
            pendingQr_.model = parameters.at(0) - 48;
            break;
        case 67:
            pendingQr_.moduleSize = parameters.at(0);
            break;
        case 69:
            pendingQr_.errorCorrection = parameters.at(0);
            break;
        case 80:
            if (parameters.at(0) != 48)
                throw std::runtime_error("QR store with a wrong m");
            pendingQr_.data = latin1(std::vector<std::uint8_t>(parameters.begin() + 1, parameters.end()));
            break;
        case 81:
            pendingQr_.align = state_.align;
            // A copy is stored and the pending symbol kept, so a second print command repeats it
            // with the alignment then in force.
            out_.qrCodes.push_back(pendingQr_);
            break;
        default:
            throw std::runtime_error("unknown QR function " + std::to_string(function));
        }
    }

    void raster()
    {
        if (take() != 48)
            throw std::runtime_error("unknown GS v command");
        take(); // mode
        EscPosDecoded::Raster picture;
        picture.bytesPerRow = takeWord();
        picture.rows = takeWord();
        picture.align = state_.align;
        // The data must be taken by count, since picture bytes may equal 10, 27 or 29. Two bytes
        // per row and three rows make six bytes, 16 dots across.
        for (int i = 0; i < picture.bytesPerRow * picture.rows; ++i)
            picture.data.push_back(take());
        out_.rasters.push_back(std::move(picture));
    }

    static std::string latin1(const std::vector<std::uint8_t>& bytes)
    {
        std::string text;
        for (const std::uint8_t byte : bytes) {
            if (byte < 0x80) {
                text.push_back(static_cast<char>(byte));
            } else {
                // Two UTF-8 bytes cover all values from 0x80 to 0xFF: 0xE9 becomes 0xC3 0xA9.
                text.push_back(static_cast<char>(0xC0 | (byte >> 6)));
                text.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
            }
        }
        return text;
    }

    void print(std::uint8_t byte)
    {
        // The first byte fixes the style of the whole row; bold switched on after it shows only
        // from the next row.
        if (!started_) {
            lineStyle_ = state_;
            started_ = true;
        }
        pending_.push_back(byte);
    }

    void newLine()
    {
        EscPosDecoded::Line line;
        // A row without text has no style of its own, and lineStyle_ would still be that of an
        // earlier row.
        const Style& style = started_ ? lineStyle_ : state_;
        line.text = latin1(pending_);
        line.align = style.align;
        line.bold = style.bold;
        line.underline = style.underline;
        line.widthFactor = style.widthFactor;
        line.heightFactor = style.heightFactor;
        out_.lines.push_back(line);
        pending_.clear();
        started_ = false;
    }

    struct Style
    {
        int align = 0;
        bool bold = false;
        bool underline = false;
        int widthFactor = 1;
        int heightFactor = 1;
    };

    const std::vector<std::uint8_t>& bytes_;
    std::size_t at_ = 0;
    EscPosDecoded out_;
    Style state_;
    Style lineStyle_;
    bool started_ = false;
    std::vector<std::uint8_t> pending_;
    EscPosDecoded::Qr pendingQr_;
};

} // namespace

EscPosDecoded decodeEscPos(const std::vector<std::uint8_t>& bytes)
{
    return Printer(bytes).run();
}

} // namespace pelmar_test
