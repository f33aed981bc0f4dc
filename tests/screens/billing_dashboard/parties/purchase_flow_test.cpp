/*
 * Runs purchases, purchase returns, supplier payments and party edits through the dashboard's
 * screens, and checks what the store, the messages on screen and, in several tests, the reloaded
 * file hold afterwards. Most tests take the same path: build a snapshot, seed() it before open(),
 * act through a page, a dialog or the dashboard, waitIdle(), then read the screen's store, index
 * or snack bar. The steps for a dialog are registered with whenShown() before the call that opens
 * it. The seeded lists are read by position, so their order is part of what the tests rely on. The
 * last test puts the dashboard into an AppNavigator, where pages are found through the navigator
 * and not as windows of their own.
 */
#include "components/overlay_message.h"
#include "components/snack_bar.h"
#include "components/navigation/app_navigator.h"
#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "screens/billing_dashboard/parties/party_list_screen.h"
#include "screens/billing_dashboard/parties/purchase_entry_screen.h"
#include "support/dashboard_fixture.h"
#include "support/dialog_driver.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace purchase_flow_test {

using namespace billing_parties;
using pelmar_test::clickButton;
using pelmar_test::whenShown;

namespace {

// The selling price is twice the purchase price, so a figure made from the wrong one shows up: ten
// rice and four dal come to 1280 at purchase prices but 2560 at selling prices.
BillingRecordPtr<BillingProduct> stockProduct(std::string id, std::string name, double purchasePrice,
                                              double godownStock = 0, std::string barcode = "")
{
    BillingProduct p;
    p.id = std::move(id);
    p.name = std::move(name);
    p.salePrice = purchasePrice * 2;
    p.purchasePrice = purchasePrice;
    p.godownStock = godownStock;
    p.barcode = std::move(barcode);
    return std::make_shared<const BillingProduct>(p);
}

// The arguments are not in the record's order: type comes before phone here, while the braces
// below fill phone before type. The default number gives each party a phone unless a test blanks
// it.
BillingRecordPtr<BillingParty> party(std::string id, std::string name, std::string type, std::string phone = "98450")
{
    return std::make_shared<const BillingParty>(BillingParty{std::move(id), std::move(name), std::move(phone),
                                                             std::move(type)});
}

// Tests reach these records by position: rice is product 0 with 5 in the godown, dal is product 1
// with none, and the parties are s1, s2 and b1 at 0, 1 and 2. Only dal has a barcode. A record put
// in front of these would shift what many expectations read.
BillingStoreSnapshot seededStore()
{
    BillingStoreSnapshot::Changes changes;
    changes.products = makeRecordList<BillingProduct>(
        {stockProduct("rice", "Basmati Rice", 80, 5), stockProduct("dal", "Toor Dal", 120, 0, "8901234")});
    changes.parties = makeRecordList<BillingParty>(
        {party("s1", "Ravi Traders", "supplier"), party("s2", "Asha Wholesale", "supplier"),
         party("b1", "Meena", "borrower")});
    // copyWith() replaces the lists set in the changes and keeps the others, which is what lets
    // the helpers below add purchases or bills on top of this store.
    return BillingStoreSnapshot::empty().copyWith(changes);
}

// The seeded store with 10 rice bought from s1 on credit at 80, nothing paid.
BillingStoreSnapshot storeWithCreditPurchase()
{
    // The purchase is put straight into the store and not saved through the screen, so the godown
    // still holds 5 rice although 10 were bought. That gap lets the return test ask for a quantity
    // the purchase allows but the stock does not.
    BillingPurchase purchase;
    purchase.id = "pur-1";
    purchase.supplierId = "s1";
    purchase.supplierName = "Ravi Traders";
    purchase.paymentMode = "credit";
    BillingPurchaseItem line;
    line.productId = "rice";
    line.productName = "Basmati Rice";
    line.quantity = 10;
    line.rate = 80;
    purchase.items = {line};
    BillingStoreSnapshot::Changes changes;
    changes.purchases = makeRecordList<BillingPurchase>({std::make_shared<const BillingPurchase>(purchase)});
    // 10 at 80 with nothing paid leaves 800 payable to s1, the figure the return and payment tests
    // start from.
    return seededStore().copyWith(changes);
}

// `store` with Meena (b1) owing 300 on an unpaid bill #1.
BillingStoreSnapshot withMeenasCreditBill(const BillingStoreSnapshot& store)
{
    // Takes the store as an argument so that the bill can be laid over either of the stores above.
    // The party is tied to the bill by id, and the whole 300 is outstanding because no payment is
    // recorded.
    BillingStoreSnapshot::Changes changes;
    BillingBill bill;
    bill.id = "bill-1";
    bill.billNumber = 1;
    bill.status = "unpaid";
    bill.total = 300;
    bill.subtotal = 300;
    bill.partyId = "b1";
    bill.partyName = "Meena";
    changes.bills = makeRecordList<BillingBill>({std::make_shared<const BillingBill>(bill)});
    return store.copyWith(changes);
}

// Finds an open page by object name and type, or gives null. Hidden windows are passed over, so a
// page that was closed but not yet destroyed is not returned. With two visible pages of one name
// either could come back, so tests close one party list before opening the next.
template <class T>
T* topLevel(const char* name)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String(name) && widget->isVisible())
            if (auto* typed = qobject_cast<T*>(widget))
                return typed;
    return nullptr;
}

QLineEdit* field(QWidget* page, const char* name)
{
    auto* found = page->findChild<QLineEdit*>(name);
    // A function that returns a value cannot use ASSERT, so a missing field is reported here by
    // name and the null is handed on.
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Types over the old text as a user would: with everything selected, the first key replaces it
// all. Key presses also emit textEdited, which setText() does not, so handlers that listen only
// for typing run too.
void replaceText(QLineEdit* target, const QString& text)
{
    target->setFocus();
    target->selectAll();
    QTest::keyClicks(target, text);
}

class PurchaseFlowTest : public pelmar_test::DashboardFixture
{
protected:
    // Opens the page through the dashboard and hands it back ready for typing, or null if it did
    // not appear; callers assert on that before using it.
    PurchaseEntryScreen* openEntry(BillingDashboardScreen& screen)
    {
        screen.openPurchaseEntry();
        auto* page = topLevel<PurchaseEntryScreen>("purchaseEntryScreen");
        EXPECT_NE(page, nullptr);
        if (page) {
            // hasFocus() is true only in the active window, so the window is activated and the
            // first focus left to settle before any test checks where the keys go.
            page->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(page, pelmar_test::kHangLimitMs));
            pelmar_test::settle();
        }
        return page;
    }

    // Supplier by Enter, product by name and by barcode, quantities typed.
    void enterTwoLinesByKeyboard(PurchaseEntryScreen* page)
    {
        QLineEdit* supplier = field(page, "purchaseSupplierField");
        EXPECT_TRUE(supplier->hasFocus());
        // Part of the name in small letters is enough to find Asha Wholesale. Enter then takes
        // that match and moves on to the invoice field.
        replaceText(supplier, "asha");
        QTest::keyClick(supplier, Qt::Key_Return);
        // In a helper ASSERT leaves only the helper, not the test that called it. It keeps the
        // next line from reading a supplier that was not chosen.
        ASSERT_TRUE(page->selectedSupplier());
        EXPECT_EQ(page->selectedSupplier()->id, "s2");
        QLineEdit* invoice = field(page, "purchaseInvoiceField");
        EXPECT_TRUE(invoice->hasFocus());
        QTest::keyClicks(invoice, "INV-7");
        QTest::keyClick(invoice, Qt::Key_Return);
        pelmar_test::settle();

        QLineEdit* product = field(page, "purchaseProductField");
        EXPECT_TRUE(product->hasFocus());
        // No rate is typed for either line, so both take the product's purchase price: 80 for rice
        // and 120 for dal.
        replaceText(product, "Basmati Rice");
        QTest::keyClick(product, Qt::Key_Return);
        QLineEdit* quantity = field(page, "purchaseQuantityField");
        EXPECT_TRUE(quantity->hasFocus());
        replaceText(quantity, "10");
        QTest::keyClick(quantity, Qt::Key_Return);
        ASSERT_EQ(page->items().size(), 1u);
        // Enter in the quantity adds the line, but the focus goes back to the product search a
        // little later, so it is waited for before it is checked.
        pelmar_test::settle();

        EXPECT_TRUE(product->hasFocus());
        // A complete barcode selects its product while it is being typed; the selection is checked
        // before Enter is pressed.
        replaceText(product, "8901234");
        ASSERT_TRUE(page->selectedProduct());
        QTest::keyClick(product, Qt::Key_Return);
        replaceText(quantity, "4");
        QTest::keyClick(quantity, Qt::Key_Return);
        ASSERT_EQ(page->items().size(), 2u);
    }
};

} // namespace

TEST_F(PurchaseFlowTest, KeyboardPurchaseOfTwoProductsRaisesStockAndIsListed)
{
    seed(seededStore());
    BillingDashboardScreen& screen = open();
    PurchaseEntryScreen* page = openEntry(screen);
    ASSERT_NE(page, nullptr);
    // The page may be hidden or destroyed once the purchase is saved. The guarded pointer turns
    // null in the second case, so the wait below can accept either without touching a deleted
    // page.
    QPointer<PurchaseEntryScreen> alive(page);
    enterTwoLinesByKeyboard(page);
    // 10 at 80 is 800 and 4 at 120 is 480, together 1280.
    EXPECT_DOUBLE_EQ(page->amounts().total, 10 * 80 + 4 * 120);

    // F9 saves from whichever field has the keys, here the product search. From this point page
    // may be gone and must not be used.
    QTest::keyClick(field(page, "purchaseProductField"), Qt::Key_F9);
    waitIdle();
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return alive.isNull() || !alive->isVisible(); }));

    const BillingStoreSnapshot& store = screen.store();
    ASSERT_EQ(store.purchases->size(), 1u);
    const BillingPurchase& purchase = *store.purchases->front();
    EXPECT_EQ(purchase.supplierId, "s2");
    EXPECT_EQ(purchase.invoiceNumber, "INV-7");
    EXPECT_EQ(purchase.stockLocation, "godown");
    // No payment mode or amount was entered, so the purchase is stored as paid in full: the paid
    // amount equals the total of 1280.
    EXPECT_DOUBLE_EQ(purchase.paidAmount, 1280);
    // Rice goes from 5 to 15 and dal from 0 to 4. The purchase price of dal stays 120 because it
    // was bought at that same rate.
    EXPECT_DOUBLE_EQ(store.products->at(0)->godownStock, 15);
    EXPECT_DOUBLE_EQ(store.products->at(1)->godownStock, 4);
    EXPECT_DOUBLE_EQ(*store.products->at(1)->purchasePrice, 120);
    // One movement for each line, in the order the lines were entered, with the purchase's id in
    // the reason so that stock can be traced back to it.
    ASSERT_EQ(store.stockMovements->size(), 2u);
    EXPECT_EQ(store.stockMovements->at(0)->productId, "rice");
    EXPECT_EQ(store.stockMovements->at(1)->productId, "dal");
    EXPECT_EQ(store.stockMovements->at(1)->reason, "Purchase #" + purchase.id);

    // The supplier list shows the purchase.
    screen.openPartyList("supplier");
    auto* list = topLevel<PartyListScreen>("partyListScreen");
    ASSERT_NE(list, nullptr);
    bool listed = false;
    // Each supplier has a tile of its own, so one matching subtitle among them is enough.
    for (auto* label : list->findChildren<QLabel*>("partyTileSubtitle"))
        listed = listed || label->text().contains("Purchased Rs 1280.00 | Returned Rs 0.00 | 1 purchases");
    EXPECT_TRUE(listed);
    list->close();

    // Reads the store again from its file, which shows that the purchase and the raised stock were
    // written and not only held in memory.
    const BillingStoreSnapshot reloaded = reloadFromFile();
    EXPECT_EQ(reloaded.purchases->size(), 1u);
    EXPECT_DOUBLE_EQ(reloaded.products->at(0)->godownStock, 15);
}

TEST_F(PurchaseFlowTest, AClosedDayKeepsTheEnteredPurchaseOnScreen)
{
    BillingStoreSnapshot store = seededStore();
    BillingDayClose close;
    close.id = "close-1";
    // The close is dated today, the day a newly opened entry is dated, so saving that entry runs
    // into the closed day.
    close.businessDate = BillingDateTime::now();
    BillingStoreSnapshot::Changes changes;
    changes.dayCloses = makeRecordList<BillingDayClose>({std::make_shared<const BillingDayClose>(close)});
    seed(store.copyWith(changes));
    BillingDashboardScreen& screen = open();
    PurchaseEntryScreen* page = openEntry(screen);
    ASSERT_NE(page, nullptr);
    enterTwoLinesByKeyboard(page);
    page->save();
    waitIdle();
    // The refusal is shown on the dashboard's snack bar, while the entry stays open with both
    // lines so that nothing has to be typed again. The store gains no purchase.
    EXPECT_TRUE(currentSnackBarText(&screen).startsWith("Closed day "));
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->items().size(), 2u);
    EXPECT_TRUE(screen.store().purchases->empty());
    page->close();
}

TEST_F(PurchaseFlowTest, EntryRefusalsShowTheirMessages)
{
    seed(seededStore());
    BillingDashboardScreen& screen = open();
    PurchaseEntryScreen* page = openEntry(screen);
    ASSERT_NE(page, nullptr);
    // A new entry already has a supplier chosen, so the missing items are the first thing refused.
    page->save();
    EXPECT_EQ(currentOverlayMessage(), "Add at least one purchase item.");
    // There are still no items, yet now the supplier message appears: the supplier is checked
    // before the lines. Text that matches no supplier drops the earlier choice.
    field(page, "purchaseSupplierField")->setText("nobody at all");
    page->save();
    EXPECT_EQ(currentOverlayMessage(), "Select a supplier.");
    QLineEdit* product = field(page, "purchaseProductField");
    product->setFocus();
    // Escape in the product search clears the product and the rate that came with it, leaving
    // addItem() nothing to add.
    QTest::keyClick(product, Qt::Key_Escape);
    EXPECT_FALSE(page->selectedProduct());
    EXPECT_EQ(field(page, "purchaseRateField")->text(), "");
    page->addItem();
    EXPECT_EQ(currentOverlayMessage(), "Select a saved stock product.");
    page->close();
}

TEST_F(PurchaseFlowTest, ReturnLowersStockAndAdjustedPayable)
{
    const BillingStoreSnapshot store = storeWithCreditPurchase();
    seed(store);
    BillingDashboardScreen& screen = open();
    ASSERT_DOUBLE_EQ(screen.index().supplierPayableByPartyId().at("s1"), 800);

    screen.openPartyList("supplier");
    auto* list = topLevel<PartyListScreen>("partyListScreen");
    ASSERT_NE(list, nullptr);
    // A copy taken from the seeded snapshot, so it stays the same while the screen's own store
    // moves on with each save.
    const BillingParty ravi = *store.parties->at(0);

    // More than the godown holds is refused by the hook.
    whenShown("purchaseReturnDialog", [](QWidget* dialog) {
        // Each quantity field is named after its product's id. Six is within the 10 bought, so the
        // dialog lets it through, but it is more than the 5 in stock and the save is refused.
        dialog->findChild<QLineEdit*>("purchaseReturnQty_rice")->setText("6");
        clickButton(dialog, "purchaseReturnSaveButton");
    });
    list->openPurchaseReturnDialog(ravi);
    waitIdle();
    EXPECT_EQ(currentSnackBarText(&screen), "Basmati Rice has only 5 stock available for return.");
    EXPECT_TRUE(screen.store().purchaseReturns->empty());

    whenShown("purchaseReturnDialog", [](QWidget* dialog) {
        dialog->findChild<QLineEdit*>("purchaseReturnQty_rice")->setText("3");
        // 3 at 80 is 240. The returnable quantity is still the full 10 because the refused return
        // was never stored.
        EXPECT_EQ(dialog->findChild<QLabel*>("purchaseReturnBand")->text(),
                  "Godown Stock | Returnable qty 10 | Total Rs 240.00");
        clickButton(dialog, "purchaseReturnSaveButton");
    });
    list->openPurchaseReturnDialog(ravi);
    waitIdle();
    // Success is announced on the party list, whereas the refusal above appeared on the dashboard,
    // so each has to be looked for on its own page.
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return currentSnackBarText(list).startsWith("Returned"); }));
    EXPECT_EQ(currentSnackBarText(list), "Returned Rs 240.00 stock to Ravi Traders.");
    ASSERT_EQ(screen.store().purchaseReturns->size(), 1u);
    EXPECT_EQ(screen.store().purchaseReturns->front()->refundMode, "credit_adjustment");
    // Stock falls from 5 to 2. The refund mode is a credit adjustment, so the payable falls by the
    // same 240, from 800 to 560, both in the index and in the open list.
    EXPECT_DOUBLE_EQ(screen.store().products->at(0)->godownStock, 2);
    EXPECT_DOUBLE_EQ(screen.index().supplierPayableByPartyId().at("s1"), 560);
    EXPECT_DOUBLE_EQ(list->data().payableOf(ravi), 560);
    EXPECT_EQ(screen.store().stockMovements->front()->reason,
              "Purchase return #" + screen.store().purchaseReturns->front()->id);

    // A cash refund lowers stock but not what is owed.
    whenShown("purchaseReturnDialog", [](QWidget* dialog) {
        dialog->findChild<QLineEdit*>("purchaseReturnQty_rice")->setText("1");
        auto* refund = dialog->findChild<QComboBox*>("purchaseReturnRefundCombo");
        // The mode is chosen by its stored value and not by position or caption, so reordering the
        // choices does not change what is tested.
        refund->setCurrentIndex(refund->findData("cash"));
        clickButton(dialog, "purchaseReturnSaveButton");
    });
    list->openPurchaseReturnDialog(ravi);
    waitIdle();
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return screen.store().purchaseReturns->size() == 2; }));
    // The newest return stands first in the list, so front() is now this one: 1 at 80 refunds 80.
    // Stock falls from 2 to 1 while the payable stays at 560.
    EXPECT_DOUBLE_EQ(screen.store().purchaseReturns->front()->cashRefund, 80);
    EXPECT_DOUBLE_EQ(screen.store().products->at(0)->godownStock, 1);
    EXPECT_DOUBLE_EQ(screen.index().supplierPayableByPartyId().at("s1"), 560);
    EXPECT_DOUBLE_EQ(list->data().payableOf(ravi), 560);
    list->close();
}

TEST_F(PurchaseFlowTest, SupplierPaymentAndBorrowerEditAreStored)
{
    const BillingStoreSnapshot store = storeWithCreditPurchase();
    seed(store);
    BillingDashboardScreen& screen = open();

    screen.openPartyList("supplier");
    auto* suppliers = topLevel<PartyListScreen>("partyListScreen");
    ASSERT_NE(suppliers, nullptr);
    whenShown("supplierPaymentDialog", [](QWidget* dialog) {
        auto* amount = dialog->findChild<QLineEdit*>("supplierPaymentAmountField");
        // The dialog starts with the whole payable filled in. 900 is above the 800 owed and is
        // refused with the dialog left open, so the same steps can go on and pay 300.
        EXPECT_EQ(amount->text(), "800.00");
        amount->setText("900");
        clickButton(dialog, "supplierPaymentSaveButton");
        EXPECT_EQ(currentOverlayMessage(), "Amount cannot be more than payable Rs 800.00.");
        amount->setText("300");
        auto* mode = dialog->findChild<QComboBox*>("supplierPaymentModeCombo");
        // The second choice is stored as "upi", as the check on the saved payment shows.
        mode->setCurrentIndex(1);
        clickButton(dialog, "supplierPaymentSaveButton");
    });
    suppliers->openSupplierPaymentDialog(*store.parties->at(0));
    waitIdle();
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return currentSnackBarText(suppliers).startsWith("Paid"); }));
    EXPECT_EQ(currentSnackBarText(suppliers), "Paid Rs 300.00 to Ravi Traders.");
    ASSERT_EQ(screen.store().supplierPayments->size(), 1u);
    EXPECT_EQ(screen.store().supplierPayments->front()->paymentMode, "upi");
    // 800 less the 300 paid leaves 500.
    EXPECT_DOUBLE_EQ(screen.index().supplierPayableByPartyId().at("s1"), 500);
    // The borrower list opened next has the same object name, so this one has to be off the screen
    // for topLevel() to find the right page.
    suppliers->close();

    screen.openPartyList("borrower");
    auto* borrowers = topLevel<PartyListScreen>("partyListScreen");
    ASSERT_NE(borrowers, nullptr);
    whenShown("partyDialog", [](QWidget* dialog) {
        auto* phone = dialog->findChild<QLineEdit*>("partyPhoneField");
        // Spaces alone count as no number, and a borrower must have one. The dialog stays open
        // after the refusal, so the name and a number are then filled in; the spaces around the
        // name are trimmed on saving.
        phone->setText("  ");
        clickButton(dialog, "partySaveButton");
        EXPECT_EQ(currentOverlayMessage(), "Enter borrower mobile number.");
        dialog->findChild<QLineEdit*>("partyNameField")->setText(" Meena K ");
        phone->setText("77001");
        clickButton(dialog, "partySaveButton");
    });
    // Meena is the third party in the seeded order. Passing an existing party makes the dialog
    // edit it, so the id b1 and the type are kept.
    const BillingParty meena = *store.parties->at(2);
    borrowers->openPartyDialog(&meena);
    waitIdle();
    // An edited party moves to the front of the stored list, which is why front() is Meena from
    // here on and not Ravi Traders.
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return screen.store().parties->front()->name == "Meena K"; }));
    const BillingParty& saved = *screen.store().parties->front();
    EXPECT_EQ(saved.id, "b1");
    EXPECT_EQ(saved.type, "borrower");
    EXPECT_EQ(saved.phone, "77001");
    // The list that is still open must show the new name too, without being opened again.
    EXPECT_EQ(borrowers->data().parties.front().name, "Meena K");
    borrowers->close();
    EXPECT_EQ(reloadFromFile().parties->front()->name, "Meena K");
}

TEST_F(PurchaseFlowTest, PartiesPageAddsASupplierAndTheListDeletesABorrower)
{
    // Only the unpaid bill makes Meena owe anything here; this store has no purchases.
    seed(withMeenasCreditBill(seededStore()));
    BillingDashboardScreen& screen = open();
    screen.selectBottomIndex(2);
    QWidget* page = screen.findChild<QWidget*>("dashboardPage2");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->findChild<QLabel*>("partiesBorrowersCardAmount")->text(), "Outstanding Rs 300.00");
    // The badge counts suppliers only: three parties are stored, but one of them is a borrower.
    EXPECT_EQ(page->findChild<QLabel*>("partiesSuppliersCardBadge")->text(), "2 parties");

    whenShown("partyDialog", [](QWidget* dialog) {
        // A supplier may be saved without a phone, unlike a borrower, so only the name is filled
        // in.
        EXPECT_EQ(dialog->findChild<QLabel*>("partyPhoneFieldLabel")->text(), "Phone optional");
        dialog->findChild<QLineEdit*>("partyNameField")->setText("Kaveri Dairy");
        clickButton(dialog, "partySaveButton");
    });
    clickButton(page, "partiesAddSupplierButton");
    waitIdle();
    // Three seeded parties and the new one make 4, and the new one is stored first.
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return screen.store().parties->size() == 4; }));
    EXPECT_EQ(screen.store().parties->front()->name, "Kaveri Dairy");
    EXPECT_EQ(screen.store().parties->front()->type, "supplier");
    EXPECT_EQ(screen.store().parties->front()->phone, "");

    screen.openPartyList("borrower");
    auto* list = topLevel<PartyListScreen>("partyListScreen");
    ASSERT_NE(list, nullptr);
    whenShown("deleteConfirmDialog", [](QWidget* dialog) {
        EXPECT_TRUE(dialog->findChild<QLabel*>("deleteConfirmMessage")->text().startsWith("Delete \"Meena\"?"));
        clickButton(dialog, "deleteConfirmDeleteButton");
    });
    // Meena is the only borrower, so she is the front of this list, and deleting her must leave it
    // empty.
    list->deleteParty(list->data().parties.front());
    waitIdle();
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return list->data().parties.empty(); }));
    EXPECT_EQ(screen.store().parties->size(), 3u);
    // The credit bill keeps the deleted borrower's id and name.
    EXPECT_EQ(*screen.store().bills->front()->partyId, "b1");
    // What is owed is worked out from the bills and not from the list of parties, so the index
    // still holds 300 under b1 after the party is gone.
    EXPECT_DOUBLE_EQ(screen.index().borrowerOutstandingByPartyId().at("b1"), 300);
    list->close();
}

// The parties page stays on screen while a party is added from it, or a
// save elsewhere changes what its cards count: each card reads the store as
// the save left it at once, without the page being opened again, so nobody
// adds the same supplier twice because the count still showed the old one.
TEST_F(PurchaseFlowTest, PartiesPageCardsFollowEachSaveAtOnce)
{
    // Both sides of the page have an amount to show: 300 owed by Meena and 800 owed to Ravi
    // Traders.
    seed(withMeenasCreditBill(storeWithCreditPurchase()));
    BillingDashboardScreen& screen = open();
    screen.selectBottomIndex(2);
    QWidget* page = screen.findChild<QWidget*>("dashboardPage2");
    ASSERT_NE(page, nullptr);
    // Reads the four labels afresh on each call. A label that cannot be found gives "(none)", so a
    // missing card shows up as a readable difference in the comparison and not as a crash.
    const auto cards = [page] {
        const auto text = [page](const char* name) {
            auto* label = page->findChild<QLabel*>(name);
            return label ? label->text().toStdString() : std::string("(none)");
        };
        return std::vector<std::string>{text("partiesBorrowersCardBadge"), text("partiesBorrowersCardAmount"),
                                        text("partiesSuppliersCardBadge"), text("partiesSuppliersCardAmount")};
    };
    EXPECT_EQ(cards(), (std::vector<std::string>{"1 parties", "Outstanding Rs 300.00", "2 parties",
                                                 "Payable Rs 800.00 | Purchased Rs 800.00"}));

    const auto addFromThePage = [&](const char* button, const char* name, const char* phone) {
        // The name and number are captured by value because the handler runs when the dialog
        // appears, apart from this call's own variables.
        whenShown("partyDialog", [name, phone](QWidget* dialog) {
            dialog->findChild<QLineEdit*>("partyNameField")->setText(QString::fromLatin1(name));
            dialog->findChild<QLineEdit*>("partyPhoneField")->setText(QString::fromLatin1(phone));
            clickButton(dialog, "partySaveButton");
            // The form closes once the party is saved.
            if (!pelmar_test::waitUntil([dialog] { return !dialog->isVisible(); })) {
                // A refused form is reported and then closed by hand, so that it is not left open
                // over the steps that follow.
                ADD_FAILURE() << "the party was refused";
                static_cast<QDialog*>(dialog)->reject();
            }
        });
        clickButton(page, button);
    };
    const BillingDateTime today = screen.activeDateTimeNow();
    // One save and what the four cards must read once it is stored. The steps run on one screen,
    // so the expected texts add up from step to step, and moving a step changes every text after
    // it.
    struct Step
    {
        const char* name;
        std::function<void()> save;
        std::vector<std::string> cards;
    };
    // Adding parties changes only the counts. The collection takes the outstanding from 300 to
    // 180, and the payment takes the payable from 800 to 500 but leaves the purchased total alone.
    // Deleting Meena takes her remaining 180 off the card, because the card leaves out what a
    // deleted borrower owes.
    const std::vector<Step> steps = {
        {"+ Supplier, a name, Save",
         [&] { addFromThePage("partiesAddSupplierButton", "Kaveri Dairy", ""); },
         {"1 parties", "Outstanding Rs 300.00", "3 parties", "Payable Rs 800.00 | Purchased Rs 800.00"}},
        {"+ Borrower, a name, Save",
         [&] { addFromThePage("partiesAddBorrowerButton", "Ravi Kumar", "9845011111"); },
         {"2 parties", "Outstanding Rs 300.00", "3 parties", "Payable Rs 800.00 | Purchased Rs 800.00"}},
        {"a collection from Meena",
         [&] { screen.saveCollection({.id = "col-1", .date = today, .borrowerId = "b1", .borrowerName = "Meena",
                                      .amount = 120, .paymentMode = "cash", .note = {}}); },
         {"2 parties", "Outstanding Rs 180.00", "3 parties", "Payable Rs 800.00 | Purchased Rs 800.00"}},
        {"a payment to Ravi Traders",
         [&] { screen.saveSupplierPayment({.id = "pay-1", .date = today, .supplierId = "s1",
                                           .supplierName = "Ravi Traders", .amount = 300, .paymentMode = "cash",
                                           .note = {}}); },
         {"2 parties", "Outstanding Rs 180.00", "3 parties", "Payable Rs 500.00 | Purchased Rs 800.00"}},
        {"a cash purchase from Asha Wholesale",
         [&] {
             BillingPurchase purchase;
             purchase.id = "pur-2";
             purchase.date = today;
             purchase.supplierId = "s2";
             purchase.supplierName = "Asha Wholesale";
             purchase.paymentMode = "cash";
             // 2 at 120 is 240, all of it paid. The purchased total therefore rises from 800 to
             // 1040 while the payable stays at 500.
             purchase.paidAmount = 240;
             BillingPurchaseItem line;
             line.productId = "dal";
             line.productName = "Toor Dal";
             line.quantity = 2;
             line.rate = 120;
             purchase.items = {line};
             screen.savePurchase(purchase);
         },
         {"2 parties", "Outstanding Rs 180.00", "3 parties", "Payable Rs 500.00 | Purchased Rs 1040.00"}},
        {"Meena deleted",
         [&] { screen.deleteParty("b1"); },
         {"1 parties", "Outstanding Rs 0.00", "3 parties", "Payable Rs 500.00 | Purchased Rs 1040.00"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.save();
        waitIdle();
        // The wait allows for a refresh that comes shortly after the save; the comparison after it
        // prints both lists when they differ.
        EXPECT_TRUE(pelmar_test::waitUntil([&] { return cards() == step.cards; }));
        EXPECT_EQ(cards(), step.cards);
        // The same widget must still be there, so the cards were updated in place and the page was
        // not replaced by a fresh one.
        EXPECT_EQ(screen.findChild<QWidget*>("dashboardPage2"), page) << "the page was built again";
    }
    // Three parties at the start, two added and one deleted leave 4 in the file.
    EXPECT_EQ(reloadFromFile().parties->size(), 4u);
}

TEST_F(PurchaseFlowTest, OverlappingReturnsEachCheckTheStockLeftByTheOther)
{
    seed(storeWithCreditPurchase());
    BillingDashboardScreen& screen = open();
    // Builds a return against the seeded purchase. Each call takes a new id, so the two returns
    // below are separate records and not one record saved twice.
    const auto returnOf = [](double quantity) {
        BillingPurchaseReturn purchaseReturn;
        purchaseReturn.id = BillingStoreService::newId();
        purchaseReturn.date = BillingDateTime::now();
        purchaseReturn.originalPurchaseId = "pur-1";
        purchaseReturn.supplierId = "s1";
        purchaseReturn.refundMode = "credit_adjustment";
        BillingPurchaseReturnItem item;
        item.productId = "rice";
        item.productName = "Basmati Rice";
        item.quantity = quantity;
        item.rate = 80;
        purchaseReturn.items = {item};
        return purchaseReturn;
    };
    // Each alone fits the godown's 5; the second is checked again once the
    // first has been saved, and is refused then.
    QFuture<bool> first = screen.savePurchaseReturn(returnOf(3));
    // Started without waiting for the first, while the godown may still show 5.
    QFuture<bool> second = screen.savePurchaseReturn(returnOf(3));
    waitIdle();
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return first.isFinished() && second.isFinished(); }));
    // result() blocks until a future has finished, which is why both are waited for before either
    // is read.
    EXPECT_TRUE(first.result());
    EXPECT_FALSE(second.result());
    // The first return leaves 5 - 3 = 2, so the second one's 3 no longer fits. Only one return is
    // stored, and the stock stays at 2 and does not drop to -1.
    EXPECT_EQ(currentSnackBarText(&screen),
              "Purchase return not saved: Basmati Rice has only 2 stock available for return.");
    EXPECT_EQ(screen.store().purchaseReturns->size(), 1u);
    EXPECT_DOUBLE_EQ(screen.store().products->at(0)->godownStock, 2);
}

TEST_F(PurchaseFlowTest, PurchaseEntryNeedsStockProductsAndSuppliers)
{
    // Each case takes away one of the two things an entry needs and names the message that must
    // appear in place of the page.
    struct Case
    {
        bool withProducts;
        bool withSuppliers;
        const char* message;
    };
    const Case cases[] = {{false, true, "Add pack/stock products before adding purchase."},
                          {true, false, "Add a supplier in Parties first."}};
    for (const Case& c : cases) {
        // The screen of the previous case is closed first, so each case opens on its own seeded
        // store.
        closeScreen();
        BillingStoreSnapshot::Changes changes;
        changes.products = c.withProducts ? seededStore().products : makeRecordList<BillingProduct>();
        // The case without suppliers still has a borrower, so the check has to look for suppliers
        // and not just for a list of parties that is not empty.
        changes.parties = c.withSuppliers ? seededStore().parties
                                          : makeRecordList<BillingParty>({party("b1", "Meena", "borrower")});
        seed(BillingStoreSnapshot::empty().copyWith(changes));
        BillingDashboardScreen& screen = open();
        screen.openPurchaseEntry();
        EXPECT_EQ(currentSnackBarText(&screen), c.message);
        // The refusal must come before any page is shown, not on top of an empty entry.
        EXPECT_EQ(topLevel<PurchaseEntryScreen>("purchaseEntryScreen"), nullptr);
    }
}

TEST_F(PurchaseFlowTest, InTheAppThePagesOpenAboveTheDashboardAndGoBack)
{
    seed(seededStore());
    AppNavigator navigator;
    navigator.resize(1280, 800);
    auto* dashboard = new BillingDashboardScreen;
    navigator.push(dashboard);
    navigator.show();
    // This dashboard does not come from open(), so the test itself waits for the store to be
    // loaded and idle before using it.
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return dashboard->isStoreReady(); }));
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return dashboard->isStoreIdle(); }));

    dashboard->openPurchaseEntry();
    // Inside a navigator the page is not a window of its own, so topLevel() would not find it; it
    // is read as the current page.
    auto* entry = qobject_cast<PurchaseEntryScreen*>(navigator.currentPage());
    ASSERT_NE(entry, nullptr);
    clickButton(entry, "pageBackButton");
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return navigator.currentPage() == dashboard; }));
    // Going back from an entry saves nothing.
    EXPECT_TRUE(dashboard->store().purchases->empty());

    dashboard->openPartyList("supplier");
    auto* list = qobject_cast<PartyListScreen*>(navigator.currentPage());
    ASSERT_NE(list, nullptr);
    // Only the two suppliers are listed; Meena, a borrower, is left out.
    EXPECT_EQ(list->data().parties.size(), 2u);
    clickButton(list, "pageBackButton");
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return navigator.currentPage() == dashboard; }));
    // The dashboard is swapped for a plain widget while the navigator is still alive, and the
    // short wait turns the event loop so that queued work can run before the navigator is
    // destroyed.
    navigator.replaceAll(new QWidget);
    QTest::qWait(20);
}

} // namespace purchase_flow_test
