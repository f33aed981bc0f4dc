/*
 * Fills in the product dialog through its named controls, presses Save and checks the product that
 * comes out, then checks the form rules and the category filter button without the dialog. A test
 * builds a Form from an optional product to edit, the other products of the catalogue and a preset
 * name. Its save() gives back the dialog's result, or nothing while a check refuses, with the
 * refusal text left in message. Controls are found by object name, so renaming one in the dialog
 * breaks these tests. Handlers for nested dialogs must be registered before the click that opens
 * them.
 */
#include "components/overlay_message.h"
#include "screens/billing_dashboard/catalogue/default_source_picker_dialog.h"
#include "screens/billing_dashboard/catalogue/logic/product_form.h"
#include "screens/billing_dashboard/shared/product_category_filter_button.h"
#include "screens/billing_dashboard/catalogue/product_dialog.h"
#include "screens/billing_dashboard/catalogue/product_stock_views.h"
#include "screens/billing_dashboard/shared/toggle_switch.h"
#include "support/dialog_driver.h"
#include "support/wait_until.h"

#include "catalogue_test_products.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace product_dialog_test {

using namespace billing_dashboard_screen;
using namespace catalogue_test;

namespace {

// Drives one dialog by its controls.
struct Form
{
    // With JSON given the dialog edits that product; with std::nullopt it adds a new one. It is
    // shown rather than executed, so control returns to the test at once.
    Form(const std::optional<BillingJson>& product, std::vector<BillingRecordPtr<BillingProduct>> list,
         const std::string& preset)
        : dialog(product ? std::optional<BillingProduct>(BillingProduct::fromJson(*product)) : std::nullopt,
                 std::move(list), preset)
    {
        dialog.show();
    }

    template <class W = QWidget>
    W* at(const char* name)
    {
        W* found = dialog.findChild<W*>(QString::fromLatin1(name));
        // EXPECT is used because ASSERT only works in functions that return void. The name is
        // printed since a null pointer alone would not tell which control is missing.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void type(const char* field, const QString& text) { at<QLineEdit>(field)->setText(text); }
    // Asks whether the control would show if the dialog did, so the answer depends on the form's
    // own hiding and not on the state of the window.
    bool shown(const char* name) { return at(name)->isVisibleTo(&dialog); }
    void click(const char* name) { at<QAbstractButton>(name)->click(); }
    void chooseUnit(const QString& unit) { at<QComboBox>("productUnitCombo")->setCurrentText(unit); }
    // Save: the product, or none with the message shown.
    std::optional<BillingProduct> save()
    {
        // The old overlay text is wiped before the click, so what is read afterwards can only come
        // from this save.
        showOverlayMessage(&dialog, QString());
        message.clear();
        click("productDialogSaveButton");
        message = currentOverlayMessage();
        return dialog.result();
    }

    ProductDialog dialog;
    QString message;
};

// Walks one form through the nine refusals in order. Each step mends just the field that was
// refused, so the next message shows which check follows. The last step passes them all and looks
// at what a loose product keeps.
TEST(ProductDialog, TheNineChecksFireInOrder)
{
    // Each product serves one check: "other" owns the barcode that clashes, "nopack" has a fitting
    // unit but no pack size, and "mlpack" has a size in a unit that does not fit kg.
    const auto list = products({{{"id", "other"}, {"name", "Other"}, {"barcode", "ABC123"}},
                                {{"id", "nopack"}, {"name", "Bulk Rice"}, {"unit", "kg"}, {"packUnit", "kg"}},
                                {{"id", "mlpack"}, {"name", "Oil Can"}, {"unit", "ml"}, {"packUnit", "ml"}, {"packSize", 1000}}});
    Form form(std::nullopt, list, "kirana");
    EXPECT_EQ(form.dialog.windowTitle(), "Add Product");
    // Checks are counted from 1 and the message table from 0, so check 4 is compared with entry 3.
    const auto expect = [&](int check) {
        SCOPED_TRACE(check);
        EXPECT_FALSE(form.save());
        EXPECT_EQ(form.message.toStdString(), kProductFormCheckMessages[std::size_t(check - 1)]);
        // A refused save must leave the dialog open with the entries still in it.
        EXPECT_TRUE(form.dialog.isVisible());
    };
    expect(1);
    form.type("productNameField", QStringLiteral("Rice"));
    // A text that a number parser may accept as "not a number" still counts as no price, so the
    // first check fires again.
    form.type("productSalePriceField", QStringLiteral("nan"));
    expect(1);
    form.type("productSalePriceField", QStringLiteral("45"));
    // Blanks and letter case do not count when barcodes are compared: " abc 123 " clashes with the
    // stored "ABC123".
    form.type("productBarcodeField", QStringLiteral(" abc 123 "));
    expect(2);
    form.type("productBarcodeField", QStringLiteral("R 1"));
    form.type("productCounterMinField", QStringLiteral("two"));
    expect(3);
    form.type("productCounterMinField", QStringLiteral("2"));
    form.chooseUnit(QStringLiteral("kg"));
    // Two faults are entered together, a negative pack size and a tax rate above 100. Check 4 must
    // be the one reported, which fixes the order of the two.
    form.type("packSizeField", QStringLiteral("-1"));
    form.type("productTaxRateField", QStringLiteral("101"));
    expect(4);
    // An empty pack size gets past check 4, unlike -1, so the tax rate of 101 is now reported. The
    // missing size itself comes up only at check 6, once the rate is good.
    form.type("packSizeField", QString());
    expect(5);
    form.type("productTaxRateField", QStringLiteral("inf"));
    expect(5);
    form.type("productTaxRateField", QStringLiteral("5"));
    expect(6);
    // Switching to loose lifts the demand for a pack size and brings the demand for a loose size
    // instead, so check 7 follows although the pack size is still empty.
    form.click("looseChip");
    expect(7);
    form.type("looseSizeField", QStringLiteral("0.25"));
    // A stored source that has no pack size, then one in another unit.
    form.dialog.findChild<MeasuredStockEditor*>()->sourceChosen(QStringLiteral("nopack"));
    expect(8);
    form.dialog.findChild<MeasuredStockEditor*>()->sourceChosen(QStringLiteral("mlpack"));
    expect(9);
    // An id that is not in the list passes: the checks on size and unit apply only to a source
    // that can be found. An old product whose source was deleted can therefore still be saved.
    form.dialog.findChild<MeasuredStockEditor*>()->sourceChosen(QStringLiteral("deleted"));
    const std::optional<BillingProduct> saved = form.save();
    // The optional is read from here on, so a refusal must end the test.
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->stockMode, "loose");
    EXPECT_EQ(saved->stockSourceProductId, "deleted");
    EXPECT_EQ(saved->stockDeductionQuantity, 0.25);
    EXPECT_EQ(saved->packSize, 0);
    // "2" was typed as the counter minimum and "R 1" as the barcode, yet the loose product is
    // saved with 0 and an empty code.
    EXPECT_EQ(saved->counterMinimumStock, 0);
    EXPECT_EQ(saved->barcode, "");
    // A purchase price left empty stays unset rather than becoming 0.
    EXPECT_FALSE(saved->purchasePrice);
}

// Name and price are the only entries needed. The outer blanks of the name are cut, the remaining
// fields take their defaults, and an id is made because there is no old product to take one from.
TEST(ProductDialog, ANewProductWithNameAndPriceTakesTheDefaults)
{
    Form form(std::nullopt, {}, "general");
    form.type("productNameField", QStringLiteral("  Tea "));
    form.type("productSalePriceField", QStringLiteral("10"));
    const std::optional<BillingProduct> saved = form.save();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->name, "Tea");
    EXPECT_EQ(saved->category, "General");
    EXPECT_EQ(saved->unit, "pcs");
    EXPECT_EQ(saved->stockMode, "pack");
    EXPECT_EQ(saved->packUnit, "pcs");
    EXPECT_EQ(saved->taxCategory, "none");
    EXPECT_TRUE(saved->taxIncluded);
    EXPECT_FALSE(saved->kotEnabled);
    EXPECT_FALSE(saved->tokenEnabled);
    EXPECT_FALSE(saved->id.empty());
}

// A wheel turn over a combo box would normally change its choice. Here it must move the form
// instead, even while the box has the focus, and the arrow keys must go on choosing.
TEST(ProductDialog, AWheelTurnOverTheChosenTaxCategoryScrollsTheFormAndKeepsTheChoice)
{
    Form form(BillingJson{{"id", "p1"}, {"name", "Tea"}, {"salePrice", 10}, {"taxCategory", "gst"}, {"taxRate", 5}}, {},
              "general");
    // A short window, so the form scrolls.
    form.dialog.resize(520, 360);
    form.dialog.activateWindow();
    // A widget gets the keyboard focus only in an active window, and the focus check below depends
    // on it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form.dialog, pelmar_test::kHangLimitMs));
    auto* scroll = form.at<QScrollArea>("productDialogScroll");
    auto* tax = form.at<QComboBox>("productTaxCategoryCombo");
    scroll->ensureWidgetVisible(tax);
    QCoreApplication::processEvents();
    // Without room below, the bar could not move and the check after the wheel turn would fail for
    // the wrong reason.
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), scroll->verticalScrollBar()->value()) << "room left to scroll";
    // Chosen with the mouse a moment ago: the list keeps the focus.
    tax->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(tax->hasFocus());
    const int before = scroll->verticalScrollBar()->value();
    const QPointF at(tax->width() / 2.0, tax->height() / 2.0);
    // An angle of -120 is one notch of a common mouse wheel, turned to scroll down. The event
    // carries both the local and the global position of the box's centre.
    QWheelEvent wheel(at, tax->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Sent straight to the box, as if the pointer were over it. The call returns after delivery,
    // so the scroll bar can be read at once.
    QCoreApplication::sendEvent(tax, &wheel);
    EXPECT_GT(scroll->verticalScrollBar()->value(), before) << "the form scrolled";
    EXPECT_EQ(tax->currentData().toString(), "gst");

    // Its keys still choose.
    QTest::keyClick(tax, Qt::Key_Down);
    // "vat" follows "gst" in the list, so Down and then Up end at the starting choice, which the
    // save below must carry.
    EXPECT_EQ(tax->currentData().toString(), "vat");
    QTest::keyClick(tax, Qt::Key_Up);
    EXPECT_EQ(tax->currentData().toString(), "gst");

    const std::optional<BillingProduct> saved = form.save();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->taxCategory, "gst");
}

// Turning KOT on hides the barcode field and shows a card in its place, and the barcode is dropped
// on save. The type decides: "Bar" brings the field back and "Kitchen" hides it again.
TEST(ProductDialog, AKitchenItemLosesItsBarcode)
{
    const BillingJson dish = {{"id", "d"}, {"name", "Dosa"}, {"barcode", "D-1"}, {"salePrice", 60},
                              {"counterStock", 3}, {"godownStock", 7}};
    Form form(dish, products({dish}), "restaurant");
    EXPECT_EQ(form.dialog.windowTitle(), "Edit Product");
    EXPECT_TRUE(form.shown("productBarcodeField"));
    EXPECT_FALSE(form.shown("barcodeNotNeededCard"));
    form.click("productKotSwitch");
    EXPECT_TRUE(form.shown("productKotTypeCombo"));
    EXPECT_FALSE(form.shown("productBarcodeField"));
    EXPECT_TRUE(form.shown("barcodeNotNeededCard"));
    // A bar item keeps its barcode.
    form.at<QComboBox>("productKotTypeCombo")->setCurrentText(QStringLiteral("Bar"));
    EXPECT_TRUE(form.shown("productBarcodeField"));
    form.at<QComboBox>("productKotTypeCombo")->setCurrentText(QStringLiteral("Kitchen"));
    const std::optional<BillingProduct> saved = form.save();
    ASSERT_TRUE(saved);
    // "D-1" was never erased by hand. Saving as a kitchen item clears it.
    EXPECT_EQ(saved->barcode, "");
    EXPECT_TRUE(saved->kotEnabled);
    EXPECT_EQ(saved->id, "d");
    // An edit starts from the old product, so the id and both stock counts come through unchanged.
    EXPECT_EQ(saved->counterStock, 3);
    EXPECT_EQ(saved->godownStock, 7);
}

// Follows the source of a loose item from the picker to the saved product, including what a change
// of unit does to it.
TEST(ProductDialog, ALooseItemChoosesACompatiblePackSource)
{
    // For an item sold in gram only "kg" and "g" qualify. The others each miss one condition: "ml"
    // has another kind of unit, "zero" has no pack size, "kitchen" is a KOT item, and "loose" is
    // not a pack itself.
    const auto list = products({
        {{"id", "kg"}, {"name", "Sugar Sack"}, {"unit", "kg"}, {"packUnit", "kg"}, {"packSize", 25}},
        {{"id", "g"}, {"name", "Atta Bag"}, {"unit", "gram"}, {"packUnit", "gram"}, {"packSize", 500}, {"barcode", "AT5"}},
        {{"id", "ml"}, {"name", "Oil Can"}, {"unit", "ml"}, {"packUnit", "ml"}, {"packSize", 1000}},
        {{"id", "zero"}, {"name", "Loose Sack"}, {"unit", "kg"}, {"packUnit", "kg"}},
        {{"id", "kitchen"}, {"name", "Dough"}, {"packUnit", "kg"}, {"packSize", 5}, {"kotEnabled", true}},
        {{"id", "loose"}, {"name", "Loose Gram"}, {"stockMode", "loose"}, {"packUnit", "gram"}, {"packSize", 1}},
    });
    Form form(std::nullopt, list, "kirana");
    form.type("productNameField", QStringLiteral("Sugar Loose"));
    form.type("productSalePriceField", QStringLiteral("5"));
    form.click("looseChip");
    form.chooseUnit(QStringLiteral("gram"));
    form.type("looseSizeField", QStringLiteral("250"));
    auto* choose = form.at<QPushButton>("chooseSourceButton");
    EXPECT_EQ(choose->text(), "Choose Source");
    EXPECT_FALSE(form.shown("clearSourceButton"));

    bool picked = false;
    // Registered before the click below, because the picker opens inside that click and the click
    // returns only after the handler has chosen.
    pelmar_test::whenShown("defaultSourcePickerDialog", [&](QWidget* widget) {
        auto* picker = static_cast<DefaultSourcePickerDialog*>(widget);
        // The picker sorts by name: "Sugar Sack" comes first in the catalogue but second here.
        EXPECT_EQ(names(picker->visibleProducts()), (std::vector<std::string>{"Atta Bag", "Sugar Sack"}));
        // "AT5" is a barcode and occurs in no name, so the search covers barcodes too.
        picker->findChild<QLineEdit*>("sourcePickerSearchField")->setText(QStringLiteral("AT5"));
        EXPECT_EQ(names(picker->visibleProducts()), (std::vector<std::string>{"Atta Bag"}));
        // "25" matches the pack size of the sack. Only the first row is checked, so further
        // matches would not matter.
        picker->findChild<QLineEdit*>("sourcePickerSearchField")->setText(QStringLiteral("25"));
        EXPECT_EQ(names(picker->visibleProducts()).front(), "Sugar Sack");
        // The index counts the filtered rows, so 0 is the sack that the search has just brought to
        // the front.
        picker->choose(0);
        picked = true;
    });
    choose->click();
    // Proves that the handler ran. Otherwise its expectations would be skipped without a failure.
    EXPECT_TRUE(picked);
    EXPECT_EQ(choose->text(), "Change Source");
    EXPECT_EQ(form.at<QLabel>("defaultSourceLine")->text(), "Sugar Sack - 25 kg");
    EXPECT_TRUE(form.shown("clearSourceButton"));

    // A new unit drops the source; "ml" sees only the ml pack.
    form.chooseUnit(QStringLiteral("ml"));
    EXPECT_EQ(form.dialog.form().stockSourceProductId, "");
    EXPECT_EQ(choose->text(), "Choose Source");
    // No product in the list has a pack that suits "plate", so the button is disabled and a line
    // explains why.
    form.chooseUnit(QStringLiteral("plate"));
    EXPECT_EQ(choose->text(), "No source packs");
    EXPECT_FALSE(choose->isEnabled());
    EXPECT_TRUE(form.shown("noSourcePacksLine"));

    form.chooseUnit(QStringLiteral("gram"));
    form.dialog.findChild<MeasuredStockEditor*>()->sourceChosen(QStringLiteral("g"));
    const std::optional<BillingProduct> saved = form.save();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->stockSourceProductId, "g");
    EXPECT_EQ(saved->unit, "gram");
    EXPECT_EQ(saved->packUnit, "gram");
}

// The preset decides which choices the form offers and also what it saves, even for a product
// whose stored fields say otherwise.
TEST(ProductDialog, PresetsShapeTheForm)
{
    // One record for two presets: loose, in ml, with a source and with KOT on. Clothing has to
    // strip these fields, while liquor has to show them.
    const BillingJson looseMl = {{"id", "x"}, {"name", "Rum Peg"}, {"unit", "ml"}, {"salePrice", 90},
                                 {"stockMode", "loose"}, {"stockSourceProductId", "bottle"},
                                 {"stockDeductionQuantity", 60}, {"kotEnabled", true}, {"kotType", "kitchen"}};
    {
        SCOPED_TRACE("clothing");
        Form form(looseMl, {}, "clothing");
        EXPECT_FALSE(form.shown("countPackChip"));
        EXPECT_TRUE(form.shown("retailStockNote"));
        // Saved without touching a control, so the changes below come from the preset alone: loose
        // becomes pack, ml becomes pcs, the source is emptied and KOT is turned off.
        const auto saved = form.save();
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->stockMode, "pack");
        EXPECT_EQ(saved->unit, "pcs");
        EXPECT_EQ(saved->packSize, 0);
        EXPECT_EQ(saved->stockSourceProductId, "");
        EXPECT_FALSE(saved->kotEnabled);
        // The spelling of the type is mended from "kitchen" to "Kitchen" although KOT is now off.
        EXPECT_EQ(saved->kotType, "Kitchen");
    }
    {
        SCOPED_TRACE("services: no loose choice for a new product, no pack size needed");
        Form form(std::nullopt, {}, "services");
        EXPECT_FALSE(form.shown("looseChip"));
        EXPECT_TRUE(form.shown("retailStockNote"));
        form.type("productNameField", QStringLiteral("Repair"));
        form.type("productSalePriceField", QStringLiteral("100"));
        // In the "kirana" form, kg without a pack size is refused by check 6. Services must accept
        // it and save a size of 0.
        form.chooseUnit(QStringLiteral("kg"));
        const auto saved = form.save();
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->packSize, 0);
    }
    {
        SCOPED_TRACE("liquor opens a lower-case kitchen type as Kitchen");
        Form form(looseMl, {}, "liquor");
        EXPECT_EQ(form.at<QComboBox>("productKotTypeCombo")->currentText(), "Kitchen");
        EXPECT_TRUE(form.shown("looseChip"));
        EXPECT_TRUE(form.at<QPushButton>("looseChip")->isChecked());
    }
}

// Hiding the tax fields does not skip their check, but the values are dropped on save when the
// chosen category does not use them.
TEST(ProductDialog, TaxRatesAreCheckedEvenWhenHidden)
{
    Form form(std::nullopt, {}, "general");
    form.type("productNameField", QStringLiteral("Tea"));
    form.type("productSalePriceField", QStringLiteral("10"));
    form.at<QComboBox>("productTaxCategoryCombo")->setCurrentIndex(1);
    EXPECT_TRUE(form.shown("productTaxRateField"));
    form.type("productTaxRateField", QStringLiteral("101"));
    form.click("productTaxIncludedSwitch");
    // Back to the first category: the field disappears with "101" still in it, and the save below
    // is refused because of that hidden text.
    form.at<QComboBox>("productTaxCategoryCombo")->setCurrentIndex(0);
    EXPECT_FALSE(form.shown("productTaxRateField"));
    EXPECT_FALSE(form.save());
    EXPECT_EQ(form.message, "Enter valid tax and cess rates.");
    form.type("productTaxRateField", QStringLiteral("12"));
    const auto saved = form.save();
    ASSERT_TRUE(saved);
    // The accepted rate of 12 is not stored, since the first category carries no rate.
    EXPECT_EQ(saved->taxRate, 0);
    // The switch was clicked away from its default above, yet the saved product has the default
    // again.
    EXPECT_TRUE(saved->taxIncluded);
}

TEST(ProductDialog, CameraButtonExplainsDesktopScanning)
{
    Form form(std::nullopt, {}, "general");
    form.click("productBarcodeCameraButton");
    // Only the start of the message is compared, so the advice after it can be reworded.
    EXPECT_TRUE(currentOverlayMessage().startsWith("Camera barcode scanning is Android-only in this build."));
}

// --- Form rules without the dialog -------------------------------------------------

TEST(ProductForm, ReadsDecimalInput)
{
    // The whole text must be a finite number. Outer blanks and exponents are fine, so "1e2" gives
    // 100. "1e999" is well formed but too large for a double and gives no value, as do the
    // spellings of infinity and NaN.
    const std::vector<std::pair<std::string, std::optional<double>>> cases = {
        {"12.5", 12.5}, {" 7 ", 7.0}, {"1e2", 100.0}, {"", std::nullopt}, {"abc", std::nullopt},
        {"NaN", std::nullopt}, {"inf", std::nullopt}, {"-Infinity", std::nullopt}, {"1e999", std::nullopt},
    };
    for (const auto& [text, value] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(readDecimalInput(text), value);
    }
}

// Stored values become field texts: 12.5 turns into "12.50", an empty category into "General", and
// a tax rate of 0 or a minimum that was not given into an empty field, not "0.00".
TEST(ProductForm, StartValuesOfAnExistingProduct)
{
    const ProductForm form = ProductForm::start(
        BillingProduct::fromJson({{"id", "a"}, {"name", "A"}, {"category", ""}, {"salePrice", 12.5},
                                  {"purchasePrice", 8}, {"counterMinimumStock", 2.5}, {"taxRate", 0},
                                  {"kotType", "Bar"}}),
        "general");
    EXPECT_EQ(form.category, "General");
    EXPECT_EQ(form.salePrice, "12.50");
    EXPECT_EQ(form.purchasePrice, "8.00");
    EXPECT_EQ(form.counterMinimum, "2.50");
    EXPECT_EQ(form.godownMinimum, "");
    EXPECT_EQ(form.taxRate, "");
    EXPECT_EQ(form.kotType, "Bar");
}

TEST(ProductForm, CategoryChoicesAndFilterButton)
{
    // " drinks " is trimmed but stays apart from "Drinks", because only exact repeats would merge.
    // "General" is added although no product uses it. The order ignores letter case; by plain
    // character codes "drinks" would come last.
    EXPECT_EQ(productCategoryChoices(products({{{"name", "a"}, {"category", " drinks "}},
                                               {{"name", "b"}, {"category", "Drinks"}},
                                               {{"name", "c"}, {"category", "Bakery"}}})),
              (std::vector<std::string>{"Bakery", "drinks", "Drinks", "General"}));

    ProductCategoryFilterButton button;
    // With "All" as the only option there is nothing to filter, so the button is disabled.
    button.setState({QStringLiteral("All")}, QStringLiteral("All"));
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(button.text(), "All Categories");
    // "Gone" is not among the options, as after the last product of a category is deleted, and the
    // button falls back to the text for all.
    button.setState({QStringLiteral("All"), QStringLiteral("Tea")}, QStringLiteral("Gone"));
    EXPECT_TRUE(button.isEnabled());
    EXPECT_EQ(button.text(), "All Categories");
    QString picked;
    QObject::connect(&button, &ProductCategoryFilterButton::categorySelected, [&](const QString& o) { picked = o; });
    // Built without a parent, so the pointer here owns the menu and deletes it at the end of the
    // test.
    std::unique_ptr<QMenu> menu(button.buildMenu(nullptr));
    ASSERT_EQ(menu->actions().size(), 2);
    // The unknown selection also marks "All" as the current entry in the menu.
    EXPECT_EQ(menu->activeAction(), menu->actions().front());
    menu->actions().front()->trigger();
    EXPECT_EQ(picked, "All");
}

} // namespace

} // namespace product_dialog_test
