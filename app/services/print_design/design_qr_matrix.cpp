#include "services/print_design/design_qr_matrix.h"

#include <qrencode.h>

#include <memory>

std::optional<DesignQrMatrix> DesignQrMatrix::encode(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    // encodeData takes the bytes as they are (8-bit mode), so UTF-8 texts and
    // texts with NUL bytes survive; version 0 picks the smallest that fits.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(static_cast<int>(text.size()), reinterpret_cast<const unsigned char*>(text.data()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    if (!code)
        return std::nullopt;
    const int size = code->width;
    std::vector<std::uint8_t> modules(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    for (std::size_t i = 0; i < modules.size(); ++i)
        modules[i] = code->data[i] & 1;
    return DesignQrMatrix(size, std::move(modules));
}

std::vector<std::vector<int>> DesignQrMatrix::rows() const
{
    std::vector<std::vector<int>> rows(static_cast<std::size_t>(size_));
    for (int row = 0; row < size_; ++row)
        for (int column = 0; column < size_; ++column)
            rows[static_cast<std::size_t>(row)].push_back(isDark(row, column) ? 1 : 0);
    return rows;
}
