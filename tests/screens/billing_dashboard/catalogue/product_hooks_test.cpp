/*
 * Checks the functions that turn one store snapshot into the next when a product is added, edited,
 * deleted or imported, and the reading and writing of product list files. Each change returns a
 * new snapshot with its product list and its log updated together, so the tests compare list order
 * and log text side by side. The file tests send a catalogue through the encoder and decoder, feed
 * the decoder odd input, and check the folder that exports are written to. Times are passed in,
 * which keeps log entries and file names predictable.
 */
#include "screens/billing_dashboard/catalogue/logic/product_hooks.h"
#include "screens/billing_dashboard/catalogue/logic/product_list_file.h"

#include "catalogue_test_products.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <set>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace product_hooks_test {

using namespace billing_dashboard_screen;
using namespace catalogue_test;

namespace {

// A fixed local time with no seconds: it shows up in the export as "2026-03-05T14:05:00.000".
const BillingDateTime kTime = BillingDateTime::local(2026, 3, 5, 14, 5);

// The starting product of the edit cases. Counter stock is a fraction and godown stock a whole
// number because the delete entry prints the two differently.
const BillingJson kTea = {{"id", "tea"},      {"name", "Tea"},          {"category", "Drinks"},
                          {"unit", "cup"},    {"salePrice", 40},        {"counterStock", 4.5},
                          {"godownStock", 12}, {"barcode", "890"}};

// Lays the changes over the tea product. The id stays "tea" unless it is among them, so saving the
// result counts as an edit and not as an addition.
BillingProduct edited(const BillingJson& changes)
{
    BillingJson json = kTea;
    for (const auto& [key, value] : changes.items())
        json[key] = value;
    return BillingProduct::fromJson(json);
}

// --- Log action and details ---------------------------------------------------

struct EditCase
{
    const char* what;
    // Holds only the fields that differ from the tea product.
    BillingJson changes;
    std::string action;
    std::string details;
};

// Compares the product before and after a save and checks both the action name and the text of the
// log entry.
TEST(ProductHooks, EditOfEachFieldKindWritesItsActionAndDetails)
{
    // A changed sale or purchase price makes the action "price_changed", even next to other
    // changes. Values are compared as they are printed: 40.004 reads as Rs 40.00 and so counts as
    // unchanged. The KOT type is likewise ignored while KOT is off, since both sides print "Off".
    // Stock, pack size, HSN code and tax rate are not reported, and several changes are joined
    // with " | ".
    const std::vector<EditCase> cases = {
        {"name only", {{"name", "Masala Tea"}}, "edited", "Name: Tea -> Masala Tea"},
        {"category", {{"category", "Hot"}}, "edited", "Category: Drinks -> Hot"},
        {"unit", {{"unit", "glass"}}, "edited", "Unit: cup -> glass"},
        {"barcode cleared", {{"barcode", ""}}, "edited", "Barcode: 890 -> Not set"},
        {"sale price", {{"salePrice", 45}}, "price_changed", "Rate: Rs 40.00 -> Rs 45.00"},
        {"sale price same with two decimals", {{"salePrice", 40.004}}, "edited",
         "Saved product without visible field changes."},
        {"purchase price set", {{"purchasePrice", 30}}, "price_changed", "Purchase rate: Not set -> Rs 30.00"},
        {"stock type", {{"stockMode", "loose"}}, "edited", "Stock type: pack -> loose"},
        {"KOT on", {{"kotEnabled", true}, {"kotType", "Kitchen"}}, "edited", "KOT: Off -> Kitchen"},
        {"KOT type while off", {{"kotType", "Bar"}}, "edited", "Saved product without visible field changes."},
        {"token and rate", {{"tokenEnabled", true}, {"salePrice", 45}}, "price_changed",
         "Rate: Rs 40.00 -> Rs 45.00 | Token: Off -> On"},
        {"hidden fields only", {{"counterStock", 99}, {"packSize", 180}, {"hsnCode", "0902"}, {"taxRate", 5}}, "edited",
         "Saved product without visible field changes."},
    };
    const BillingProduct before = BillingProduct::fromJson(kTea);
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.what);
        const BillingProduct after = edited(c.changes);
        // The older product goes in by address and the newer one by reference; swapping their
        // roles would turn every arrow in the details round.
        EXPECT_EQ(productLogAction(&before, after), c.action);
        EXPECT_EQ(editedProductLogDetails(before, after), c.details);
    }
}

// A product whose id is not in the store goes to the front, ahead of "a" and "b", and leaves one
// log entry that carries the given time and an id of its own.
TEST(ProductHooks, AddPutsTheProductFirstWithItsCreatedEntry)
{
    const BillingStoreSnapshot store = storeWith(products({{{"id", "a"}, {"name", "A"}}, {{"id", "b"}, {"name", "B"}}}));
    const BillingStoreSnapshot saved = snapshotWithUpsertedProduct(store, BillingProduct::fromJson(kTea), kTime);
    EXPECT_EQ(ids(*saved.products), (std::vector<std::string>{"tea", "a", "b"}));
    ASSERT_EQ(saved.productLogs->size(), 1u);
    const BillingProductLog& entry = *saved.productLogs->front();
    EXPECT_EQ(entry.action, "added");
    EXPECT_EQ(entry.productId, "tea");
    EXPECT_EQ(entry.productName, "Tea");
    // The created entry gives the stock type but not the stock counts, although the product has
    // 4.5 and 12.
    EXPECT_EQ(entry.details, "Created Tea | Category Drinks | Rate Rs 40.00 | Pack | Barcode 890");
    EXPECT_TRUE(entry.time.isAtSameMomentAs(kTime));
    EXPECT_FALSE(entry.id.empty());
}

// An edit removes the product from its old place and puts it first: a, tea, b becomes tea, a, b.
// The log entry takes the name after the edit, and the old name survives only in its details.
TEST(ProductHooks, EditMovesTheProductToTheHeadAndLogsTheNewName)
{
    const BillingStoreSnapshot store =
        storeWith(products({{{"id", "a"}, {"name", "A"}}, kTea, {{"id", "b"}, {"name", "B"}}}));
    const BillingStoreSnapshot once = snapshotWithUpsertedProduct(store, edited({{"name", "Chai"}}), kTime);
    EXPECT_EQ(ids(*once.products), (std::vector<std::string>{"tea", "a", "b"}));
    EXPECT_EQ(once.productLogs->front()->productName, "Chai");
    EXPECT_EQ(once.productLogs->front()->details, "Name: Tea -> Chai");

    // An unchanged save still moves it to the head and says so.
    const BillingStoreSnapshot again = snapshotWithUpsertedProduct(once, *once.products->at(2), kTime);
    // Position 2 of the list tea, a, b was "b", which now leads, with the other two in their
    // former order.
    EXPECT_EQ(ids(*again.products), (std::vector<std::string>{"b", "tea", "a"}));
    EXPECT_EQ(again.productLogs->front()->action, "edited");
    EXPECT_EQ(again.productLogs->front()->details, "Saved product without visible field changes.");
    // The newest entry is at the front, so the rename is now the second one.
    EXPECT_EQ(again.productLogs->size(), 2u);
}

// Removing a product leaves the order of the rest alone. The entry describes the product as it
// was, since it can no longer be looked up in the store.
TEST(ProductHooks, DeleteKeepsTheOthersInOrderAndLogsOnlyAKnownProduct)
{
    const BillingStoreSnapshot store =
        storeWith(products({{{"id", "a"}, {"name", "A"}}, kTea, {{"id", "b"}, {"name", "B"}}}));
    const BillingStoreSnapshot saved = snapshotWithoutProduct(store, "tea", kTime);
    EXPECT_EQ(ids(*saved.products), (std::vector<std::string>{"a", "b"}));
    ASSERT_EQ(saved.productLogs->size(), 1u);
    EXPECT_EQ(saved.productLogs->front()->action, "deleted");
    // A fraction is printed with two decimals and a whole number without any: 4.5 becomes "4.50"
    // and 12 stays "12".
    EXPECT_EQ(saved.productLogs->front()->details,
              "Deleted Tea | Category Drinks | Rate Rs 40.00 | Counter 4.50 | Godown 12 | Barcode 890");

    // An id that is not in the list changes neither the products nor the log, so nothing is
    // written about a product that was not there.
    const BillingStoreSnapshot unknown = snapshotWithoutProduct(saved, "gone", kTime);
    EXPECT_EQ(ids(*unknown.products), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(unknown.productLogs, saved.productLogs);
}

// An import replaces the list and keeps the order of the file. It logs one entry for the whole
// import, with an empty product id and a fixed title in place of a product name. The tea product
// is gone without a "deleted" entry.
TEST(ProductHooks, ImportReplacesTheCatalogueWithOneEntry)
{
    const BillingStoreSnapshot store = storeWith(products({kTea}));
    const auto imported =
        products({{{"id", "x"}, {"name", "X"}}, {{"id", "y"}, {"name", "Y"}}, {{"id", "z"}, {"name", "Z"}}});
    const BillingStoreSnapshot saved = snapshotWithReplacedProducts(store, imported, kTime);
    EXPECT_EQ(ids(*saved.products), (std::vector<std::string>{"x", "y", "z"}));
    ASSERT_EQ(saved.productLogs->size(), 1u);
    const BillingProductLog& entry = *saved.productLogs->front();
    EXPECT_EQ(entry.action, "imported");
    EXPECT_EQ(entry.productId, "");
    EXPECT_EQ(entry.productName, "Product import");
    EXPECT_EQ(entry.details, "Imported 3 billing products with full data.");
    // The import swaps the products only; the bills are carried over.
    EXPECT_EQ(saved.bills, store.bills);
}

// --- Product list file ---------------------------------------------------------

TEST(ProductListFile, ExportThenImportGivesTheSameProductsInOrder)
{
    // The three products cover text outside ASCII, an optional purchase price, a loose product and
    // a pack with its own unit.
    const auto catalogue = products({kTea,
                                     {{"id", "b"}, {"name", "Bread ₹"}, {"purchasePrice", 12.5}, {"stockMode", "loose"}},
                                     {{"id", "c"}, {"name", "Cola"}, {"packSize", 180}, {"packUnit", "ml"}}});
    const std::string text = encodeProductExport(catalogue, kTime);
    const BillingJson payload = BillingJson::parse(text);
    std::vector<std::string> keys;
    // Collected in the order of the file. The expected list is not alphabetical, so this also
    // shows that the keys stay in the order they were written.
    for (const auto& [key, value] : payload.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"type", "version", "exportedAt", "productCount", "products"}));
    EXPECT_EQ(payload["type"], "pelmar_billing_products_export");
    EXPECT_EQ(payload["exportedAt"], "2026-03-05T14:05:00.000");
    EXPECT_EQ(payload["productCount"], 3);
    // A line break and two blanks before the first key show that the file is indented for reading.
    EXPECT_NE(text.find("\n  \"type\""), std::string::npos);

    const auto back = decodeImportedProducts(text);
    ASSERT_EQ(back.size(), catalogue.size());
    // Whole records are compared as JSON, so a field lost on the way in either direction is
    // noticed.
    for (std::size_t i = 0; i < back.size(); ++i)
        EXPECT_EQ(back[i]->toJson(), catalogue[i]->toJson());
}

// Colons are not allowed in Windows file names, so the time is written with dashes. The dot before
// the milliseconds stays.
TEST(ProductListFile, FileNameReplacesColons)
{
    EXPECT_EQ(productExportFileName(BillingDateTime::local(2026, 3, 5, 14, 5, 9, 123)),
              "pelmar_billing_products_2026-03-05T14-05-09.123.json");
}

// One row of the decoding table: a label for failure output, the text of the file, and the product
// names expected in order. An empty list means that nothing could be taken from the text.
struct DecodeCase
{
    const char* what;
    std::string text;
    std::vector<std::string> names;
};

// Valid JSON of an unexpected shape gives an empty list and does not throw; broken JSON is handled
// in a separate test.
TEST(ProductListFile, DecodingTable)
{
    // A bare array and an object with a "products" array are both read, whatever the type says,
    // but products nested under "data" are not. For the repeated id, "a" takes the first place
    // with A1, "b" follows, and the later "a" overwrites the first place, which gives A3, B. A
    // product with a blank id is put behind the others even when it comes first in the text.
    const std::vector<DecodeCase> cases = {
        {"bare array", R"([{"id":"a","name":"A"},{"id":"b","name":"B"}])", {"A", "B"}},
        {"other type accepted", R"({"type":"other","products":[{"id":"a","name":"A"}]})", {"A"}},
        {"whole-store backup", R"({"type":"backup","data":{"products":[{"id":"a","name":"A"}]}})", {}},
        {"number", "42", {}},
        {"string", R"("products")", {}},
        {"empty array", "[]", {}},
        {"products not a list", R"({"products":{"id":"a"}})", {}},
        {"non-objects and blank names dropped", R"([1,"x",null,{"id":"a","name":"  "},{"id":"b","name":"B"}])", {"B"}},
        {"repeated id keeps first place with last data",
         R"([{"id":"a","name":"A1"},{"id":"b","name":"B"},{"id":"a","name":"A3"}])", {"A3", "B"}},
        {"blank id comes last", R"([{"id":"  ","name":"Blank"},{"id":"a","name":"A"}])", {"A", "Blank"}},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(names(decodeImportedProducts(c.text)), c.names);
    }
}

// Products without a usable id get a new one, and two made in the same run must not be equal.
TEST(ProductListFile, MadeIdsAreFreshAndDistinct)
{
    // Two forms of a missing id are mixed on purpose: no "id" key at all, and an id that is empty
    // or blank.
    const auto decoded = decodeImportedProducts(R"([{"name":"NoId1"},{"id":" ","name":"Blank1"},)"
                                                R"({"name":"NoId2"},{"id":"","name":"Blank2"},{"id":"k","name":"K"}])");
    ASSERT_EQ(decoded.size(), 5u);
    std::set<std::string> seen;
    for (const auto& item : decoded) {
        EXPECT_FALSE(item->id.empty());
        EXPECT_NE(item->id, " ");
        // The second member of the insert result is false when the id was already in the set.
        EXPECT_TRUE(seen.insert(item->id).second) << item->id;
    }
    // A missing key keeps the product in its place, while a blank id sends it to the end. Both
    // groups stay in file order.
    EXPECT_EQ(names(decoded), (std::vector<std::string>{"NoId1", "NoId2", "K", "Blank1", "Blank2"}));
}

TEST(ProductListFile, InvalidJsonThrows)
{
    // The text breaks off inside the array, so the parser's own exception must reach the caller.
    EXPECT_THROW(decodeImportedProducts("{\"products\": ["), BillingJson::parse_error);
    // A file nested 100,000 levels deep is refused the same way.
    EXPECT_THROW(decodeImportedProducts(std::string(100'000, '[') + std::string(100'000, ']')),
                 BillingJson::parse_error);
}

// Writes an export, reads it back, and checks on POSIX systems that only its owner can enter the
// folder.
TEST(ProductListFile, WritesIntoAPrivateFolderOfTheUser)
{
    pelmar_test::TempDir dir;
    const auto catalogue = products({kTea});
    // The same time is passed for both time arguments here and in the second write, so the file
    // name comes out the same.
    const auto file = writeProductExport(dir.path(), catalogue, kTime, kTime);
    EXPECT_EQ(file.filename().string(), productExportFileName(kTime));
    EXPECT_EQ(decodeImportedProducts(pelmar_test::readFile(file)).size(), 1u);
#ifndef _WIN32
    // The word struct is needed because stat is also the name of the function called on the next
    // line.
    struct stat info{};
    ASSERT_EQ(::stat(file.parent_path().c_str(), &info), 0);
    // The mask drops the bits for the file type and leaves the permissions: 0700 gives the owner
    // full access and everybody else none.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
#endif
    // The same name again replaces the file.
    EXPECT_EQ(writeProductExport(dir.path(), products({kTea, {{"id", "b"}, {"name", "B"}}}), kTime, kTime), file);
    EXPECT_EQ(decodeImportedProducts(pelmar_test::readFile(file)).size(), 2u);
}

#ifndef _WIN32
// Folder modes and links planted by another user are a POSIX matter.
TEST(ProductListFile, RefusesAFolderOthersCouldHavePlanted)
{
    pelmar_test::TempDir dir;
    // The first call creates the folder and returns its path, which the steps below then alter in
    // two ways.
    const std::filesystem::path planted = privateExportFolder(dir.path());
    ::chmod(planted.c_str(), 0777);
    // The folder exists under the right name, but others may now write to it, so it is refused
    // rather than used.
    EXPECT_THROW(privateExportFolder(dir.path()), std::runtime_error);
    // The name has to be free before the link can take it.
    std::filesystem::remove(planted);
    // The link leads to a real folder and is refused all the same.
    std::filesystem::create_directory_symlink(dir.path(), planted);
    EXPECT_THROW(privateExportFolder(dir.path()), std::runtime_error);
}
#endif

} // namespace

} // namespace product_hooks_test
