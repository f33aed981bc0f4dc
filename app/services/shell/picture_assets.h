#pragma once

#include <filesystem>
#include <string_view>

// Where the program keeps the pictures its prints use, and the check that a
// picked file is one.
namespace picture_assets {

// True when the bytes decode, judged by their content and not by any name,
// as a PNG, JPEG or BMP picture.
bool decodesAsPicture(std::string_view bytes);

// The program's own folder: the one that holds its preference file (empty
// before one is chosen). The bill logo goes into its "print-assets" folder,
// designer pictures into its "print-design-assets" folder.
std::filesystem::path applicationSupportFolder();

} // namespace picture_assets
