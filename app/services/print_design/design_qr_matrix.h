#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// The module matrix of a QR code as designed pages print it: byte mode,
// error correction level M, the smallest version that holds the text. The
// designer canvas and the printed page use the same matrix.
class DesignQrMatrix
{
public:
    // None when the text is empty or too long for any QR version.
    static std::optional<DesignQrMatrix> encode(std::string_view text);

    // Modules per side.
    int size() const { return size_; }
    bool isDark(int row, int column) const
    {
        return modules_[static_cast<std::size_t>(row) * static_cast<std::size_t>(size_)
                        + static_cast<std::size_t>(column)]
               != 0;
    }
    // Rows top to bottom of 1 (dark) and 0 (light), left to right.
    std::vector<std::vector<int>> rows() const;

private:
    DesignQrMatrix(int size, std::vector<std::uint8_t> modules) : size_(size), modules_(std::move(modules)) {}

    int size_ = 0;
    std::vector<std::uint8_t> modules_;
};
