#pragma once

#include <filesystem>
#include <string_view>

// A fresh folder of the user's own under the system temporary folder (or
// `root`), made only when no file of that name exists yet, so nothing another
// user prepared can be used. It is removed with everything in it when the
// object goes, whatever happened; a failed removal is ignored.
class PrivateTempFolder
{
public:
    explicit PrivateTempFolder(std::string_view prefix, const std::filesystem::path& root = {});
    ~PrivateTempFolder();
    PrivateTempFolder(const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};
