/*
 * Runs the products page inside a real dashboard with a seeded store: filters, row clicks and
 * keys, permissions, quick barcode assignment, export and import. The fixture saves a catalogue,
 * opens the screen and hands out the page; a change then goes from the page through the screen to
 * the store, and waitIdle() must pass before the result is read. Dialogs opened by the page hold
 * up the call that opens them, so a test registers its whenShown handler first and makes the call
 * afterwards. Messages are read from the snack bar for the page and from the overlay for a dialog.
 */
#include "components/overlay_message.h"
#include "components/share_sheet.h"
#include "components/snack_bar.h"
#include "screens/billing_dashboard/catalogue/barcode_coverage_card.h"
#include "screens/billing_dashboard/shared/product_category_filter_button.h"
#include "screens/billing_dashboard/catalogue/product_list_view.h"
#include "screens/billing_dashboard/catalogue/products_section.h"
#include "screens/billing_dashboard/catalogue/quick_barcode_assign_dialog.h"
#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "screens/billing_dashboard/shared/business_preset_card.h"
#include "screens/billing_dashboard/controller/dashboard_pages.h"
#include "screens/billing_dashboard/shared/view_kit.h"
#include "services/shell/appearance_service.h"
#include "support/dashboard_fixture.h"
#include "support/dialog_driver.h"
#include "support/keyboard_driver.h"
#include "support/wait_until.h"
#include "utils/private_export_folder.h"

#include "catalogue_test_products.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

namespace products_page_test {

using namespace billing_dashboard_screen;
using namespace catalogue_test;
using pelmar_test::whenShown;
namespace fs = std::filesystem;

namespace {

// Finds a control by object name below the given parent and reports a missing one by that name. A
// hidden control is found too, so a test can check that it is hidden.
template <class W>
W* child(QWidget* parent, const char* name)
{
    W* found = parent->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

class ProductsPageTest : public pelmar_test::DashboardFixture
{
protected:
    void TearDown() override
    {
        // The handlers set by the tests capture local variables by reference, so the handler must
        // be gone once the test's variables are.
        setShareFilesHandler({});
        DashboardFixture::TearDown();
    }

    // Saves the catalogue, opens the dashboard on the products page.
    ProductsSection& open(std::vector<BillingRecordPtr<BillingProduct>> catalogue, QSize size = {1280, 800})
    {
        // Seeding comes before opening, because the dashboard shows what it finds in the store as
        // it opens.
        seed(storeWith(std::move(catalogue)));
        DashboardFixture::open(size.width(), size.height());
        // Index 3 of the bottom bar is the products page. The section is looked up only after this
        // switch.
        screen_->selectBottomIndex(3);
        return *section();
    }

    ProductsSection* section() const { return screen_->findChild<ProductsSection*>("productsSection"); }

    QString snack() const { return currentSnackBarText(screen_.get()); }

    // Imports `file` as the shop does: Yes on the replace confirmation (which
    // `onConfirm` looks at first), then the file typed into the file dialog.
    void importThroughTheDialogs(ProductsSection& page, const QString& file,
                                 const std::function<void(QWidget*)>& onConfirm = {})
    {
        // The file and the callback are captured by value, since the handlers run later, from
        // inside the dialogs.
        whenShown("confirmDialog", [file, onConfirm](QWidget* dialog) {
            if (onConfirm)
                onConfirm(dialog);
            dialog->findChild<QPushButton*>("confirmYesButton")->click();
            // The file dialog opens only after Yes, so its handler is registered from within the
            // first one.
            whenShown("importProductsFileDialog", [file](QWidget* files) {
                files->findChild<QLineEdit*>("fileNameEdit")->setText(file);
                // QFileDialog keeps its own accept() protected. Through the QDialog type the call
                // is allowed and, being virtual, still runs the file dialog's version with the
                // typed name.
                static_cast<QDialog*>(files)->accept();
            });
        });
        // Comes after the registration above: the confirmation appears during this call.
        page.importProducts();
        waitIdle();
    }
};

// A pack product with only the fields these tests vary. The price of 12.5 is shared, so a search
// for "12.50" finds each product made here.
BillingJson stock(const std::string& id, const std::string& name, const std::string& barcode = "",
                  const std::string& category = "General")
{
    return {{"id", id}, {"name", name}, {"barcode", barcode}, {"category", category}, {"salePrice", 12.5}};
}

// --- Page content ----------------------------------------------------------------

TEST_F(ProductsPageTest, EmptyCatalogueShowsOnlyTheStartTools)
{
    ProductsSection& page = open({});
    EXPECT_TRUE(child<QPushButton>(&page, "addProductButton")->isVisible());
    EXPECT_TRUE(child<QPushButton>(&page, "exportProductsButton")->isVisible());
    EXPECT_TRUE(child<QPushButton>(&page, "importProductsButton")->isVisible());
    // The card and the filters are part of the page even now; they are just hidden while there is
    // nothing to count or filter.
    EXPECT_FALSE(child<QWidget>(&page, "barcodeCoverageCard")->isVisible());
    EXPECT_FALSE(child<QWidget>(&page, "productSearchField")->isVisible());
    EXPECT_FALSE(child<QWidget>(&page, "productCategoryFilter")->isVisible());
    ASSERT_NE(page.emptyState(), nullptr);
    EXPECT_EQ(page.emptyState()->title(), "No products yet");
    EXPECT_EQ(page.presetCard()->objectName(), "businessPresetCard");
}

// Neither a kitchen item nor a loose one is counted as needing a barcode. With a count of zero the
// progress stays at 0, and the buttons for assigning and filtering are disabled.
TEST_F(ProductsPageTest, KitchenAndLooseOnlyCatalogueNeedsNoBarcode)
{
    ProductsSection& page = open(products({{{"id", "k"}, {"name", "Dosa"}, {"kotEnabled", true}, {"kotType", "Kitchen"}},
                                           {{"id", "l"}, {"name", "Loose Oil"}, {"stockMode", "loose"}}}));
    auto* card = child<BarcodeCoverageCard>(&page, "barcodeCoverageCard");
    EXPECT_EQ(card->line(), "Kitchen items do not need barcode");
    EXPECT_EQ(child<QProgressBar>(card, "barcodeCoverageProgress")->value(), 0);
    EXPECT_FALSE(child<QPushButton>(card, "assignBarcodesButton")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(card, "missingBarcodeChip")->isEnabled());
}

// Search, category and missing-barcode filter each narrow the rows, and they have to outlast a
// save that rebuilds the page.
TEST_F(ProductsPageTest, FiltersNarrowTheRowsAndSurviveRebuilds)
{
    ProductsSection& page = open(products({stock("a", "Tea", "", "Drinks"), stock("b", "Coffee", "C1", "Drinks"),
                                           stock("c", "Soap", "", "Home"),
                                           {{"id", "d"}, {"name", "Oil"}, {"salePrice", 99}}}));
    auto* card = child<BarcodeCoverageCard>(&page, "barcodeCoverageCard");
    // Only Coffee has a code: 1 of 4 is 25%.
    EXPECT_EQ(card->line(), "1 of 4 stock products ready - 25%");
    EXPECT_EQ(names(page.visibleProducts()), (std::vector<std::string>{"Tea", "Coffee", "Soap", "Oil"}));

    page.setSearchText(QStringLiteral("12.50"));
    // The search also looks at the price as it is printed, so 12.5 is found as "12.50" and Oil at
    // 99 drops out. Matches come sorted by name, whereas the unfiltered list keeps the catalogue
    // order.
    EXPECT_EQ(names(page.visibleProducts()), (std::vector<std::string>{"Coffee", "Soap", "Tea"}));
    // A search of blanks counts as no search.
    page.setSearchText(QStringLiteral("   "));
    EXPECT_EQ(page.visibleProducts().size(), 4u);

    page.selectCategory(QStringLiteral("Drinks"));
    // The chip works on top of the category: Coffee is in Drinks but has a code, which leaves Tea.
    child<QPushButton>(card, "missingBarcodeChip")->click();
    EXPECT_EQ(names(page.visibleProducts()), (std::vector<std::string>{"Tea"}));
    // A save rebuilds the page; the filters stay.
    waitIdle();
    // Gives the only visible row a barcode, so the combined filters match nothing after the
    // rebuild.
    screen_->upsertProduct(screen_->productById("a")->copyWith({.barcode = "T1"}));
    waitIdle();
    EXPECT_TRUE(page.filters().missingBarcodeOnly);
    EXPECT_EQ(page.filters().category, "Drinks");
    ASSERT_NE(page.emptyState(), nullptr);
    EXPECT_EQ(page.emptyState()->title(), "No missing stock barcodes");
    // Soap and Oil still lack a code, so the chip stays usable and the filter can be turned off
    // again.
    EXPECT_TRUE(child<QPushButton>(card, "missingBarcodeChip")->isEnabled());
    child<QPushButton>(card, "missingBarcodeChip")->click();
    EXPECT_EQ(names(page.visibleProducts()), (std::vector<std::string>{"Tea", "Coffee"}));
}

// A category that no product uses any more cannot stay selected, or the page would remain empty
// although products are left.
TEST_F(ProductsPageTest, DeletingTheLastProductOfTheCategoryFallsBackToAll)
{
    ProductsSection& page = open(products({stock("a", "Tea", "", "Drinks"), stock("c", "Soap", "", "Home")}));
    page.selectCategory(QStringLiteral("Home"));
    EXPECT_EQ(names(page.visibleProducts()), (std::vector<std::string>{"Soap"}));
    // The question is asked inside confirmDeleteProduct, so its answer is prepared here.
    whenShown("deleteConfirmDialog", [](QWidget* dialog) {
        dialog->findChild<QPushButton*>("deleteConfirmDeleteButton")->click();
    });
    page.confirmDeleteProduct(page.visibleProducts().front());
    waitIdle();
    EXPECT_EQ(page.filters().category, "All");
    EXPECT_EQ(names(page.visibleProducts()), (std::vector<std::string>{"Tea"}));
    ASSERT_FALSE(screen_->store().productLogs->empty());
    EXPECT_EQ(screen_->store().productLogs->front()->action, "deleted");
}

// Clicks the second row, renames its product in the dialog and follows the save to the store, the
// log and the page, where the edited product now comes first.
TEST_F(ProductsPageTest, RowClickOpensTheEditorAndItsSaveGoesToTheHead)
{
    ProductsSection& page = open(products({stock("a", "Tea"), stock("b", "Coffee")}));
    ProductListView* list = page.productList();
    whenShown("productDialog", [](QWidget* dialog) {
        auto* name = dialog->findChild<QLineEdit*>("productNameField");
        name->setText(QStringLiteral("Filter Coffee"));
        dialog->findChild<QPushButton*>("productDialogSaveButton")->click();
    });
    // Aims left of the middle of the row, because a click on the delete icon would ask to delete
    // and not open the editor.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(1).center() - QPoint(100, 0));
    waitIdle();
    EXPECT_EQ(names(*screen_->store().products), (std::vector<std::string>{"Filter Coffee", "Tea"}));
    EXPECT_EQ(screen_->store().productLogs->front()->details, "Name: Coffee -> Filter Coffee");
    EXPECT_EQ(names(page.visibleProducts()), (std::vector<std::string>{"Filter Coffee", "Tea"}));
}

// From the keyboard the product rows are one Tab stop: the arrows move the
// outlined row, Enter and Space edit its product and Delete asks to delete
// it, as the row's icon does; a click on the icon deletes and never edits.
TEST_F(ProductsPageTest, TheKeysEditAndDeleteTheCurrentRowAndTheIconClickOnlyDeletes)
{
    // The first name is long and mixes scripts, while the delete icon of that same row still has
    // to be hit further down.
    ProductsSection& page = open(products({stock("a", "मसाला चाय " + std::string(60, 'W')), stock("b", "Coffee")}));
    ProductListView* list = page.productList();
    screen_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen_.get(), pelmar_test::kHangLimitMs));
    // The spies count requests, not results: each dialog that follows is closed without a change.
    QSignalSpy edits(list, &ProductListView::editRequested);
    QSignalSpy deletes(list, &ProductListView::deleteRequested);
    const auto productOf = [](const QSignalSpy& spy) {
        return spy.last().at(0).value<BillingRecordPtr<BillingProduct>>()->name;
    };
    // What the editor and the question ask is answered as a cancel.
    pelmar_test::NewWindowCloser closer;

    list->setFocus(Qt::TabFocusReason);
    // Arriving by Tab makes the first row current, so a single Down reaches the second.
    ASSERT_EQ(list->currentIndex().row(), 0);
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentIndex().row(), 1);
    // Taken from the list itself, so the check holds whatever order the rows are shown in.
    const std::string second = list->products()[1]->name;
    QTest::keyClick(list, Qt::Key_Return);
    QTest::keyClick(list, Qt::Key_Space);
    // The edit requests may arrive after the key presses, hence the wait; the delete request below
    // is expected at once.
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return edits.count() == 2; }));
    EXPECT_EQ(productOf(edits), second);
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_EQ(deletes.count(), 1);
    EXPECT_EQ(productOf(deletes), second);

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, ProductListView::deleteRect(list->rowRect(0)).center());
    // Gives a wrongly sent edit request time to arrive before the counts are read.
    pelmar_test::settle();
    ASSERT_EQ(deletes.count(), 2);
    EXPECT_EQ(productOf(deletes), list->products()[0]->name);
    // Still the two edits from Enter and Space: the click on the icon added none.
    EXPECT_EQ(edits.count(), 2);
    // Both questions were cancelled, so no product is gone.
    EXPECT_EQ(screen_->store().products->size(), 2u);
}

// Tab goes down the page as it is drawn: the header's buttons, then the
// category and search row, then the rows.
TEST_F(ProductsPageTest, TabGoesDownThePageAsItIsDrawn)
{
    ProductsSection& page = open(products({stock("a", "Tea"), stock("b", "Coffee")}), {1024, 768});
    screen_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen_.get(), pelmar_test::kHangLimitMs));
    auto* add = page.findChild<QPushButton*>("addProductButton");
    ASSERT_NE(add, nullptr);
    add->setFocus(Qt::TabFocusReason);
    std::vector<QString> road;
    // Stops when the focus leaves the page, or after 20 presses if it goes round in circles.
    for (int press = 0; press < 20 && page.isAncestorOf(QApplication::focusWidget()); ++press) {
        road.push_back(QApplication::focusWidget()->objectName());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // Gives the place of a control on the way, or the length of the way if Tab never reached it.
    // An unreached control therefore fails the comparison that wants it to come earlier.
    const auto at = [&road](const char* name) {
        return std::find(road.begin(), road.end(), QString::fromLatin1(name)) - road.begin();
    };
    EXPECT_LT(at("importProductsButton"), at("productCategoryFilter"));
    EXPECT_LT(at("productCategoryFilter"), at("productSearchField"));
    EXPECT_LT(at("productSearchField"), at("productList"));
    EXPECT_LT(at("productList"), std::ptrdiff_t(road.size())) << "Tab never reaches the rows";
}

// --- Guide gate and permissions ----------------------------------------------------

TEST(ProductsSectionActions, EachActionPassesTheGuideGateThenItsPermission)
{
    // One request for permission: the key that is asked for and the words that name the action.
    struct Asked
    {
        std::string key;
        QString text;
    };
    std::vector<Asked> asked;
    std::vector<QString> guides;
    ProductsSectionInputs inputs;
    // One product is needed, since the edit and delete calls below take the first visible row.
    inputs.products = products({stock("a", "Tea")});
    inputs.showGuide = [&](const GuideInfo& info) { guides.push_back(info.title); };
    // Refuses everything, so each action must end here without opening a dialog.
    inputs.requireStaffPermission = [&](std::string_view key, const QString& text) {
        asked.push_back({std::string(key), text});
        return false;
    };
    bool changed = false;
    // Must not run in either round; the flag would show a change that got past the refusal.
    inputs.upsertProduct = [&](const BillingProduct&) {
        changed = true;
        return QtFuture::makeReadyFuture();
    };
    inputs.deleteProduct = [&](const std::string&) {
        changed = true;
        return QtFuture::makeReadyFuture();
    };
    // Built directly from its inputs, without a dashboard, so the callbacks above are its only way
    // out.
    ProductsSection page(inputs);
    // The order of the calls matches the expected list below, one request for each.
    const auto runAll = [&] {
        page.openProductDialog(nullptr);
        page.openProductDialog(page.visibleProducts().front());
        page.confirmDeleteProduct(page.visibleProducts().front());
        page.openQuickBarcodeAssign();
        page.exportProducts();
        page.importProducts();
    };
    runAll();
    EXPECT_FALSE(changed);
    EXPECT_TRUE(guides.empty());
    const std::vector<std::pair<std::string, QString>> expected = {
        {"addEditProducts", "add product"},       {"addEditProducts", "edit product"},
        {"deleteProducts", "delete product"},     {"addEditProducts", "assign product barcode"},
        {"importExportProducts", "export products"}, {"importExportProducts", "import products"},
    };
    // The loop below indexes both lists, so different lengths have to stop the test.
    ASSERT_EQ(asked.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(asked[i].key, expected[i].first);
        EXPECT_EQ(asked[i].text, expected[i].second);
    }

    asked.clear();
    // In guide mode an action explains itself and goes no further: permission is not even asked.
    inputs.guideMode = true;
    page.setInputs(inputs);
    runAll();
    // Choosing a category explains the filter as well and leaves it at "All".
    page.selectCategory(QStringLiteral("General"));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(guides, (std::vector<QString>{"Add Product", "Edit Product", "Delete Product", "Quick Barcode Assign",
                                            "Export Products", "Import Products", "Product Category Filter"}));
    EXPECT_EQ(page.filters().category, "All");
    EXPECT_EQ(productsPageGuide().title, "Products Guide");
}

// Each save has to see the one before it. If both began from the same old store, the second would
// write back Tea without its barcode.
TEST_F(ProductsPageTest, QuickChangesBuildOnEachOther)
{
    open(products({stock("a", "Tea"), stock("b", "Coffee")}));
    // Two saves asked at once: the second starts from the first one's result.
    screen_->upsertProduct(screen_->productById("a")->copyWith({.barcode = "A1"}));
    // There is no wait between the two calls; waiting would hide the case that is tested.
    screen_->upsertProduct(screen_->productById("b")->copyWith({.barcode = "B1"}));
    waitIdle();
    std::map<std::string, std::string> codes;
    for (const auto& item : *screen_->store().products)
        codes[item->id] = item->barcode;
    EXPECT_EQ(codes, (std::map<std::string, std::string>{{"a", "A1"}, {"b", "B1"}}));
    EXPECT_EQ(screen_->store().productLogs->size(), 2u);
    // Read from the file again, to see that the saves were written and not just shown.
    EXPECT_EQ(reloadFromFile().products->size(), 2u);
}

// --- Quick barcode assignment ----------------------------------------------------

TEST_F(ProductsPageTest, ScanningThreeCodesWithEnterAssignsThemAndEscapeReportsTheCount)
{
    // "Known" already has a code and is not offered. The other four are assigned in the order
    // Apple, Banana, Cherry, Dates.
    ProductsSection& page = open(products({stock("k", "Known", "ABC-1", "Z"), stock("a", "Apple", "", "Fruit"),
                                           stock("b", "Banana", "", "Fruit"), stock("c", "Cherry", "", "Fruit"),
                                           stock("d", "Dates", "", "Fruit")}));
    bool driven = false;
    whenShown("quickBarcodeAssignDialog", [&](QWidget* widget) {
        auto* dialog = static_cast<QuickBarcodeAssignDialog*>(widget);
        auto* barcode = dialog->findChild<QLineEdit*>("quickAssignBarcodeField");
        // A scanner types into whatever has the focus, so the barcode field must have it before
        // the keys are sent.
        EXPECT_TRUE(pelmar_test::waitUntil([&] { return barcode->hasFocus(); }));
        // Blanks are removed anywhere in the code: " 111 " is stored as 111 and "2 2 2" as 222.
        for (const char* code : {" 111 ", "2 2 2", "333"}) {
            QTest::keyClicks(barcode, QString::fromLatin1(code));
            QTest::keyClick(barcode, Qt::Key_Return);
            // The save finishes later, and the next code may be typed only once it has.
            EXPECT_TRUE(pelmar_test::waitUntil([&] { return !dialog->saving(); }));
        }
        EXPECT_EQ(currentOverlayMessage(), "Assigned barcode to Cherry. 1 remaining.");
        // The code of another stock item, in other letter case, is refused.
        QTest::keyClicks(barcode, QStringLiteral("abc-1"));
        QTest::keyClick(barcode, Qt::Key_Return);
        EXPECT_EQ(currentOverlayMessage(), "Barcode is already assigned to another product.");
        // The refused code stays selected, so the next scan replaces it without any clearing.
        EXPECT_EQ(barcode->selectedText(), "abc-1");
        EXPECT_EQ(dialog->model().assignedCount(), 3);
        // The first Escape empties the field, and only the second, with the field empty, closes
        // the dialog.
        QTest::keyClick(barcode, Qt::Key_Escape);
        EXPECT_TRUE(barcode->text().isEmpty());
        QTest::keyClick(barcode, Qt::Key_Escape);
        driven = true;
    });
    child<QPushButton>(&page, "assignBarcodesButton")->click();
    // The checks inside the handler count only if it ran to its end.
    EXPECT_TRUE(driven);
    waitIdle();
    EXPECT_EQ(snack(), "3 barcodes assigned.");
    std::map<std::string, std::string> codes;
    for (const auto& product : *screen_->store().products)
        codes[product->name] = product->barcode;
    EXPECT_EQ(codes, (std::map<std::string, std::string>{
                         {"Known", "ABC-1"}, {"Apple", "111"}, {"Banana", "222"}, {"Cherry", "333"}, {"Dates", ""}}));
    // Known and the three new codes make 4 of 5, which is 80%.
    EXPECT_EQ(child<BarcodeCoverageCard>(&page, "barcodeCoverageCard")->line(), "4 of 5 stock products ready - 80%");
}

// Uses the dialog alone, with a save function that is finished at once, to check the arrow keys,
// the search and the refusals.
TEST_F(ProductsPageTest, QuickAssignKeysAndSearch)
{
    auto missing = products({stock("a", "Apple", "", "Fruit"), stock("b", "Banana", "", "Fruit"),
                             stock("s", "Soap", "", "Home")});
    QuickBarcodeAssignDialog dialog(missing, missing, [](const BillingProduct&) { return QtFuture::makeReadyFuture(); });
    dialog.show();
    auto* barcode = dialog.findChild<QLineEdit*>("quickAssignBarcodeField");
    auto* search = dialog.findChild<QLineEdit*>("quickAssignSearchField");
    auto* name = dialog.findChild<QLabel*>("quickAssignProductName");
    EXPECT_EQ(name->text(), "Apple");
    // Up from the first product goes round to the last, and Down from there returns to the first.
    QTest::keyClick(barcode, Qt::Key_Up);
    EXPECT_EQ(name->text(), "Soap");
    QTest::keyClick(barcode, Qt::Key_Down);
    EXPECT_EQ(name->text(), "Apple");
    // With Control held the arrows are not the dialog's.
    QTest::keyClick(barcode, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(name->text(), "Apple");

    // Assigning the only match of a search clears the search.
    search->setText(QStringLiteral("soap"));
    // The search also moves the selection to its match, so the code typed next goes to Soap and
    // not to Apple.
    EXPECT_EQ(name->text(), "Soap");
    barcode->setText(QStringLiteral("S1"));
    dialog.assignBarcode();
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return !dialog.saving(); }));
    // Soap is no longer missing a code, so a search kept at "soap" would show nothing to go on
    // with.
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_EQ(dialog.model().remaining().size(), 2u);
    // A code assigned earlier in the dialog is refused for the next product.
    barcode->setText(QStringLiteral("s1"));
    // The list given to the dialog has no codes at all. "s1" is refused because the dialog
    // remembers "S1" from a moment ago and ignores letter case.
    dialog.assignBarcode();
    EXPECT_EQ(currentOverlayMessage(), "Barcode is already assigned to another product.");
    barcode->clear();
    dialog.assignBarcode();
    EXPECT_EQ(currentOverlayMessage(), "Scan or enter a barcode first.");
}

// --- Export and import -------------------------------------------------------------

TEST_F(ProductsPageTest, ExportThenImportRestoresTheSameCatalogue)
{
    // The loose product points to "c" as its source, so the ids have to survive the export and
    // import as well as the fields.
    ProductsSection& page = open(products({stock("a", "Tea", "T1", "Drinks"),
                                           {{"id", "b"}, {"name", "Oil"}, {"stockMode", "loose"},
                                            {"stockSourceProductId", "c"}, {"stockDeductionQuantity", 250}},
                                           {{"id", "c"}, {"name", "Oil Tin"}, {"unit", "ml"}, {"packSize", 1000}}}));
    const std::vector<BillingJson> before = [&] {
        std::vector<BillingJson> list;
        for (const auto& product : *screen_->store().products)
            list.push_back(product->toJson());
        return list;
    }();
    QStringList shared;
    QString caption;
    // Stands in for the share sheet and keeps the paths, so the exported file can be imported
    // further down.
    setShareFilesHandler([&](const QStringList& paths, const QString& text) {
        shared = paths;
        caption = text;
    });
    page.exportProducts();
    ASSERT_EQ(shared.size(), 1);
    EXPECT_EQ(caption, "PELMAR billing products backup");
    EXPECT_TRUE(QFileInfo(shared.front()).fileName().startsWith("pelmar_billing_products_"));

    // The catalogue changes, then the file brings it back.
    screen_->deleteProduct("a");
    waitIdle();
    // The confirmation counts the products that would be lost: 2, because Tea was deleted after
    // the export.
    importThroughTheDialogs(page, shared.front(), [](QWidget* dialog) {
        EXPECT_TRUE(dialog->findChild<QLabel*>("confirmMessage")->text().startsWith(
            "This will replace all 2 current billing products"));
    });
    // The message appears once the import is saved, which makes it the sign that the store can be
    // compared.
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return snack() == "Imported 3 products."; }));
    std::vector<BillingJson> after;
    for (const auto& product : *screen_->store().products)
        after.push_back(product->toJson());
    // Equal lists mean the same fields and the same order, with Tea back in first place.
    EXPECT_EQ(after, before);
    EXPECT_EQ(screen_->store().productLogs->front()->action, "imported");
}

// Two kinds of bad file get two messages. The first two cases are valid JSON without products; the
// last two fail to parse, one cut short and one with bytes that are not UTF-8.
TEST_F(ProductsPageTest, InvalidImportChangesNothingAndSaysSo)
{
    ProductsSection& page = open(products({stock("a", "Tea")}));
    struct Case
    {
        const char* content;
        const char* message;
    };
    for (const Case& c : {Case{"[]", "Invalid or empty products file."},
                          Case{R"({"type":"backup","data":{}})", "Invalid or empty products file."},
                          Case{"{\"products\": [", "Failed to import products."},
                          Case{"[{\"name\": \"\xff\xfe\"}]", "Failed to import products."}}) {
        SCOPED_TRACE(c.content);
        const fs::path file = dir_.file("import.json");
        pelmar_test::writeFile(file, c.content);
        // Goes through both dialogs, so even a confirmed import of a bad file must leave products
        // and log untouched.
        importThroughTheDialogs(page, QString::fromStdString(file.string()));
        EXPECT_EQ(snack(), c.message);
        EXPECT_EQ(names(*screen_->store().products), (std::vector<std::string>{"Tea"}));
        EXPECT_TRUE(screen_->store().productLogs->empty());
    }
}

// The export folder cannot be made (a file holds its name, as a program
// that chose the same name would leave it): the export says so and hands the
// share sheet nothing; with the name free the same export is shared.
TEST_F(ProductsPageTest, AnExportThatCannotBeWrittenSaysSoAndSharesNothing)
{
    ProductsSection& page = open(products({stock("a", "Tea")}));
    QStringList shared;
    setShareFilesHandler([&](const QStringList& paths, const QString&) { shared = paths; });
    // This call gives the path of the export folder and creates it, so it has to be removed before
    // a file can take its name.
    const fs::path folder = private_export_folder::privateExportFolder(dir_.file("temporary"));
    fs::remove_all(folder);
    pelmar_test::writeFile(folder, "another program's file");
    page.exportProducts();
    EXPECT_EQ(snack(), "Failed to export products.");
    EXPECT_TRUE(shared.isEmpty());
    // The export must not delete or overwrite what it finds in the place of its folder.
    EXPECT_EQ(pelmar_test::readFile(folder), "another program's file");

    // With the name free again the page must recover by itself, without being reopened.
    fs::remove(folder);
    page.exportProducts();
    ASSERT_EQ(shared.size(), 1);
    EXPECT_TRUE(QFileInfo(shared.front()).isFile());
}

// An import whose save fails keeps the catalogue the store holds and says
// so; the same file imports once the store takes writes again.
TEST_F(ProductsPageTest, AnImportWhoseSaveFailsKeepsTheCatalogueAndSaysSo)
{
    ProductsSection& page = open(products({stock("a", "Tea")}));
    const fs::path file = dir_.file("import.json");
    pelmar_test::writeFile(file, R"([{"id": "n1", "name": "Coffee"}, {"id": "n2", "name": "Samosa"}])");
    const auto importFile = [&] { importThroughTheDialogs(page, QString::fromStdString(file.string())); };
    // The trigger makes SQLite abort each insert into the product table, so the save fails inside
    // the database and not in the page.
    pelmar_test::execSqlOn(databaseFile(), "CREATE TRIGGER refuse_products BEFORE INSERT ON billing_products "
                                           "BEGIN SELECT RAISE(ABORT, 'disk is full'); END;");
    importFile();
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return snack() == "Failed to import products."; })) << snack().toStdString();
    EXPECT_EQ(names(*screen_->store().products), (std::vector<std::string>{"Tea"}));
    // The screen is checked first and the stored data second: a failed save must not leave the two
    // different or the table half emptied.
    EXPECT_EQ(names(*BillingStoreService::load().products), (std::vector<std::string>{"Tea"}));
    EXPECT_TRUE(screen_->store().productLogs->empty());

    pelmar_test::execSqlOn(databaseFile(), "DROP TRIGGER refuse_products");
    // Repeats the import on the same page, which shows that the failure left nothing blocked.
    importFile();
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return snack() == "Imported 2 products."; })) << snack().toStdString();
    EXPECT_EQ(names(*BillingStoreService::load().products), (std::vector<std::string>{"Coffee", "Samosa"}));
}

// With nothing to export, no file is offered to the share sheet and the page says why.
TEST_F(ProductsPageTest, ExportOfAnEmptyCatalogueSaysSo)
{
    ProductsSection& page = open({});
    bool shared = false;
    setShareFilesHandler([&](const QStringList&, const QString&) { shared = true; });
    page.exportProducts();
    EXPECT_FALSE(shared);
    EXPECT_EQ(snack(), "No products available to export.");
}

// --- Appearance ----------------------------------------------------------------------

// Writes the products page with 200 products and the product dialog as PNG
// files, when PELMAR_SCREENSHOT_DIR names a folder.
TEST_F(ProductsPageTest, Screenshots)
{
    const QString folder = qEnvironmentVariable("PELMAR_SCREENSHOT_DIR");
    // Skipped in ordinary runs, since the pictures are meant to be looked at and little is checked
    // here.
    if (folder.isEmpty())
        GTEST_SKIP() << "set PELMAR_SCREENSHOT_DIR to write screenshots";
    const char* categories[] = {"Beverages", "Snacks", "Dairy", "Grocery", "Kitchen"};
    const char* units[] = {"pcs", "ml", "kg", "packet", "plate"};
    std::vector<BillingRecordPtr<BillingProduct>> catalogue;
    // Remainders of the counter mix the cases in a fixed pattern, so repeated runs show the same
    // catalogue. Category and unit repeat every five products.
    for (int i = 0; i < 200; ++i) {
        BillingJson json = {{"id", "p" + std::to_string(i)},
                            {"name", std::string(categories[i % 5]) + " item " + std::to_string(i + 1)},
                            {"category", categories[i % 5]},
                            {"unit", units[i % 5]},
                            {"salePrice", 10 + i * 1.25},
                            {"counterStock", i % 17},
                            {"counterMinimumStock", i % 3 == 0 ? 2 : 0}};
        // Each third product, from the first on, goes without a barcode, so the coverage card has
        // 67 products without a code to show among the 200.
        if (i % 3 != 0)
            json["barcode"] = "890" + std::to_string(100000 + i);
        if (i % 5 == 1)
            json["packSize"] = 180, json["packUnit"] = "ml";
        if (i % 5 == 2)
            json["packSize"] = 1, json["packUnit"] = "kg";
        // These are the products in the Kitchen category, sold by the plate.
        if (i % 5 == 4)
            json["kotEnabled"] = true, json["kotType"] = "Kitchen";
        if (i % 11 == 0)
            json["purchasePrice"] = 8 + i;
        catalogue.push_back(product(json));
    }
    open(catalogue);
    for (const bool light : {false, true}) {
        AppearanceService::instance().setLightMode(light);
        for (const QSize size : {QSize(1280, 800), QSize(800, 600)}) {
            screen_->resize(size);
            // Leaves time for the layout and painting to settle before the picture is taken.
            QTest::qWait(80);
            EXPECT_TRUE(screen_->grab().save(QStringLiteral("%1/products_%2x%3_%4.png")
                                                 .arg(folder)
                                                 .arg(size.width())
                                                 .arg(size.height())
                                                 .arg(light ? "light" : "dark")));
        }
    }
    // The appearance service is a single shared instance, so the light mode set above would carry
    // over into later tests.
    AppearanceService::instance().setLightMode(false);
    screen_->resize(1280, 800);
    // The picture is taken from inside the open dialog. Rejecting it afterwards lets the call
    // below return and changes nothing.
    whenShown("productDialog", [&](QWidget* dialog) {
        QTest::qWait(80);
        dialog->grab().save(folder + QStringLiteral("/product_dialog_edit.png"));
        static_cast<QDialog*>(dialog)->reject();
    });
    // Entry 1 has a pack size of 180 ml and a barcode, so the edit picture shows filled fields.
    section()->openProductDialog(catalogue[1]);
    whenShown("productDialog", [&](QWidget* dialog) {
        dialog->findChild<QPushButton*>("looseChip")->click();
        QTest::qWait(80);
        dialog->grab().save(folder + QStringLiteral("/product_dialog_loose.png"));
        static_cast<QDialog*>(dialog)->reject();
    });
    // A null product opens the dialog for a new one, and the handler above then switches it to
    // loose.
    section()->openProductDialog(nullptr);
    whenShown("quickBarcodeAssignDialog", [&](QWidget* dialog) {
        QTest::qWait(80);
        dialog->grab().save(folder + QStringLiteral("/quick_barcode_assign.png"));
        static_cast<QDialog*>(dialog)->reject();
    });
    section()->openQuickBarcodeAssign();
}

} // namespace

} // namespace products_page_test
