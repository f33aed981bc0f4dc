/*
 * Drives the billing dashboard's checkout and borrower dialogs through their real widgets,
 * checking what they show, what they refuse and what they return. Most tests first hand whenShown
 * a handler for a dialog's object name, then call the show function, which gives its answer only
 * once the handler has closed the dialog. Handlers find widgets by object name, so those names are
 * part of what is tested. Values read inside a handler go to locals when they are compared after
 * the call. The screenshot test uses the same path but writes images in place of checks, and the
 * last test also builds a search tile directly.
 */
#include "components/overlay_message.h"
#include "screens/billing_dashboard/home/credit_bill_dialog.h"
#include "screens/billing_dashboard/shared/payment_dialogs.h"
#include "screens/billing_dashboard/parties/borrower_collection_dialogs.h"
#include "screens/billing_dashboard/shared/borrower_search_tile.h"
#include "support/dashboard_fixture.h"
#include "support/dialog_driver.h"
#include "support/wait_until.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace checkout_dialogs_test {

using namespace billing_home;
using pelmar_test::clickButton;
using pelmar_test::typeInto;
using pelmar_test::whenShown;

namespace {

// A label that is not found gives a "<missing ...>" text in place of a null dereference, so a
// renamed object name shows up as a readable mismatch in the comparison.
QString labelText(QWidget* dialog, const char* name)
{
    auto* label = dialog->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<missing %1>").arg(QString::fromLatin1(name));
}

// The cast is unchecked, so the widget must really be a QDialog. Rejecting ends the show call
// without an answer, which a handler needs when the dialog has refused its input and is still
// open.
void reject(QWidget* dialog)
{
    static_cast<QDialog*>(dialog)->reject();
}

// The type is fixed to "borrower"; an empty phone stands for a borrower without a mobile number.
BillingParty borrower(std::string id, std::string name, std::string phone)
{
    return BillingParty{std::move(id), std::move(name), std::move(phone), "borrower"};
}

// Searches the tiles anew on each call, because a search typed in between can change which tiles
// exist. It compares the stored name, not the label text, and clicks the first match, so names
// must differ within a test. A missing tile is recorded as a failure, but the handler runs on and
// can still close the dialog.
void tapTile(QWidget* dialog, const std::string& name)
{
    for (auto* tile : dialog->findChildren<billing_parties::BorrowerSearchTile*>())
        if (tile->borrower().name == name) {
            QTest::mouseClick(tile, Qt::LeftButton);
            return;
        }
    ADD_FAILURE() << "no tile " << name;
}

// Googletest makes a new fixture for each test, so each one has its own parent window, already
// shown before a dialog opens over it.
class CheckoutDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window_.resize(900, 700);
        window_.show();
    }
    QWidget window_;
};

} // namespace

// --- Payment received by? -------------------------------------------------------

TEST_F(CheckoutDialogsTest, TwentyChipThenCashPaysTwoSeventy)
{
    // Filled inside the handler, before the cash button closes the dialog, and compared once the
    // call has returned.
    QString payable;
    whenShown("paidPaymentModeDialog", [&](QWidget* dialog) {
        clickButton(dialog, "tipChip20");
        EXPECT_EQ(dialog->findChild<QLineEdit*>("customWaiterTipField")->text(), "20");
        payable = labelText(dialog, "tipSummaryPayableAmount");
        clickButton(dialog, "paidPaymentCashButton");
    });
    const auto choice = showPaidPaymentModeDialog(&window_, 250, 0);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->mode, "cash");
    EXPECT_DOUBLE_EQ(choice->waiterTip, 20);
    EXPECT_EQ(payable, "Rs 270.00");
    // The split reads cash, UPI, tip. The tip is part of the cash received, 250 + 20 = 270, and is
    // also named on its own.
    EXPECT_EQ(cashPayment(250, choice->waiterTip), (PaymentSplit{270, 0, 20}));
}

// A refused tip must leave the dialog usable: both payment buttons are tried on the same bad text,
// then an unreadable text is accepted as zero.
TEST_F(CheckoutDialogsTest, NegativeTipKeepsTheDialogOpen)
{
    whenShown("paidPaymentModeDialog", [&](QWidget* dialog) {
        typeInto(dialog, "customWaiterTipField", "-5");
        // End puts the cursor behind the text, so the 0 typed next makes -50, which is still
        // negative.
        QTest::keyClick(dialog->findChild<QLineEdit*>("customWaiterTipField"), Qt::Key_End);
        // The summary is fed by edits; a typed character makes one.
        QTest::keyClicks(dialog->findChild<QLineEdit*>("customWaiterTipField"), "0");
        // A negative tip counts as nothing in the summary, so the payable stays at the bare 250
        // instead of dropping below it.
        EXPECT_EQ(labelText(dialog, "tipSummaryWaiterTipAmount"), "Rs 0.00");
        EXPECT_EQ(labelText(dialog, "tipSummaryPayableAmount"), "Rs 250.00");
        for (const char* button : {"paidPaymentCashButton", "paidPaymentUpiButton"}) {
            clickButton(dialog, button);
            EXPECT_TRUE(dialog->isVisible()) << button;
            EXPECT_EQ(currentOverlayMessage(), "Tip amount cannot be negative.");
        }
        // Letters count as no tip.
        typeInto(dialog, "customWaiterTipField", "abc");
        clickButton(dialog, "paidPaymentUpiButton");
    });
    // The handler's last click is the UPI button with "abc" in the field, so the answer is mode
    // "upi" with a tip of 0.
    const auto choice = showPaidPaymentModeDialog(&window_, 250, 0);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->mode, "upi");
    EXPECT_DOUBLE_EQ(choice->waiterTip, 0);
}

TEST_F(CheckoutDialogsTest, EstimateTipCarriesOverAndCancelAnswersNothing)
{
    // The third argument of the show call prefills the field: 100 with a tip of 30 makes 130
    // payable.
    whenShown("paidPaymentModeDialog", [&](QWidget* dialog) {
        EXPECT_EQ(dialog->findChild<QLineEdit*>("customWaiterTipField")->text(), "30");
        EXPECT_EQ(labelText(dialog, "tipSummaryPayableAmount"), "Rs 130.00");
        clickButton(dialog, "paidPaymentCancelButton");
    });
    // Cancel gives an empty optional, which callers can tell apart from a chosen tip of 0.
    EXPECT_FALSE(showPaidPaymentModeDialog(&window_, 100, 30));

    whenShown("waiterTipDialog", [&](QWidget* dialog) {
        EXPECT_EQ(labelText(dialog, "waiterTipDialogTitle"), "Estimate tip");
        // The confirm with -1 changes nothing but keeps the dialog open; the chip then replaces
        // the refused text, so the second confirm returns 50.
        typeInto(dialog, "customWaiterTipField", "-1");
        clickButton(dialog, "waiterTipConfirmButton");
        EXPECT_TRUE(dialog->isVisible());
        clickButton(dialog, "tipChip50");
        clickButton(dialog, "waiterTipConfirmButton");
    });
    EXPECT_EQ(showWaiterTipDialog(&window_, 100, 0, QStringLiteral("Estimate tip"), QStringLiteral("Print Estimate")),
              std::optional<double>(50));
}

// --- UPI / Split --------------------------------------------------------------------

TEST_F(CheckoutDialogsTest, SplitDividesThePayable)
{
    // One typed cash amount, the split expected back (none when refused), and the UPI line as it
    // reads before Continue is clicked.
    struct Case
    {
        const char* cash;
        std::optional<PaymentSplit> split;
        const char* upiLine;
    };
    // The payable of 270 already holds the tip of 20, so cash and UPI add up to 270 and the tip is
    // only reported beside them: 100 in cash leaves 170. One hundredth too much shows 0 for UPI
    // and is refused; -1 counts as no cash in the line, so it shows 270, but is refused too.
    const Case cases[] = {
        {"0", PaymentSplit{0, 270, 20}, "UPI / Online paid Rs 270.00"},
        {"100", PaymentSplit{100, 170, 20}, "UPI / Online paid Rs 170.00"},
        {"270", PaymentSplit{270, 0, 20}, "UPI / Online paid Rs 0.00"},
        {"270.01", std::nullopt, "UPI / Online paid Rs 0.00"},
        {"-1", std::nullopt, "UPI / Online paid Rs 270.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cash);
        QString upiLine;
        // Capturing by reference works because the handler runs inside the show call further down,
        // while this round's case and upiLine still exist.
        whenShown("upiPaymentSplitDialog", [&](QWidget* dialog) {
            EXPECT_EQ(labelText(dialog, "upiSplitPayableLabel"), "Payable: Rs 270.00");
            typeInto(dialog, "upiSplitCashField", QString::fromLatin1(c.cash));
            upiLine = labelText(dialog, "upiSplitUpiLabel");
            clickButton(dialog, "upiSplitContinueButton");
            // An accepted split has closed the dialog by now. If it is still visible the amount
            // was refused, and Cancel is needed or the show call would not return. Both refusals,
            // too much and negative, carry the same message.
            if (dialog->isVisible()) {
                EXPECT_EQ(currentOverlayMessage(), "Cash amount cannot be more than the payable total.");
                clickButton(dialog, "upiSplitCancelButton");
            }
        });
        EXPECT_EQ(showUpiPaymentSplitDialog(&window_, paidBillSplitInput(270, 20)), c.split);
        EXPECT_EQ(upiLine, c.upiLine);
    }
}

// --- Credit bill borrower -------------------------------------------------------------

TEST_F(CheckoutDialogsTest, CreditDialogWithoutBorrowersTakesOnlyANewOne)
{
    // With an empty borrower list the search field is not built at all. The first save finds
    // neither a selection nor typed text and is refused; name and phone together are enough for
    // the second.
    whenShown("creditBillDialog", [&](QWidget* dialog) {
        EXPECT_EQ(dialog->findChild<QLineEdit*>("creditBillSearchField"), nullptr);
        EXPECT_EQ(labelText(dialog, "creditBillDueLabel"), "Remaining due: Rs 500.00");
        clickButton(dialog, "creditBillSaveButton");
        EXPECT_EQ(currentOverlayMessage(), "Select or add a borrower.");
        typeInto(dialog, "creditBillNameField", "Asha");
        typeInto(dialog, "creditBillPhoneField", "98450");
        clickButton(dialog, "creditBillSaveButton");
    });
    const auto selection = showCreditBillDialog(&window_, 500, {});
    ASSERT_TRUE(selection);
    EXPECT_EQ(selection->party.name, "Asha");
    // The paid now field was left alone, so the selection holds no split at all, not one made of
    // zeros.
    EXPECT_FALSE(selection->paymentSplit) << "nothing paid now";
}

// One dialog is taken through the borrower part first and the money part after it. Each refusal
// leaves it open, so every step starts from the state the step before has left.
TEST_F(CheckoutDialogsTest, CreditDialogSearchSelectionAndPaidNow)
{
    const std::vector<BillingParty> borrowers = {borrower("b1", "Asha", "9845012345"), borrower("b2", "Ravi", "")};
    whenShown("creditBillDialog", [&](QWidget* dialog) {
        // The cast reaches selectedBorrowerId, so the selection itself is checked and not just the
        // label that describes it.
        auto* dialogWidget = static_cast<CreditBillDialog*>(dialog);
        tapTile(dialog, "Ravi");
        EXPECT_EQ(dialogWidget->selectedBorrowerId(), std::optional<std::string>("b2"));
        EXPECT_EQ(labelText(dialog, "creditBillSelectedLabel"), "Selected: Ravi");
        // A search that hides the selected borrower clears the selection.
        typeInto(dialog, "creditBillSearchField", "zzzz");
        EXPECT_FALSE(dialogWidget->selectedBorrowerId());
        EXPECT_EQ(labelText(dialog, "creditBillNoBorrowerLabel"), "No borrower found. Add a new borrower below.");
        // These digits begin Asha's number, while Ravi has none, so her tile is back and can be
        // tapped.
        typeInto(dialog, "creditBillSearchField", "98450");
        tapTile(dialog, "Asha");
        EXPECT_TRUE(dialogWidget->selectedBorrowerId());
        // Tapping a new-borrower field drops the selection.
        QTest::mouseClick(dialog->findChild<QLineEdit*>("creditBillNameField"), Qt::LeftButton);
        EXPECT_FALSE(dialogWidget->selectedBorrowerId());
        typeInto(dialog, "creditBillNameField", "Asha");
        clickButton(dialog, "creditBillSaveButton");
        EXPECT_EQ(currentOverlayMessage(), "Enter borrower mobile number.");
        // With the typed name emptied and Asha tapped again the borrower part is complete, so the
        // refusals that follow come from the money fields.
        typeInto(dialog, "creditBillNameField", "");
        tapTile(dialog, "Asha");

        // Money paid now.
        typeInto(dialog, "creditBillPaidNowField", "-10");
        EXPECT_EQ(labelText(dialog, "creditBillReceivedLabel"), "Received now: Rs 0.00");
        EXPECT_EQ(labelText(dialog, "creditBillDueLabel"), "Remaining due: Rs 500.00");
        // isVisibleTo asks whether the row would show within the dialog. The cash, UPI or split
        // choice stays hidden until some money is paid now.
        EXPECT_FALSE(dialog->findChild<QWidget*>("creditBillModeRow")->isVisibleTo(dialog));
        clickButton(dialog, "creditBillSaveButton");
        EXPECT_EQ(currentOverlayMessage(), "Paid now amount cannot be negative.");
        // Amounts are rounded to two decimals, so 499.999 becomes 500.00, the whole bill, and no
        // credit would be left.
        typeInto(dialog, "creditBillPaidNowField", "499.999");
        clickButton(dialog, "creditBillSaveButton");
        EXPECT_EQ(currentOverlayMessage(), "Use Paid when the full bill amount is received.");
        typeInto(dialog, "creditBillPaidNowField", "200");
        EXPECT_TRUE(dialog->findChild<QWidget*>("creditBillModeRow")->isVisibleTo(dialog));
        clickButton(dialog, "creditBillModeSplit");
        // The split divides the 200 paid now, not the bill of 500. Cash of 250 is therefore
        // refused, while 50 leaves 200 - 50 = 150 for UPI and 500 - 200 = 300 due.
        typeInto(dialog, "creditBillSplitCashField", "250");
        clickButton(dialog, "creditBillSaveButton");
        EXPECT_EQ(currentOverlayMessage(), "Cash part cannot be more than paid now amount.");
        typeInto(dialog, "creditBillSplitCashField", "50");
        EXPECT_EQ(labelText(dialog, "creditBillSplitUpiLabel"), "UPI part: Rs 150.00");
        EXPECT_EQ(labelText(dialog, "creditBillDueLabel"), "Remaining due: Rs 300.00");
        clickButton(dialog, "creditBillSaveButton");
    });
    const auto selection = showCreditBillDialog(&window_, 500, borrowers);
    ASSERT_TRUE(selection);
    EXPECT_EQ(selection->party.id, "b1");
    EXPECT_EQ(selection->paymentSplit, (std::optional<PaymentSplit>(PaymentSplit{50, 150, 0})));
}

// --- Borrower collection ------------------------------------------------------------

TEST_F(CheckoutDialogsTest, CollectionDialogRefusalsAndPickerSearch)
{
    // Three dialogs in turn: a collection with nothing outstanding, one with 1250.50 outstanding,
    // and the picker that lists borrowers with pending credit.
    const BillingParty asha = borrower("b1", "Asha", "9845012345");
    const BillingDateTime date = BillingDateTime::local(2026, 12, 14, 10);
    whenShown("borrowerCollectionDialog", [&](QWidget* dialog) {
        EXPECT_EQ(labelText(dialog, "borrowerCollectionDialogTitle"), "Collect from Asha");
        EXPECT_EQ(dialog->findChild<QLineEdit*>("collectionAmountField")->text(), "");
        typeInto(dialog, "collectionAmountField", "10");
        clickButton(dialog, "collectionSaveButton");
        EXPECT_EQ(currentOverlayMessage(), "No outstanding amount to collect.");
        // The refused save has left the dialog open, so the handler must close it itself.
        reject(dialog);
    });
    EXPECT_FALSE(billing_parties::showBorrowerCollectionDialog(&window_, asha, 0, date));

    whenShown("borrowerCollectionDialog", [&](QWidget* dialog) {
        // The field starts with the whole outstanding amount in two decimals. That amount is the
        // upper limit: 1250.51 is refused and 1250.50 is taken.
        EXPECT_EQ(dialog->findChild<QLineEdit*>("collectionAmountField")->text(), "1250.50");
        typeInto(dialog, "collectionAmountField", "1250.51");
        clickButton(dialog, "collectionSaveButton");
        EXPECT_EQ(currentOverlayMessage(), "Amount cannot be more than outstanding Rs 1250.50.");
        EXPECT_TRUE(dialog->isVisible());
        typeInto(dialog, "collectionAmountField", "1250.50");
        typeInto(dialog, "collectionNoteField", " first ");
        clickButton(dialog, "collectionSaveButton");
    });
    const auto collection = billing_parties::showBorrowerCollectionDialog(&window_, asha, 1250.5, date);
    ASSERT_TRUE(collection);
    EXPECT_DOUBLE_EQ(collection->amount, 1250.5);
    EXPECT_EQ(collection->note, "first");
    // No mode button was clicked, so cash is the mode the dialog starts with; the note above has
    // lost its outer spaces.
    EXPECT_EQ(collection->paymentMode, "cash");

    const std::vector<billing_parties::BorrowerCollectionOption> options = {{borrower("b2", "Ravi", ""), 90},
                                                                            {asha, 40}};
    whenShown("borrowerCollectionPickerDialog", [&](QWidget* dialog) {
        typeInto(dialog, "collectionPickerSearchField", "zzzz");
        EXPECT_EQ(labelText(dialog, "collectionPickerEmptyLabel"), "No matching borrower with pending credit.");
        // These are the last digits of 9845012345, so the search matches inside a number and not
        // just at its start.
        typeInto(dialog, "collectionPickerSearchField", "12345");
        pelmar_test::settle();
        // findChildren also returns hidden labels and those still waiting for deletion, so the
        // count is taken after settle and not straight after typing.
        const auto names = dialog->findChildren<QLabel*>("collectionOptionName");
        int visible = 0;
        for (auto* name : names)
            if (name->text() == "Asha")
                ++visible;
        EXPECT_EQ(visible, 1);
        reject(dialog);
    });
    EXPECT_FALSE(billing_parties::showBorrowerCollectionPickerDialog(&window_, options));
}

// --- Screenshots -----------------------------------------------------------------

// Writes each checkout dialog as a PNG file for a look by eye, when
// PELMAR_CHECKOUT_SCREENSHOTS names a folder.
TEST_F(CheckoutDialogsTest, Screenshots)
{
    const QByteArray folder = qgetenv("PELMAR_CHECKOUT_SCREENSHOTS");
    // An unset and an empty variable are treated alike. GTEST_SKIP returns from the test, so no
    // dialog opens in a normal run.
    if (folder.isEmpty())
        GTEST_SKIP() << "set PELMAR_CHECKOUT_SCREENSHOTS to write screenshots";
    const QString dir = QString::fromUtf8(folder);
    // Builds a whenShown handler that fills the dialog if a fill was given, saves its picture and
    // rejects it. An empty fill, passed as {}, tests false and is left out. The copies in the
    // inner capture are needed because the handler runs after grab has returned. The folder must
    // exist, since saving a pixmap creates none.
    const auto grab = [&](const QString& name, std::function<void(QWidget*)> fill) {
        return [dir, name, fill](QWidget* dialog) {
            if (fill)
                fill(dialog);
            // Runs the event loop for 50 ms so that pending layout and painting are done before
            // the picture is taken.
            QTest::qWait(50);
            dialog->grab().save(dir + QStringLiteral("/") + name + QStringLiteral(".png"));
            reject(dialog);
        };
    };
    whenShown("paidPaymentModeDialog",
              grab(QStringLiteral("paid_payment"), [](QWidget* d) { clickButton(d, "tipChip20"); }));
    showPaidPaymentModeDialog(&window_, 250, 0);
    whenShown("upiPaymentSplitDialog",
              grab(QStringLiteral("upi_split"), [](QWidget* d) { typeInto(d, "upiSplitCashField", "100"); }));
    showUpiPaymentSplitDialog(&window_, paidBillSplitInput(270, 20));
    const std::vector<BillingParty> borrowers = {borrower("b1", "Asha", "9845012345"), borrower("b2", "Ravi", ""),
                                                 borrower("b3", "Meena", "9900011122")};
    whenShown("creditBillDialog", grab(QStringLiteral("credit_bill"), [](QWidget* d) {
                  tapTile(d, "Ravi");
                  typeInto(d, "creditBillPaidNowField", "200");
                  clickButton(d, "creditBillModeSplit");
                  typeInto(d, "creditBillSplitCashField", "50");
              }));
    showCreditBillDialog(&window_, 500, borrowers);
    whenShown("saveBillConfirmDialog", grab(QStringLiteral("confirm_credit"), {}));
    // Filled by hand, so the picture does not depend on the bill builder. The first line is the
    // bold one, and the amounts fit together: 30 received and 70 due make 100.
    SaveBillConfirmation confirmation;
    confirmation.title = "Save credit bill?";
    confirmation.confirmLabel = "Save Credit";
    confirmation.lines = {{"Bill #42 for Table 3", true}, {"Items: 2"}, {"Qty: 3"}, {"Total: Rs 100.00"},
                          {"Type: Part Paid UPI"}, {"UPI received: Rs 30.00"}, {"Due: Rs 70.00"}, {"Borrower: Asha"}};
    showSaveBillConfirmation(&window_, confirmation);
    // While another bill is saved the number is not promised: a long
    // Devanagari slot name and an eight-digit total.
    whenShown("saveBillConfirmDialog", grab(QStringLiteral("confirm_new_bill"), {}));
    // Three items of 4 make a quantity of 12. The false passed with the slot name below is what
    // replaces the bill number with "New bill for".
    BillingBill large;
    large.status = BillingBillStatus::paid;
    large.items.resize(3);
    for (BillingBillItem& item : large.items)
        item.quantity = 4;
    large.total = 12345678.5;
    large.cashPaid = 12345678.5;
    showSaveBillConfirmation(&window_,
                             saveBillConfirmation(large, "पिछला बगीचा मेज़ बारह (परिवार कक्ष)", false));
    whenShown("borrowerCollectionPickerDialog", grab(QStringLiteral("collection_picker"), {}));
    billing_parties::showBorrowerCollectionPickerDialog(&window_, {{borrowers[1], 1200}, {borrowers[0], 500}});
    whenShown("borrowerCollectionDialog", grab(QStringLiteral("collection"), {}));
    billing_parties::showBorrowerCollectionDialog(&window_, borrowers[0], 1250.5, BillingDateTime::now());
}

// A QLabel left on automatic format would take these names for rich text and swallow the tags, so
// the names must be set as plain text.
TEST_F(CheckoutDialogsTest, StoredNamesAreShownAsTyped)
{
    const BillingParty odd = borrower("b1", "<b>Asha</b> & Co", "<i>98</i>");
    billing_parties::BorrowerSearchTile tile(odd, false, {});
    for (auto* label : tile.findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
    whenShown("borrowerCollectionDialog", [&](QWidget* dialog) {
        auto* title = dialog->findChild<QLabel*>("borrowerCollectionDialogTitle");
        // text() returns the raw string in either format, so only the format check proves that the
        // tags are shown.
        EXPECT_EQ(title->textFormat(), Qt::PlainText);
        EXPECT_EQ(title->text(), "Collect from <b>Asha</b> & Co");
        reject(dialog);
    });
    billing_parties::showBorrowerCollectionDialog(&window_, odd, 10, BillingDateTime::now());
}

} // namespace checkout_dialogs_test
