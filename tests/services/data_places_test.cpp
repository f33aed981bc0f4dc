// The README tells a shop where its data is. A place named only in passing
// ("where token mode also keeps its price list") was read as the wrong
// folder, so each place the program really uses must stand there on a line
// of its own, whole, as the program builds it.

#include "services/app_start_up.h"
#include "services/billing_store/billing_backup_service.h"
#include "services/billing_store/billing_store_service.h"
#include "services/shell/token_protection.h"
#include "services/token/inventory_service.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace data_places_test {

namespace {

namespace fs = std::filesystem;

// The README's lines of the form "- `<path>`..." (the path alone in a list
// item, whatever follows it in brackets).
std::set<std::string> pathsOnLinesOfTheirOwn(const fs::path& readme)
{
    std::set<std::string> paths;
    std::ifstream in(readme);
    for (std::string line; std::getline(in, line);) {
        const auto dash = line.find_first_not_of(' ');
        if (dash == std::string::npos || line.compare(dash, 3, "- `") != 0)
            continue;
        const auto start = dash + 3;
        const auto end = line.find('`', start);
        if (end != std::string::npos)
            paths.insert(line.substr(start, end - start));
    }
    return paths;
}

// Restores the documents folder other tests of this program may have set.
class DocumentsFolder
{
public:
    explicit DocumentsFolder(const fs::path& path) : before_(BillingBackupService::documentsDirectory())
    {
        BillingBackupService::setDocumentsDirectory(path);
    }
    ~DocumentsFolder() { BillingBackupService::setDocumentsDirectory(before_); }

private:
    fs::path before_;
};

} // namespace

TEST(DataPlaces, TheReadmeNamesEachPlaceTheProgramUsesWholeOnALineOfItsOwn)
{
    const fs::path readme = fs::path(__FILE__).parent_path().parent_path().parent_path() / "README.md";
#ifdef _WIN32
    if (!fs::exists(readme))
        GTEST_SKIP() << "the sources are not beside this build";
#endif
    ASSERT_TRUE(fs::exists(readme)) << readme;
    const std::set<std::string> named = pathsOnLinesOfTheirOwn(readme);

    // Linux's folders as the README writes them, the home folder as "~"
    // (with forward slashes on a Windows build too).
    const std::string data = app_start_up::desktopAppDataDirectory("~/.local/share", "");
    const DocumentsFolder documents("~/Documents");
    const std::string places[] = {
        fs::path(app_start_up::currentPreferenceFile("~/.config")).generic_string(),
        (fs::path(app_start_up::databasesDirectory(data)) / BillingStoreService::kDatabaseFileName).generic_string(),
        (fs::path(data) / TokenProtection::kKeyFileName).generic_string(),
        BillingBackupService::backupsFolder().generic_string() + "/",
        (BillingBackupService::documentsDirectory() / InventoryService::kFileName).generic_string(),
        (BillingBackupService::documentsDirectory() / InventoryService::kBackupFileName).generic_string(),
    };
    for (const std::string& place : places)
        EXPECT_TRUE(named.contains(place)) << place << " is not on a line of its own in " << readme;
}

} // namespace data_places_test
