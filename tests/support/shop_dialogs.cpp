/*
 * Opens the shop's dialogs one at a time with very long names and large figures, so a test can
 * drive each under the same conditions. The shop_content functions build the records and work
 * fields by object name; dialogCases pairs each dialog with a function that opens it and, for
 * some, one that fills it. withShopDialog shows a ShopWindow, registers a callback for the case's
 * object name and only then opens the dialog. The callback fills the dialog, hands it to the test
 * and closes it if it is still open, which lets the opening call return.
 */
#include "support/shop_dialogs.h"

#include "components/modal_dialog.h"
#include "components/printer_picker_dialog.h"
#include "screens/billing_dashboard/bills/bill_details_dialog.h"
#include "screens/billing_dashboard/bills/collection_details_dialog.h"
#include "screens/billing_dashboard/bills/payment_swap_flow.h"
#include "screens/billing_dashboard/bills/sales_return_details_dialog.h"
#include "screens/billing_dashboard/shared/catalogue_log_views.h"
#include "screens/billing_dashboard/catalogue/default_source_picker_dialog.h"
#include "screens/billing_dashboard/catalogue/product_dialog.h"
#include "screens/billing_dashboard/catalogue/quick_barcode_assign_dialog.h"
#include "screens/billing_dashboard/shared/business_date_widgets.h"
#include "screens/billing_dashboard/shared/slot_operation_dialogs.h"
#include "screens/billing_dashboard/controller/slot_settings_dialog.h"
#include "screens/billing_dashboard/home/credit_bill_dialog.h"
#include "screens/billing_dashboard/home/entry_card_controls.h"
#include "screens/billing_dashboard/home/loose_source_picker_dialog.h"
#include "screens/billing_dashboard/shared/payment_dialogs.h"
#include "screens/billing_dashboard/logs/purchase_return_log_screen.h"
#include "screens/billing_dashboard/parties/borrower_collection_dialogs.h"
#include "screens/billing_dashboard/shared/borrower_picker_dialog.h"
#include "screens/billing_dashboard/parties/party_details_dialog.h"
#include "screens/billing_dashboard/parties/party_dialog.h"
#include "screens/billing_dashboard/parties/purchase_return_dialog.h"
#include "screens/billing_dashboard/parties/supplier_payment_dialog.h"
#include "screens/billing_dashboard/reports/day_close_views.h"
#include "screens/billing_dashboard/reports/report_dialogs.h"
#include "screens/billing_dashboard/reports/reports_section.h"
#include "screens/billing_dashboard/returns/sales_exchange_dialog.h"
#include "screens/billing_dashboard/returns/sales_return_dialog.h"
#include "screens/billing_dashboard/returns/settlement_mode_dialogs.h"
#include "services/printer_service/printer_service.h"
#include "services/windows_print_service/windows_print_service.h"
#include "support/dialog_driver.h"
#include "support/keyboard_driver.h"
#include "support/recording_print_service.h"
#include "support/shop_texts.h"
#include "support/shop_screens.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace pelmar_test {

namespace shop_content {

// A product or party name of 200 letters, as a shop that pastes a supplier's
// description makes.
std::string longName()
{
    return repeatedWords(QStringLiteral("Premium Basmati Rice Extra Long Grain Family Pack"), 200).toStdString();
}

// 200 Devanagari letters: "दुकान" forty times.
std::string devanagariName()
{
    // toStdString gives UTF-8, where each of these letters takes three bytes: the 200 letters
    // alone are 600 bytes, so a limit counted in bytes cuts this name far earlier than the Latin
    // one.
    return repeatedWords(QStringLiteral("दुकान"), 200).toStdString();
}

std::string longQueueName()
{
    return longPrinterQueue().toStdString();
}

// Reads the clock at each call, so the samples carry the day of the run and two dates within one
// record may lie a moment apart.
BillingDateTime today()
{
    return BillingDateTime::now();
}

BillingParty party(const std::string& id, const std::string& name, const std::string& type)
{
    return BillingParty{id, name, "9876543210", type};
}

// The order matters: cases take the long Latin name as borrowers()[0] and the Devanagari one as
// borrowers()[1]. The id b1 is also the party of bigBill and bigExchange, so those records belong
// to the first borrower.
std::vector<BillingParty> borrowers()
{
    return {party("b1", longName(), "borrower"), party("b2", devanagariName(), "borrower"),
            party("b3", "Ramesh & Sons", "borrower")};
}

// Products made here differ only in id, name and category; barcode, prices, stock and tax are the
// same for all. Both stocks lie far above their minimums (1234567 against 5, 7654321 against 10),
// so none of them is short of stock.
BillingProduct product(const std::string& id, const std::string& name, const std::string& category)
{
    return BillingProduct::fromJson({{"id", id},
                                     {"name", name},
                                     {"category", category},
                                     {"barcode", "8901234567890123"},
                                     {"salePrice", 1234567.5},
                                     {"purchasePrice", 1100000},
                                     {"counterStock", 1234567},
                                     {"godownStock", 7654321},
                                     {"counterMinimumStock", 5},
                                     {"godownMinimumStock", 10},
                                     {"stockMode", "pack"},
                                     {"packSize", 1000},
                                     {"packUnit", "ml"},
                                     {"hsnCode", "10063020"},
                                     {"taxCategory", "gst"},
                                     {"taxRate", 18}});
}

// Builds new records at each call, so no case sees another's. The first two products swap the long
// names between name and category, which puts each script in both places; the third is short for
// contrast. Cases rely on the order and the ids: index 1 is p2, and p1 is a chosen source.
std::vector<BillingRecordPtr<BillingProduct>> catalogue()
{
    std::vector<BillingRecordPtr<BillingProduct>> products;
    products.push_back(std::make_shared<const BillingProduct>(product("p1", longName(), devanagariName())));
    products.push_back(std::make_shared<const BillingProduct>(product("p2", devanagariName(), longName())));
    products.push_back(std::make_shared<const BillingProduct>(product("p3", "Tea", "Tea & Coffee")));
    return products;
}

// One line comes to 1234 × 4565.75 = 5634135.5, so the quantity, the rate and the amount are all
// wide.
BillingJson billLine(const std::string& id, const std::string& name)
{
    return {{"productId", id},      {"productName", name}, {"category", "Grocery"},
            {"quantity", 1234},     {"rate", 4565.75},     {"hsnCode", "10063020"},
            {"taxCategory", "gst"}, {"taxRate", 18}};
}

// The discount is 10 percent of 6260381.67, rounded to 626038.17, which leaves 5634343.50. With
// status "paid" the cash part is 2000000 and UPI takes the rest of the total plus the tip of 1250;
// with another status both parts are zero. The swap log's parts, 2000000 and 3635593.5, add up to
// 5635593.5, that is 5634343.5 and the tip. A change to one of these figures needs the others
// changed with it.
BillingBill bigBill(const std::string& status)
{
    return BillingBill::fromJson({{"id", "bill-1"},
                                  {"billNumber", 1234567},
                                  {"slotNumber", 12},
                                  {"createdAt", today().toIsoString()},
                                  {"items", {billLine("p1", longName()), billLine("p2", devanagariName())}},
                                  {"subtotal", 6260381.67},
                                  {"discountType", "percent"},
                                  {"discountValue", 10},
                                  {"discountAmount", 626038.17},
                                  {"total", kBigTotal},
                                  {"waiterTip", 1250},
                                  {"status", status},
                                  {"cashPaid", status == "paid" ? 2000000.0 : 0.0},
                                  {"upiPaid", status == "paid" ? kBigTotal + 1250 - 2000000 : 0.0},
                                  {"partyId", "b1"},
                                  {"partyName", longName()},
                                  {"staffName", devanagariName()},
                                  {"paymentSwapLogs",
                                   {{{"time", today().toIsoString()},
                                     {"oldStatus", "unpaid"},
                                     {"newStatus", "paid"},
                                     {"newCashPaid", 2000000},
                                     {"newUpiPaid", 3635593.5}}}}});
}

// Both sides of an exchange in one record. The refund parts add up to 1234567.25 + 4399776.25 =
// 5634343.5. The goods taken instead cost 7634343.5, and the 2000000 between the two is received
// as 1000000 in cash and 1000000 by UPI. The original bill's id and number are those of bigBill.
BillingSalesReturn bigExchange()
{
    return BillingSalesReturn::fromJson({{"id", "return-1"},
                                         {"date", today().toIsoString()},
                                         {"originalBillId", "bill-1"},
                                         {"originalBillNumber", 1234567},
                                         {"partyId", "b1"},
                                         {"partyName", longName()},
                                         {"items", {billLine("p1", longName()), billLine("p2", devanagariName())}},
                                         {"subtotal", kBigTotal},
                                         {"total", kBigTotal},
                                         {"refundMode", "split"},
                                         {"cashRefund", 1234567.25},
                                         {"upiRefund", 4399776.25},
                                         {"exchangeItems", {billLine("p3", longName())}},
                                         {"exchangeSubtotal", 7634343.5},
                                         {"exchangeTotal", 7634343.5},
                                         {"settlementMode", "split"},
                                         {"cashReceived", 1000000},
                                         {"upiReceived", 1000000},
                                         {"note", devanagariName()}});
}

// Same quantity and rate as a bill line, but without category, HSN code and tax fields.
BillingJson purchaseLine(const std::string& id, const std::string& name)
{
    return {{"productId", id}, {"productName", name}, {"quantity", 1234}, {"rate", 4565.75}};
}

// Only the id varies, so one supplier can have several purchases that look alike. The supplier id
// s1 is the one the purchase return case gives its party.
BillingPurchase bigPurchase(const std::string& id)
{
    return BillingPurchase::fromJson({{"id", id},
                                      {"date", today().toIsoString()},
                                      {"supplierId", "s1"},
                                      {"supplierName", longName()},
                                      {"invoiceNumber", "INV-2026-000123456789"},
                                      {"paymentMode", "credit"},
                                      {"items", {purchaseLine("p1", longName()), purchaseLine("p2", devanagariName())}},
                                      {"note", devanagariName()}});
}

// Refers to bigPurchase("purchase-1") by its id and invoice number. The split refund adds up to
// 5634343.5, as in bigExchange.
BillingPurchaseReturn bigPurchaseReturn()
{
    return BillingPurchaseReturn::fromJson({{"id", "purchase-return-1"},
                                            {"date", today().toIsoString()},
                                            {"originalPurchaseId", "purchase-1"},
                                            {"originalInvoiceNumber", "INV-2026-000123456789"},
                                            {"supplierId", "s1"},
                                            {"supplierName", longName()},
                                            {"items", {purchaseLine("p1", longName()), purchaseLine("p2", devanagariName())}},
                                            {"refundMode", "split"},
                                            {"cashRefund", 1234567.25},
                                            {"upiRefund", 4399776.25},
                                            {"note", devanagariName()}});
}

// The figures are set by hand and not summed from the other samples, so changing a bill or a
// purchase here does not move them.
BillingDayCloseSummary bigDay()
{
    BillingDayCloseSummary summary;
    summary.businessDate = today();
    summary.openingCash = 1234567.5;
    summary.cashSales = kBigTotal;
    summary.upiSales = 4321987.25;
    summary.creditSales = 2345678;
    summary.cashCollections = 1234567;
    summary.upiCollections = 765432;
    summary.cashPurchasePayments = 3456789;
    summary.upiPurchasePayments = 2345678;
    summary.cashSupplierPayments = 1234567;
    summary.upiSupplierPayments = 987654;
    summary.cashExpenses = 456789.5;
    summary.upiExpenses = 123456;
    summary.paidBillCount = 12345;
    summary.creditBillCount = 2345;
    summary.purchaseCount = 345;
    summary.collectionCount = 456;
    summary.expenseCount = 567;
    summary.supplierPaymentCount = 678;
    return summary;
}

// Drafts for slots 2 to 60, 59 in all, each with one line. Slot 1 is left out because the slot
// target case uses it as the current slot, and with 100 slots there the ones from 61 on stay
// empty, so the dialog gets slots of both kinds.
billing_home::BillDraftMap bigDrafts()
{
    billing_home::BillDraftMap drafts;
    for (int slot = 2; slot <= 60; ++slot) {
        billing_home::BillDraft draft(slot);
        draft.items.push_back(billing_home::BillItem::fromStoredItem(BillingBillItem::fromJson(billLine("p1", longName()))));
        drafts.insert_or_assign(slot, draft);
    }
    return drafts;
}

// Looks for a one-line field first and then for a note of several lines. The text is set in one
// go, not typed key by key: QLineEdit emits textChanged for it but not textEdited. A missing field
// is recorded as a failure and the case goes on, so a renamed field shows up in the test's output.
void typeText(QWidget* dialog, const char* name, const std::string& text)
{
    if (auto* field = dialog->findChild<QLineEdit*>(QString::fromLatin1(name)))
        field->setText(QString::fromStdString(text));
    else if (auto* note = dialog->findChild<QPlainTextEdit*>(QString::fromLatin1(name)))
        note->setPlainText(QString::fromStdString(text));
    else
        ADD_FAILURE() << "no field " << name;
}

// The click runs the button's slots before it returns, and a disabled button ignores it. ASSERT_NE
// leaves only this function when there is no such button; the caller's next steps still run.
void click(QWidget* dialog, const char* name)
{
    auto* button = dialog->findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    button->click();
}

} // namespace shop_content

using namespace shop_content;

// GoogleTest prints a value through this operator, so a failure message names the case instead of
// listing its bytes.
std::ostream& operator<<(std::ostream& out, const DialogCase& dialogCase)
{
    return out << dialogCase.name;
}

// The table is built at the first call and lives until the program ends, so references to its
// cases stay valid. The records are made inside the functions, when a case is opened, not when the
// table is built. An object name may serve several cases (productDialog for a new and an edited
// product), so the case's name is what tells them apart. The fill function may be left out.
const std::vector<DialogCase>& dialogCases()
{
    using namespace billing_dashboard_screen;
    static const std::vector<DialogCase> cases = {
        {"PaymentReceivedBy", "paidPaymentModeDialog",
         [](QWidget* window) { billing_home::showPaidPaymentModeDialog(window, kBigTotal, 1250); },
         [](QWidget* dialog) { typeText(dialog, "customWaiterTipField", "123456.75"); }},
        {"EstimateTip", "waiterTipDialog",
         [](QWidget* window) {
             billing_home::showWaiterTipDialog(window, kBigTotal, 1250, QStringLiteral("Estimate tip"),
                                               QStringLiteral("Print Estimate"));
         }},
        {"UpiSplit", "upiPaymentSplitDialog",
         [](QWidget* window) {
             // The amount to split includes the tip, which is passed a second time on its own.
             billing_home::showUpiPaymentSplitDialog(window, billing_home::paidBillSplitInput(kBigTotal + 1250, 1250));
         },
         [](QWidget* dialog) { typeText(dialog, "upiSplitCashField", "1234567.89"); }},
        {"SaveBillConfirmation", "saveBillConfirmDialog",
         [](QWidget* window) {
             billing_home::showSaveBillConfirmation(window, billing_home::saveBillConfirmation(bigBill("unpaid"),
                                                                                               devanagariName()));
         }},
        {"CreditBill", "creditBillDialog",
         [](QWidget* window) { billing_home::showCreditBillDialog(window, kBigTotal, borrowers()); },
         [](QWidget* dialog) {
             // The tile is clicked only if it is there; unlike typeText, this step records no
             // failure when it is missing.
             if (auto* tile = dialog->findChild<QWidget*>("borrowerSearchTile"))
                 QTest::mouseClick(tile, Qt::LeftButton);
             typeText(dialog, "creditBillPaidNowField", "1234567.89");
             click(dialog, "creditBillModeSplit");
             // The split cash stays below the 1234567.89 paid now and leaves exactly 1000000.00
             // for the other part.
             typeText(dialog, "creditBillSplitCashField", "234567.89");
         }},
        {"BorrowerCollectionPicker", "borrowerCollectionPickerDialog",
         [](QWidget* window) {
             std::vector<billing_parties::BorrowerCollectionOption> options;
             for (const BillingParty& borrower : borrowers())
                 options.push_back({borrower, kBigTotal});
             billing_parties::showBorrowerCollectionPickerDialog(window, options);
         }},
        {"BorrowerCollection", "borrowerCollectionDialog",
         [](QWidget* window) {
             billing_parties::showBorrowerCollectionDialog(window, borrowers()[0], kBigTotal, today());
         },
         [](QWidget* dialog) { typeText(dialog, "collectionNoteField", devanagariName()); }},
        {"ProductNew", "productDialog",
         [](QWidget* window) { showProductDialog(window, std::nullopt, catalogue(), "restaurant"); },
         [](QWidget* dialog) {
             typeText(dialog, "productNameField", longName());
             typeText(dialog, "productCategoryField", devanagariName());
         }},
        {"ProductEdit", "productDialog",
         [](QWidget* window) { showProductDialog(window, *catalogue()[1], catalogue(), "general"); }},
        {"SlotSettings", "slotSettingsDialog",
         [](QWidget* window) {
             SlotSettingsDialogInput input;
             // The sections' sizes, 40 + 45 + 15, make up the 100 slots set below and should be
             // kept in step with them.
             input.sections = {{devanagariName(), 40}, {longName(), 45}, {"Parcel", 15}};
             input.slotCount = 100;
             showSlotSettingsDialog(window, input);
         }},
        {"SlotRename", "slotRenameDialog",
         [](QWidget* window) { showSlotRenameDialog(window, 100, "Family Hall 1234", "restaurant"); }},
        {"SlotTarget", "slotTargetDialog",
         [](QWidget* window) {
             // Every third slot from 2 to 98 gets a label, 33 in all. Even slots take the Latin
             // one and odd slots the Devanagari one, so 2 is "Family Hall 1234" and 5 is in
             // Devanagari. The labels run past slot 60, so slots without a draft have them too,
             // and the slots between stay unlabelled.
             SlotTargetDialogInput input;
             input.title = "Shift Table 1 bill to";
             input.slotCount = 100;
             input.currentSlot = 1;
             input.drafts = bigDrafts();
             // Labels of the longest a slot takes.
             for (int slot = 2; slot <= 100; slot += 3)
                 input.slotLabels[slot] = slot % 2 ? "दुकान दुकान दुकान" : "Family Hall 1234";
             input.businessPreset = "restaurant";
             showSlotTargetDialog(window, input);
         }},
        {"SlotMergeConfirm", "slotMergeConfirmDialog",
         [](QWidget* window) { confirmSlotMerge(window, "Family Hall 1234", "दुकान दुकान दुकान"); }},
        {"Expense", "expenseDialog",
         [](QWidget* window) {
             BillingExpense expense;
             expense.title = longName();
             expense.category = "Electricity";
             expense.amount = kBigTotal;
             expense.note = devanagariName();
             billing_reports::showExpenseDialog(window, today(), &expense,
                                                [](QWidget*, const QString&, const BillingDateTime&) {
                                                    // An empty result stands for a date picker closed
                                                    // without a choice, so no second dialog opens from
                                                    // here.
                                                    return std::optional<BillingDateTime>();
                                                });
         }},
        {"StartShift", "startShiftDialog",
         [](QWidget* window) { billing_reports::showStartStaffShiftDialog(window, today()); },
         [](QWidget* dialog) {
             typeText(dialog, "staffNameField", devanagariName());
             typeText(dialog, "openingCashField", "1234567.50");
         }},
        {"CloseShift", "closeShiftDialog",
         [](QWidget* window) {
             BillingStaffShift shift;
             shift.id = "shift-1";
             shift.staffName = longName();
             shift.openingCash = 1234567.5;
             billing_reports::showCloseStaffShiftDialog(window, shift, today(), kBigTotal);
         },
         [](QWidget* dialog) {
             typeText(dialog, "closingCashField", "5634000");
             typeText(dialog, "closeShiftNoteField", devanagariName());
         }},
        {"DayClose", "dayCloseDialog",
         [](QWidget* window) { billing_reports::showDayCloseDialog(window, bigDay(), nullptr); },
         [](QWidget* dialog) {
             typeText(dialog, "countedCashField", "9999999.99");
             typeText(dialog, "dayCloseNoteField", devanagariName());
         }},
        {"PurchaseReturn", "purchaseReturnDialog",
         [](QWidget* window) {
             // The two purchases hold the same lines and differ only by id, and their supplier id
             // matches the party's.
             billing_parties::showPurchaseReturnDialog(window, party("s1", longName(), "supplier"),
                                                       {bigPurchase("purchase-1"), bigPurchase("purchase-2")}, {},
                                                       today());
         },
         [](QWidget* dialog) {
             click(dialog, "purchaseReturnAllButton");
             typeText(dialog, "purchaseReturnNoteField", devanagariName());
         }},
        {"SupplierPayment", "supplierPaymentDialog",
         [](QWidget* window) {
             billing_parties::showSupplierPaymentDialog(window, party("s1", longName(), "supplier"), kBigTotal,
                                                        today());
         }},
        {"PartyEdit", "partyDialog",
         [](QWidget* window) {
             // The dialog gets a pointer, so the party is a named local that lives until the call
             // has returned.
             const BillingParty supplier = party("s1", longName(), "supplier");
             billing_parties::showPartyDialog(window, &supplier, "supplier");
         }},
        {"BorrowerPicker", "borrowerPickerDialog",
         [](QWidget* window) { billing_parties::showBorrowerPickerDialog(window, borrowers()); },
         [](QWidget* dialog) {
             if (auto* tile = dialog->findChild<QWidget*>("borrowerSearchTile"))
                 QTest::mouseClick(tile, Qt::LeftButton);
         }},
        {"PartyDetails", "partyDetailsDialog",
         [](QWidget* window) {
             // Bill, collection and exchange all carry the id b1 of the chosen borrower, so the
             // ledger holds records of one party only. A record added here needs the same id.
             billing_parties::PartyLedgerRecords records;
             records.party = borrowers()[0];
             records.creditBills = {bigBill("unpaid")};
             BillingCollection collection;
             collection.id = "collection-1";
             collection.borrowerId = "b1";
             collection.borrowerName = longName();
             collection.amount = 1234567.5;
             collection.note = devanagariName();
             records.collections = {collection};
             records.salesReturns = {bigExchange()};
             billing_parties::showPartyDetailsDialog(window, records, {});
         }},
        {"SalesReturn", "salesReturnDialog",
         [](QWidget* window) {
             // Kept in a local because the dialog takes the bill and its items as two arguments,
             // and both must come from the same bill.
             const BillingBill bill = bigBill("paid");
             billing_returns::showSalesReturnDialog(window, bill, bill.items, {});
         },
         [](QWidget* dialog) {
             // Several buttons may bear this name, so all of them are pressed. The list is
             // complete before the first click, so buttons made by a click are not visited.
             for (QAbstractButton* all : dialog->findChildren<QAbstractButton*>("salesReturnAllButton"))
                 all->click();
             typeText(dialog, "salesReturnNoteField", devanagariName());
         }},
        {"SalesExchange", "salesExchangeDialog",
         [](QWidget* window) { billing_returns::showSalesExchangeDialog(window, catalogue()); },
         [](QWidget* dialog) {
             // The highlighted product, then the next one, join the exchange bill.
             typeText(dialog, "salesExchangeQtyField", "999");
             click(dialog, "salesExchangeAddButton");
             QTest::keyClick(dialog->findChild<QLineEdit*>("salesExchangeSearchField"), Qt::Key_Down);
             click(dialog, "salesExchangeAddButton");
             typeText(dialog, "salesExchangeNoteField", devanagariName());
         }},
        {"RefundMode", "salesReturnRefundModeDialog",
         [](QWidget* window) { billing_returns::showSalesReturnRefundModeDialog(window, kBigTotal, true); }},
        {"ExchangeReceiveMode", "exchangeReceiveModeDialog",
         [](QWidget* window) { billing_returns::showExchangeReceiveModeDialog(window, kBigTotal); }},
        {"RefundSplit", "upiPaymentSplitDialog",
         [](QWidget* window) {
             // Opens the same dialog as the UpiSplit case, with the input of a refund instead of a
             // bill.
             billing_home::showUpiPaymentSplitDialog(window, billing_returns::refundSplitInput(kBigTotal));
         }},
        {"PaymentSwapChoice", "paymentSwapChoiceDialog",
         [](QWidget* window) { billing_bills::showPaymentSwapChoiceDialog(window, bigBill("paid")); }},
        {"PaymentSwapConfirm", "paymentSwapConfirmDialog",
         [](QWidget* window) {
             // Turns a paid bill into an unpaid one, which is then owed by a borrower; the
             // Devanagari name is used here because the bill already shows the Latin one.
             billing_bills::PaymentSwapTarget target;
             target.status = "unpaid";
             target.borrower = borrowers()[1];
             billing_bills::confirmPaymentSwap(window, bigBill("paid"), target);
         }},
        {"BillDetails", "billDetailsDialog",
         [](QWidget* window) {
             // The dialog lives on the stack and exec() blocks until it is closed, so it is gone
             // before the window that is its parent.
             billing_bills::BillDetailsDialog dialog(bigBill("unpaid"), devanagariName(), 4399776.25, window);
             dialog.exec();
         }},
        {"CollectionDetails", "collectionDetailsDialog",
         [](QWidget* window) {
             BillingCollection collection;
             collection.id = "collection-1234567890";
             collection.borrowerName = longName();
             collection.amount = kBigTotal;
             collection.paymentMode = "upi";
             collection.note = devanagariName();
             billing_bills::CollectionDetailsDialog dialog(collection, window);
             dialog.exec();
         }},
        {"SalesReturnDetails", "salesReturnDetailsDialog",
         [](QWidget* window) {
             billing_bills::SalesReturnDetailsDialog dialog(bigExchange(), window);
             dialog.exec();
         }},
        {"PurchaseReturnDetails", "purchaseReturnDetailsDialog",
         [](QWidget* window) {
             billing_logs::PurchaseReturnDetailsDialog dialog(bigPurchaseReturn(), window);
             dialog.exec();
         }},
        {"GtcTransferDetails", "gtcTransferDetailsDialog",
         [](QWidget* window) {
             const BillingGtcTransfer transfer = BillingGtcTransfer::fromJson(
                 {{"id", "gtc-1234567890"},
                  {"date", today().toIsoString()},
                  {"items",
                   {{{"productId", "p1"}, {"productName", longName()}, {"quantity", 1234567}},
                    {{"productId", "p2"}, {"productName", devanagariName()}, {"quantity", 7654321}}}}});
             GtcTransferDetailsDialog dialog(transfer, window);
             dialog.exec();
         }},
        {"LooseSourcePicker", "looseSourcePickerDialog",
         [](QWidget* window) {
             // Its id is none of p1 to p3, so the loose product does not appear in the list of
             // packs it picks from.
             BillingProduct loose = product("loose", longName(), devanagariName());
             pickLooseSourcePack(window, loose, catalogue());
         }},
        {"DefaultSourcePicker", "defaultSourcePickerDialog",
         [](QWidget* window) { showDefaultSourcePicker(window, catalogue(), "p1"); }},
        {"QuickBarcodeAssign", "quickBarcodeAssignDialog",
         [](QWidget* window) {
             // Nothing is saved: a default-constructed QFuture counts as cancelled and finished,
             // so there is no work to wait for.
             showQuickBarcodeAssignDialog(window, catalogue(), catalogue(), [](const BillingProduct&) {
                 return QFuture<void>();
             });
         }},
        {"ScannerMachineSetup", "scannerMachineSetupDialog",
         [](QWidget* window) { showScannerMachineSetupDialog(window); }},
        {"BillingDatePicker", "billingDatePickerDialog",
         [](QWidget* window) { showBillingDatePicker(window, today()); }},
        {"PrinterPicker", "printerPickerDialog",
         [](QWidget* window) {
             // The printer names come from the recording service, not from the machine the test
             // runs on. The saved choice is the first name of that list, so the chosen printer is
             // also the one with the longest text. The service is a local that outlives the dialog
             // using it.
             auto printers = std::make_shared<RecordingPrintService>();
             printers->printers = {longQueueName(), "Office Laser", "POS-58"};
             EXPECT_TRUE(WindowsPrintService::saveSelectedPrinterName(longQueueName()));
             PrinterService service(printers);
             showWindowsPrinterPickerDialog(service, window);
         }},
        {"ConfirmImport", "confirmDialog",
         [](QWidget* window) {
             confirmYesNo(window, QStringLiteral("Import Products"),
                          QStringLiteral("This will replace all 12345 current billing products, including prices, "
                                         "categories, units, counter stock, godown stock, minimum stock alerts, "
                                         "pack/loose settings, KOT/token settings and source product links.\n\n"
                                         "Continue?"),
                          QStringLiteral("Import"), QStringLiteral("Cancel"));
         }},
    };
    return cases;
}

// The screen standing for a shop screen: the offscreen platform's own, or,
// under a display server (screenshots under Xvfb), the primary screen when it
// has that width; none otherwise.
QScreen* screenFor(const ShopScreen& size)
{
    if (QScreen* screen = shopScreen(size))
        return screen;
    // On the offscreen platform a missing shop screen means none, whatever the primary screen's
    // width. Elsewhere only the width has to agree, not the height. The null check stands before
    // the geometry is read.
    QScreen* primary = QGuiApplication::primaryScreen();
    if (QGuiApplication::platformName() == QLatin1String("offscreen") || !primary
        || primary->availableGeometry().width() != size.width)
        return nullptr;
    return primary;
}

ShopWindow::ShopWindow(QScreen* screen)
{
    setObjectName("shopWindow");
    // setGeometry places a window's inside, without its frame. Moving the top edge down by the
    // title bar's height and keeping the bottom makes the window that much lower, so that bar and
    // window together fit the available area.
    const QRect room = screen->availableGeometry().adjusted(0, kTitleBarHeight, 0, 0);
    setGeometry(room);
    setAutoFillBackground(true);
}

// Runs one case from start to end. `drive` may close the dialog itself or leave it open. The
// callback refers to locals of this call, so it belongs to this call alone.
void withShopDialog(const DialogCase& dialogCase, const std::function<void(QDialog&)>& drive)
{
    // All cases use the same entry of kShopScreens; where no screen stands for it, the primary one
    // is used, so the dialog is tried at that screen's size instead.
    QScreen* screen = screenFor(kShopScreens[2]);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    ShopWindow window(screen);
    window.show();
    // If the window does not show in time, the function ends here and the dialog is not opened.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kHangLimitMs));
    bool shown = false;
    // What a button asks next, now or once its work is done, is answered
    // as a cancel.
    std::unique_ptr<NewWindowCloser> closer;
    // Registered before open, because a case that calls exec() returns only once its dialog is
    // closed; a callback set after it would come too late.
    whenShown(QString::fromLatin1(dialogCase.objectName), [&](QWidget* widget) {
        shown = true;
        // Made once the case's own dialog is up, and before fill and drive press anything that
        // could open another window.
        closer = std::make_unique<NewWindowCloser>();
        // The cast is unchecked, so a case's objectName has to belong to a QDialog.
        auto* dialog = static_cast<QDialog*>(widget);
        // Keys reach the active window, as at the counter.
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog, kHangLimitMs));
        if (dialogCase.fill)
            dialogCase.fill(dialog);
        // Lets the layout and paint work queued by the filling run first, so that drive meets the
        // dialog in its settled state.
        QCoreApplication::processEvents();
        drive(*dialog);
        // Drive may have closed the dialog already. Otherwise reject() ends it as a cancel, and
        // without that an exec() under open would not return.
        if (dialog->isVisible())
            dialog->reject();
    });
    dialogCase.open(&window);
    // The closer is held outside the callback and kept for 20 ms more, with events running, so a
    // window that opens only after the dialog has closed is still answered.
    QTest::qWait(20);
    closer.reset();
    // Without this check a case whose dialog never appeared under its object name would pass
    // although drive had not run.
    EXPECT_TRUE(shown);
}

} // namespace pelmar_test
