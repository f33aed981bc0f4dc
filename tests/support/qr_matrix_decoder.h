#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelmar_test {

// Reads the byte-mode payload back out of a QR symbol of error correction
// level M, versions 1 to 10, written from first principles (function
// patterns, zigzag placement, masks, block interleaving and Reed-Solomon
// check). `dark` holds size × size modules, row by row. None when the symbol
// does not decode: a wrong mask, level, version or a failed check.
std::optional<std::string> decodeQrMatrixLevelM(const std::vector<bool>& dark, int size);

} // namespace pelmar_test
