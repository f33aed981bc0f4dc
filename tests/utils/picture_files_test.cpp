#include "utils/picture_files.h"

#include "support/failing_write.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace picture_files_test {

namespace {

namespace fs = std::filesystem;
using picture_files::CopyOutcome;

// Bytes that start as a PNG does stand for a picture here; the real decoder
// is the caller's.
bool startsAsPng(std::string_view bytes)
{
    return bytes.substr(0, 4) == "\x89PNG";
}

const std::string kPicture = "\x89PNG picture";

// A copy whose target cannot be written says why and leaves whatever stood
// in the target's place; with the place free the same copy is made whole.
TEST(PictureFiles, ACopyThatCannotBeWrittenSaysWhyAndTheControlCopies)
{
    pelmar_test::TempDir dir;
    pelmar_test::writeFile(dir.file("logo.png"), kPicture);
    const fs::path target = dir.file("assets") / "design_1.png";
    {
        fs::create_directories(target.parent_path());
        const pelmar_test::FolderInPlace blocked(target);
        const picture_files::CopyResult result = picture_files::copyPicture(dir.file("logo.png"), target, startsAsPng);
        EXPECT_EQ(result.outcome, CopyOutcome::failed);
        EXPECT_FALSE(result.failure.empty());
        EXPECT_TRUE(fs::is_directory(target));
    }
    // The folder that should hold the copy is a file.
    pelmar_test::writeFile(dir.file("not a folder"), "");
    EXPECT_EQ(picture_files::copyPicture(dir.file("logo.png"), dir.file("not a folder") / "design_2.png", startsAsPng)
                  .outcome,
              CopyOutcome::failed);

    const picture_files::CopyResult copied = picture_files::copyPicture(dir.file("logo.png"), target, startsAsPng);
    EXPECT_EQ(copied.outcome, CopyOutcome::copied) << copied.failure;
    EXPECT_EQ(pelmar_test::readFile(target), kPicture);
}

TEST(PictureFiles, OnlyAnExistingPictureIsCopied)
{
    pelmar_test::TempDir dir;
    pelmar_test::writeFile(dir.file("notes.png"), "not a picture");
    const struct
    {
        const char* chosen;
        CopyOutcome outcome;
    } cases[] = {
        {"missing.png", CopyOutcome::missing},
        {"notes.png", CopyOutcome::notPicture},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        const fs::path target = dir.file("copy.png");
        EXPECT_EQ(picture_files::copyPicture(dir.file(c.chosen), target, startsAsPng).outcome, c.outcome);
        EXPECT_EQ(picture_files::checkPicture(dir.file(c.chosen), startsAsPng).outcome, c.outcome);
        EXPECT_FALSE(fs::exists(target));
    }
}

} // namespace

} // namespace picture_files_test
