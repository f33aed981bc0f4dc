#pragma once

#include <string>

// One receipt line as every text layout produces it and both renderers (the
// ESC/POS stream and the plain text) read it. Builders set every field.
struct PrintLine
{
    // "text" or "qrcode".
    std::string type = "text";
    // The line's text; for "qrcode" the text to encode.
    std::string content;
    // QR module size in dots (clamped to 1..8 when printed); unused by text.
    int size = 0;
    // 0 left, 1 centre, 2 right; any other value acts as left.
    int align = 0;
    // 0 normal, 1 or more bold.
    int weight = 0;
    // 1 or more: at least double width / height; 0 normal.
    int width = 0;
    int height = 0;
    // Character magnification on a thermal printer (1..8, 1 normal).
    int fontZoom = 1;
    // Line feeds after the line; what 0 does is up to each renderer.
    int linefeed = 1;

    bool operator==(const PrintLine&) const = default;
};
