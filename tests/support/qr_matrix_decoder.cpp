/*
 * Decodes a QR symbol of level M by undoing its construction, without correcting errors: one wrong
 * codeword makes a try fail. decodeQrMatrixLevelM turns the size into a version and tries the
 * eight masks in turn, because the format areas are skipped, not read. For each mask
 * decodeWithMask leaves out the function modules, walks the rest into codewords, undoes the
 * interleaving and computes every block's check codewords again. Only when all blocks agree are
 * mode, length and text read. The table behind versionM drives both the module map and the split
 * into blocks.
 */
#include "support/qr_matrix_decoder.h"

#include <array>

namespace pelmar_test {

namespace {

struct BlockGroup
{
    int count;
    int dataCodewords;
};

// The rows of kVersions fill these fields by position. Groups run from shorter to longer blocks,
// as decodeWithMask takes the last block's length for the longest: {2, 38}, {2, 39} means blocks
// of 38, 38, 39 and 39 data codewords.
struct VersionM
{
    int eccPerBlock;
    std::vector<BlockGroup> groups;
    std::vector<int> alignment;
};

const VersionM& versionM(int version)
{
    static const std::array<VersionM, 10> kVersions = {{
        {10, {{1, 16}}, {}},
        {16, {{1, 28}}, {6, 18}},
        {26, {{1, 44}}, {6, 22}},
        {18, {{2, 32}}, {6, 26}},
        {24, {{2, 43}}, {6, 30}},
        {16, {{4, 27}}, {6, 34}},
        {18, {{4, 31}}, {6, 22, 38}},
        {22, {{2, 38}, {2, 39}}, {6, 24, 42}},
        {22, {{3, 36}, {2, 37}}, {6, 26, 46}},
        {26, {{4, 43}, {1, 44}}, {6, 28, 50}},
    }};
    // Version 1 sits at index 0, and at() throws for a version outside 1 to 10.
    return kVersions.at(static_cast<std::size_t>(version - 1));
}

// Marks every module that carries no data, whatever its colour. Areas may overlap, since marking a
// module twice changes nothing.
std::vector<bool> functionModules(int version, int size)
{
    std::vector<bool> function(static_cast<std::size_t>(size * size), false);
    const auto mark = [&](int row, int col) {
        if (row >= 0 && col >= 0 && row < size && col < size)
            function[static_cast<std::size_t>(row * size + col)] = true;
    };
    // Finders with separators and the format areas beside them.
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c)
            mark(r, c);
    for (int r = 0; r < 9; ++r)
        for (int c = size - 8; c < size; ++c)
            mark(r, c);
    for (int r = size - 8; r < size; ++r)
        for (int c = 0; c < 9; ++c)
            mark(r, c);
    for (int i = 0; i < size; ++i) {
        mark(6, i);
        mark(i, 6);
    }
    const std::vector<int>& centres = versionM(version).alignment;
    for (int row : centres)
        for (int col : centres) {
            // A centre on one of the three finder corners has no alignment pattern. Version 1 has
            // no centres, so back() is not reached on an empty list.
            const bool onFinder = (row == 6 && col == 6) || (row == 6 && col == centres.back())
                                  || (row == centres.back() && col == 6);
            if (onFinder)
                continue;
            for (int dr = -2; dr <= 2; ++dr)
                for (int dc = -2; dc <= 2; ++dc)
                    mark(row + dr, col + dc);
        }
    // From version 7 on, two blocks of version information stand beside the finders: at size 45,
    // columns 34 to 36 of rows 0 to 5, and the same block transposed.
    if (version >= 7) {
        for (int r = 0; r < 6; ++r)
            for (int c = size - 11; c < size - 8; ++c) {
                mark(r, c);
                mark(c, r);
            }
    }
    return function;
}

// True where the mask flips the module at row i, column j. The divisions are whole: mask 4 gives
// cells two rows high and three columns wide.
bool maskBit(int mask, int i, int j)
{
    switch (mask) {
    case 0: return (i + j) % 2 == 0;
    case 1: return i % 2 == 0;
    case 2: return j % 3 == 0;
    case 3: return (i + j) % 3 == 0;
    case 4: return (i / 2 + j / 3) % 2 == 0;
    case 5: return (i * j) % 2 + (i * j) % 3 == 0;
    case 6: return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
    default: return ((i + j) % 2 + (i * j) % 3) % 2 == 0;
    }
}

// Shift-and-add product in GF(256), reduced by 0x11D whenever x outgrows a byte: 0x80 times 2
// becomes 0x100, then 0x1D.
std::uint8_t gfMultiply(std::uint8_t a, std::uint8_t b)
{
    int result = 0;
    int x = a;
    for (int bit = 0; bit < 8; ++bit) {
        if (b & (1 << bit))
            result ^= x;
        x <<= 1;
        if (x & 0x100)
            x ^= 0x11D;
    }
    return static_cast<std::uint8_t>(result);
}

// Returns the remainder of the data, followed by `degree` zero bytes, divided by the generator.
// For degree 2 the generator grows from {1} to {1, 1} to {1, 3, 2}.
std::vector<std::uint8_t> reedSolomon(const std::vector<std::uint8_t>& data, int degree)
{
    // Generator (x - a^0)(x - a^1)...(x - a^(degree-1)), highest term first.
    std::vector<std::uint8_t> generator = {1};
    std::uint8_t root = 1;
    for (int i = 0; i < degree; ++i) {
        std::vector<std::uint8_t> next(generator.size() + 1, 0);
        for (std::size_t k = 0; k < generator.size(); ++k) {
            next[k] ^= generator[k];
            next[k + 1] ^= gfMultiply(generator[k], root);
        }
        generator = next;
        root = gfMultiply(root, 2);
    }
    std::vector<std::uint8_t> remainder(static_cast<std::size_t>(degree), 0);
    for (const std::uint8_t byte : data) {
        const std::uint8_t factor = byte ^ remainder.front();
        remainder.erase(remainder.begin());
        remainder.push_back(0);
        // The generator's leading 1 is skipped, as the byte it would cancel has already been
        // shifted out.
        for (int k = 0; k < degree; ++k)
            remainder[static_cast<std::size_t>(k)] ^= gfMultiply(generator[static_cast<std::size_t>(k + 1)], factor);
    }
    return remainder;
}

std::optional<std::string> decodeWithMask(const std::vector<bool>& dark, int size, int version, int mask)
{
    const VersionM& info = versionM(version);
    const std::vector<bool> function = functionModules(version, size);
    std::vector<std::uint8_t> codewords;
    int bitCount = 0;
    std::uint8_t current = 0;
    bool upward = true;
    for (int right = size - 1; right > 0; right -= 2) {
        // Column 6 is all timing pattern, so the pairs move one to the left from here: 8 and 7,
        // then 5 and 4.
        if (right == 6)
            right = 5;
        for (int step = 0; step < size; ++step) {
            const int row = upward ? size - 1 - step : step;
            for (int col : {right, right - 1}) {
                const auto at = static_cast<std::size_t>(row * size + col);
                if (function[at])
                    continue;
                const bool bit = dark[at] != maskBit(mask, row, col);
                current = static_cast<std::uint8_t>((current << 1) | (bit ? 1 : 0));
                // Bits left over after the last full codeword are dropped.
                if (++bitCount == 8) {
                    codewords.push_back(current);
                    bitCount = 0;
                    current = 0;
                }
            }
        }
        upward = !upward;
    }

    std::vector<int> dataLengths;
    for (const BlockGroup& group : info.groups)
        for (int i = 0; i < group.count; ++i)
            dataLengths.push_back(group.dataCodewords);
    std::vector<std::vector<std::uint8_t>> dataBlocks(dataLengths.size());
    std::vector<std::vector<std::uint8_t>> eccBlocks(dataLengths.size());
    std::size_t next = 0;
    // In the last round of version 8 (i = 38) only the two longer blocks still give a codeword.
    const int longest = dataLengths.back();
    for (int i = 0; i < longest; ++i)
        for (std::size_t b = 0; b < dataLengths.size(); ++b)
            if (i < dataLengths[b] && next < codewords.size())
                dataBlocks[b].push_back(codewords[next++]);
    for (int i = 0; i < info.eccPerBlock; ++i)
        for (std::size_t b = 0; b < dataLengths.size(); ++b)
            if (next < codewords.size())
                eccBlocks[b].push_back(codewords[next++]);
    std::vector<std::uint8_t> data;
    for (std::size_t b = 0; b < dataBlocks.size(); ++b) {
        if (reedSolomon(dataBlocks[b], info.eccPerBlock) != eccBlocks[b])
            return std::nullopt;
        data.insert(data.end(), dataBlocks[b].begin(), dataBlocks[b].end());
    }

    std::size_t bitAt = 0;
    const auto readBits = [&](int count) {
        int value = 0;
        for (int i = 0; i < count; ++i, ++bitAt)
            value = (value << 1) | ((data[bitAt / 8] >> (7 - bitAt % 8)) & 1);
        return value;
    };
    if (readBits(4) != 0b0100)
        return std::nullopt;
    // The length takes 8 bits up to version 9 and 16 in version 10. Even version 1 has 16 data
    // bytes, so the header lies within them.
    const int length = readBits(version <= 9 ? 8 : 16);
    // With 128 data bits and a header of 12, a length of 14 fits (124) and 15 does not (132).
    if (bitAt + static_cast<std::size_t>(length) * 8 > data.size() * 8)
        return std::nullopt;
    std::string payload;
    for (int i = 0; i < length; ++i)
        payload.push_back(static_cast<char>(readBits(8)));
    return payload;
}

} // namespace

std::optional<std::string> decodeQrMatrixLevelM(const std::vector<bool>& dark, int size)
{
    // The lower bound comes first, so the size squared is never taken of a negative size. Size 21
    // is version 1 and size 57 version 10.
    if (size < 21 || (size - 17) % 4 != 0 || dark.size() != static_cast<std::size_t>(size * size))
        return std::nullopt;
    const int version = (size - 17) / 4;
    if (version > 10)
        return std::nullopt;
    for (int mask = 0; mask < 8; ++mask)
        if (std::optional<std::string> payload = decodeWithMask(dark, size, version, mask))
            return payload;
    return std::nullopt;
}

} // namespace pelmar_test
