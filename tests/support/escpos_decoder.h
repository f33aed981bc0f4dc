#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelmar_test {

// What a thermal printer would do with a byte stream, read back as printed
// rows, QR symbols and pictures. Written from the command set alone, apart
// from the encoder, so receipt tests compare what the paper would show.
struct EscPosDecoded
{
    struct Line
    {
        // UTF-8 of the ISO 8859-1 characters on the row; "" for a fed row.
        std::string text;
        int align = 0;
        bool bold = false;
        bool underline = false;
        int widthFactor = 1;
        int heightFactor = 1;
    };
    struct Qr
    {
        std::string data;
        int moduleSize = 0;
        int model = 0;
        // '0' + the level byte: 48 L, 49 M, 50 Q, 51 H.
        int errorCorrection = 0;
        int align = 0;
    };
    struct Raster
    {
        int bytesPerRow = 0;
        int rows = 0;
        std::vector<std::uint8_t> data;
        int align = 0;
        // Whether the dot at (x, y) is black.
        bool dot(int x, int y) const { return (data[static_cast<std::size_t>(y * bytesPerRow + x / 8)] >> (7 - x % 8)) & 1; }
    };

    int initialiseCount = 0;
    std::optional<int> leftMarginDots;
    std::optional<int> printWidthDots;
    std::vector<Line> lines;
    std::vector<Qr> qrCodes;
    std::vector<Raster> rasters;
    // ESC d feeds, in order, and whether the paper was cut.
    std::vector<int> feeds;
    bool cut = false;

    // The rows' texts.
    std::vector<std::string> texts() const;
    // The same without the empty rows paper feeds leave.
    std::vector<std::string> printedTexts() const;
};

// Throws std::runtime_error on a command it does not know or a short stream.
EscPosDecoded decodeEscPos(const std::vector<std::uint8_t>& bytes);

} // namespace pelmar_test
