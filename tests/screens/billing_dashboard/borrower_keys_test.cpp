// A borrower is chosen from the keyboard alone, so a keyboard cashier never
// types an existing borrower again as a new one: in the credit bill dialog
// (F10) and in the collection picker (F11), Down in the search field moves
// into the list, the arrows move its current row (ringed and kept in sight),
// and Enter chooses it as a click does.

#include "components/snack_bar.h"
#include "components/theme/app_theme.h"
#include "components/theme/focus_ring.h"
#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "screens/billing_dashboard/home/credit_bill_dialog.h"
#include "screens/billing_dashboard/shared/borrower_search_tile.h"
#include "support/dashboard_fixture.h"
#include "support/dialog_driver.h"
#include "support/wait_until.h"
#include "support/keyboard_driver.h"
#include "support/shop_texts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace borrower_keys_test {

using pelmar_test::kHangLimitMs;
using pelmar_test::settle;
using pelmar_test::waitUntil;
using pelmar_test::whenShown;

namespace {

const std::string kRavi = "ravi";

std::string longName()
{
    return pelmar_test::repeatedWords(QStringLiteral("Premium Basmati Rice Extra Long Grain Family Pack"), 200)
        .toStdString();
}

std::string devanagariName()
{
    return pelmar_test::repeatedWords(QStringLiteral("\u0926\u0941\u0915\u093E\u0928"), 200).toStdString();
}

BillingRecordPtr<BillingParty> borrower(const std::string& id, const std::string& name, const std::string& phone)
{
    return std::make_shared<const BillingParty>(BillingParty{id, name, phone, "borrower"});
}

// Borrowers as a shop keeps them: a pasted 200-letter name, a Devanagari
// name, a run of regulars, and Ravi Kumar last, below the list's fold.
std::vector<BillingRecordPtr<BillingParty>> shopBorrowers()
{
    std::vector<BillingRecordPtr<BillingParty>> parties = {borrower("long", longName(), "9000000001"),
                                                           borrower("devanagari", devanagariName(), "9000000002")};
    for (int i = 1; i <= 9; ++i)
        parties.push_back(borrower("regular-" + std::to_string(i), "Regular customer " + std::to_string(i),
                                   "90000001" + std::to_string(10 + i)));
    parties.push_back(borrower(kRavi, "Ravi Kumar", "9876543210"));
    parties.push_back(std::make_shared<const BillingParty>(BillingParty{"s1", "Sri Lakshmi Wholesale", "9123456780",
                                                                        "supplier"}));
    return parties;
}

BillingRecordPtr<BillingBill> creditBill(const std::string& partyId, const std::string& partyName, double due,
                                         int number)
{
    BillingBill bill;
    bill.id = "bill-" + std::to_string(number);
    bill.billNumber = number;
    bill.status = "unpaid";
    bill.subtotal = due;
    bill.total = due;
    bill.partyId = partyId;
    bill.partyName = partyName;
    return std::make_shared<const BillingBill>(bill);
}

void waitInFront(QWidget* dialog)
{
    dialog->activateWindow();
    ASSERT_TRUE(waitUntil(
        [dialog] { return QApplication::activeWindow() == dialog && dialog->isAncestorOf(QApplication::focusWidget()); }));
}

QWidget* focused()
{
    return QApplication::focusWidget();
}

// A key pressed where the focus is, as the cashier's keyboard sends it.
void press(int key)
{
    QWidget* at = focused();
    if (!at) {
        ADD_FAILURE() << "nothing has the focus";
        return;
    }
    QTest::keyClick(at, Qt::Key(key));
}

// Closes the dialog as a cancel once the step is over, when the keys left
// it open, so a failing step ends the test instead of holding it.
auto cancelWhenLeftOpen(QWidget* dialog)
{
    return qScopeGuard([dialog] {
        if (dialog->isVisible()) {
            ADD_FAILURE() << dialog->objectName().toStdString() << " was left open";
            static_cast<QDialog*>(dialog)->reject();
        }
    });
}

// The borrower whose row has the focus; empty when no borrower row has it.
std::string focusedBorrower()
{
    if (auto* tile = dynamic_cast<billing_parties::BorrowerSearchTile*>(focused()))
        return tile->borrower().name;
    if (QWidget* row = focused(); row && row->objectName() == QLatin1String("collectionOptionRow"))
        if (auto* name = row->findChild<QLabel*>("collectionOptionName"))
            return name->text().toStdString();
    return {};
}

// The focused row shows the ring and stands whole in the list's view.
void expectRingedAndInSight(QWidget* row, const char* scrollName)
{
    ASSERT_NE(row, nullptr);
    const QWidget* ring = app_main::shownFocusRing();
    ASSERT_NE(ring, nullptr) << "no ring";
    EXPECT_EQ(ring->parentWidget(), row->parentWidget());
    EXPECT_TRUE(ring->geometry().contains(row->geometry().adjusted(1, 1, -1, -1))) << "the ring is not round the row";
    auto* scroll = row->window()->findChild<QScrollArea*>(QString::fromLatin1(scrollName));
    ASSERT_NE(scroll, nullptr) << scrollName;
    const QRect inView(row->mapTo(scroll->viewport(), QPoint(0, 0)), row->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(inView)) << "the row is out of sight";
}

class BorrowerKeysTest : public pelmar_test::DashboardFixture
{
protected:
    void SetUp() override
    {
        DashboardFixture::SetUp();
        // The program's theme, with the ring the keyboard's focus shows.
        app_main::applyPelmarTheme(false);
    }

    void seedShop(std::vector<BillingRecordPtr<BillingBill>> bills)
    {
        BillingProduct pen;
        pen.id = "pen";
        pen.name = "Pen";
        pen.salePrice = 10;
        pen.counterStock = 500;
        billing_home::BillDraft draft(1);
        draft.items = {billing_home::BillItem({.productId = "pen", .productName = "Pen", .quantity = 25, .rate = 10})};
        BillingStoreSnapshot::Changes changes;
        changes.products = makeRecordList<BillingProduct>({std::make_shared<const BillingProduct>(pen)});
        changes.drafts = makeRecordList<BillingDraft>({std::make_shared<const BillingDraft>(draft.toStoredDraft())});
        changes.parties = makeRecordList<BillingParty>(shopBorrowers());
        changes.bills = makeRecordList<BillingBill>(std::move(bills));
        changes.nextBillNumber = 42;
        seed(BillingStoreSnapshot::empty().copyWith(changes));
    }

    // The billing home of slot 1 in front, the product field focused.
    QLineEdit* openHome(int width = 1366, int height = 768)
    {
        open(width, height);
        return productFieldInFront(1);
    }
};

} // namespace

TEST_F(BorrowerKeysTest, RaviKumarChosenByKeysInTheCreditDialogTakesTheBillAndNoNewBorrowerIsStored)
{
    seedShop({});
    QLineEdit* product = openHome();
    ASSERT_NE(product, nullptr);
    const std::size_t partiesBefore = screen_->store().parties->size();
    std::string chosenFromTheList;
    std::string selectedAfterTab;
    bool asked = false;

    whenShown("creditBillDialog", [&](QWidget* dialog) {
        const auto guard = cancelWhenLeftOpen(dialog);
        waitInFront(dialog);
        auto* search = dialog->findChild<QLineEdit*>("creditBillSearchField");
        ASSERT_NE(search, nullptr);
        ASSERT_EQ(focused(), search);

        // Down enters the list at its first row; End goes to its last, below
        // the fold of the 180-pixel list, which scrolls to show it.
        press(Qt::Key_Down);
        ASSERT_EQ(focusedBorrower(), longName());
        expectRingedAndInSight(focused(), "creditBillBorrowerScroll");
        press(Qt::Key_Down);
        EXPECT_EQ(focusedBorrower(), devanagariName());
        expectRingedAndInSight(focused(), "creditBillBorrowerScroll");
        press(Qt::Key_End);
        EXPECT_EQ(focusedBorrower(), "Ravi Kumar");
        expectRingedAndInSight(focused(), "creditBillBorrowerScroll");
        // Up from the first row goes back to the search.
        press(Qt::Key_Home);
        press(Qt::Key_Up);
        ASSERT_EQ(focused(), search);

        // "Ravi", Down, Enter.
        QTest::keyClicks(search, "Ravi");
        press(Qt::Key_Down);
        chosenFromTheList = focusedBorrower();
        ASSERT_EQ(chosenFromTheList, "Ravi Kumar");
        press(Qt::Key_Return);
        auto* credit = static_cast<billing_home::CreditBillDialog*>(dialog);
        EXPECT_EQ(credit->selectedBorrowerId(), std::optional<std::string>(kRavi));
        EXPECT_EQ(dialog->findChild<QLabel*>("creditBillSelectedLabel")->text(), "Selected: Ravi Kumar");
        // The chosen row keeps the keys, ringed.
        EXPECT_EQ(focusedBorrower(), "Ravi Kumar");
        expectRingedAndInSight(focused(), "creditBillBorrowerScroll");

        // Tab past the new-borrower fields to "Save Credit" keeps the choice.
        auto* save = dialog->findChild<QAbstractButton*>("creditBillSaveButton");
        ASSERT_TRUE(save && pelmar_test::tabTo(dialog, save));
        selectedAfterTab = credit->selectedBorrowerId().value_or("");
        QTest::keyClick(save, Qt::Key_Return);
        if (dialog->isVisible())
            return;
        whenShown("saveBillConfirmDialog", [&](QWidget* confirm) {
            const auto guard = cancelWhenLeftOpen(confirm);
            asked = true;
            waitInFront(confirm);
            press(Qt::Key_Return);
        });
    });
    QTest::keyClick(product, Qt::Key_F10);
    ASSERT_TRUE(waitUntil([&] { return !screen_->store().bills->empty(); }));
    waitIdle();

    EXPECT_EQ(chosenFromTheList, "Ravi Kumar");
    EXPECT_EQ(selectedAfterTab, kRavi);
    EXPECT_TRUE(asked);
    const BillingBill& bill = *(*screen_->store().bills)[0];
    EXPECT_EQ(bill.status, "unpaid");
    EXPECT_EQ(bill.partyId, kRavi);
    EXPECT_EQ(bill.partyName, "Ravi Kumar");
    EXPECT_DOUBLE_EQ(bill.total, 250);
    EXPECT_EQ(screen_->store().parties->size(), partiesBefore) << "a new borrower was stored";
    EXPECT_DOUBLE_EQ(screen_->borrowerOutstandingTotal(*borrower(kRavi, "Ravi Kumar", "9876543210")), 250);
}

TEST_F(BorrowerKeysTest, RaviKumarChosenByKeysInTheCollectionPickerPaysHisOutstanding)
{
    // Offered by what they owe: the long name, Ravi Kumar, the Devanagari name.
    seedShop({creditBill("long", longName(), 5000, 1), creditBill(kRavi, "Ravi Kumar", 1200, 2),
              creditBill("devanagari", devanagariName(), 300, 3)});
    QLineEdit* product = openHome();
    ASSERT_NE(product, nullptr);
    const std::size_t collectionsBefore = screen_->store().collections->size();
    std::vector<std::string> rows;
    QString title;
    QString amount;

    whenShown("borrowerCollectionPickerDialog", [&](QWidget* dialog) {
        const auto guard = cancelWhenLeftOpen(dialog);
        waitInFront(dialog);
        auto* search = dialog->findChild<QLineEdit*>("collectionPickerSearchField");
        ASSERT_NE(search, nullptr);
        ASSERT_EQ(focused(), search);
        press(Qt::Key_Down);
        rows.push_back(focusedBorrower());
        ASSERT_FALSE(rows.back().empty()) << "Down left no row with the focus";
        expectRingedAndInSight(focused(), "collectionPickerScroll");
        press(Qt::Key_Down);
        rows.push_back(focusedBorrower());
        expectRingedAndInSight(focused(), "collectionPickerScroll");
        press(Qt::Key_Return);
    });
    whenShown("borrowerCollectionDialog", [&](QWidget* dialog) {
        const auto guard = cancelWhenLeftOpen(dialog);
        waitInFront(dialog);
        if (auto* label = dialog->findChild<QLabel*>("borrowerCollectionDialogTitle"))
            title = label->text();
        if (auto* field = dialog->findChild<QLineEdit*>("collectionAmountField"))
            amount = field->text();
        // Enter in the amount field saves the collection; the form closes
        // once it is stored.
        press(Qt::Key_Return);
        EXPECT_TRUE(waitUntil([&] { return !dialog->isVisible(); }));
    });
    QTest::keyClick(product, Qt::Key_F11);
    ASSERT_TRUE(waitUntil([&] { return screen_->store().collections->size() == collectionsBefore + 1; }));
    waitIdle();

    EXPECT_EQ(rows, (std::vector<std::string>{longName(), "Ravi Kumar"}));
    EXPECT_EQ(title, "Collect from Ravi Kumar");
    EXPECT_EQ(amount, "1200.00");
    const BillingCollection& collection = *screen_->store().collections->front();
    EXPECT_EQ(collection.borrowerId, kRavi);
    EXPECT_EQ(collection.borrowerName, "Ravi Kumar");
    EXPECT_DOUBLE_EQ(collection.amount, 1200);
    EXPECT_EQ(currentSnackBarText(screen_.get()), "Collected Rs 1200.00 from Ravi Kumar.");
    EXPECT_DOUBLE_EQ(screen_->borrowerOutstandingTotal(*borrower(kRavi, "Ravi Kumar", "9876543210")), 0);
}

// Writes the credit bill dialog and the collection picker, the ring on a
// borrower row below a 200-letter name and on a Devanagari name, as PNG
// files for a look by eye, when PELMAR_BORROWER_KEYS_SCREENSHOTS names a
// folder.
TEST_F(BorrowerKeysTest, Screenshots)
{
    const QByteArray folder = qgetenv("PELMAR_BORROWER_KEYS_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "set PELMAR_BORROWER_KEYS_SCREENSHOTS to write screenshots";
    const QString dir = QString::fromUtf8(folder);
    const auto shoot = [&](QWidget* dialog, const QString& name, int downs, bool choose = false) {
        const auto guard = qScopeGuard([dialog] { static_cast<QDialog*>(dialog)->reject(); });
        waitInFront(dialog);
        for (int i = 0; i < downs; ++i)
            press(Qt::Key_Down);
        if (choose)
            press(Qt::Key_Space);
        settle();
        dialog->grab().save(dir + QStringLiteral("/") + name + QStringLiteral(".png"));
    };
    for (const auto& [width, height] : {std::pair{1024, 768}, std::pair{1366, 768}, std::pair{1920, 1080}}) {
        closeScreen();
        seedShop({creditBill("long", longName(), 5000, 1), creditBill("devanagari", devanagariName(), 1200, 2),
                  creditBill(kRavi, "Ravi Kumar", 300, 3)});
        QLineEdit* product = openHome(width, height);
        ASSERT_NE(product, nullptr);
        const QString size = QStringLiteral("%1x%2").arg(width).arg(height);
        bool done = false;
        whenShown("creditBillDialog", [&](QWidget* dialog) {
            shoot(dialog, QStringLiteral("credit_bill_devanagari_row_chosen_") + size, 2, true);
            done = true;
        });
        QTest::keyClick(product, Qt::Key_F10);
        ASSERT_TRUE(waitUntil([&] { return done; }));
        done = false;
        whenShown("creditBillDialog", [&](QWidget* dialog) {
            shoot(dialog, QStringLiteral("credit_bill_last_row_") + size, 12);
            done = true;
        });
        QTest::keyClick(product, Qt::Key_F10);
        ASSERT_TRUE(waitUntil([&] { return done; }));
        done = false;
        whenShown("borrowerCollectionPickerDialog", [&](QWidget* dialog) {
            shoot(dialog, QStringLiteral("collection_picker_long_row_") + size, 1);
            done = true;
        });
        QTest::keyClick(product, Qt::Key_F11);
        ASSERT_TRUE(waitUntil([&] { return done; }));
        done = false;
        whenShown("borrowerCollectionPickerDialog", [&](QWidget* dialog) {
            shoot(dialog, QStringLiteral("collection_picker_devanagari_row_") + size, 2);
            done = true;
        });
        QTest::keyClick(product, Qt::Key_F11);
        ASSERT_TRUE(waitUntil([&] { return done; }));
        waitIdle();
    }
}

} // namespace borrower_keys_test
