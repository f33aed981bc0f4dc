// The dashboard while its first load is held, as a busy shop's large store
// holds it for seconds: what the cashier rings up meanwhile is refused with a
// word and kept in the entry, and the open bills are the stored ones once the
// store has opened.

#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "components/snack_bar.h"
#include "services/billing_store/billing_store_service.h"
#include "support/dashboard_fixture.h"
#include "support/dialog_driver.h"
#include "support/held_store_lock.h"
#include "support/keyboard_driver.h"
#include "support/tea_shop.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace held_store_load_test {

using billing_home::BillItem;
using pelmar_test::HeldStoreLock;
using pelmar_test::teaDraft;
using pelmar_test::teaShop;
namespace store_detail = billing_store_service::detail;

namespace {

const std::string kStillLoading = "Billing data is still loading. Try again in a moment.";

// The open bill of a slot as it would be stored, less its time stamp.
std::optional<BillingJson> openBill(const billing_home::BillDraftMap& drafts, int slot)
{
    const auto found = drafts.find(slot);
    if (found == drafts.end())
        return std::nullopt;
    BillingJson json = found->second.toStoredDraft().toJson();
    json.erase("updatedAt");
    return json;
}

std::optional<BillingJson> storedBill(const BillingRecordPtr<BillingDraft>& stored)
{
    if (!stored)
        return std::nullopt;
    return openBill(billing_dashboard_screen::detail::draftsFromStore(
                        BillingStoreSnapshot::empty().copyWith({.drafts = makeRecordList<BillingDraft>({stored})})),
                    int(stored->slotNumber));
}

std::vector<std::string> lineNames(const billing_home::BillDraftMap& drafts, int slot)
{
    std::vector<std::string> names;
    if (const auto found = drafts.find(slot); found != drafts.end())
        for (const BillItem& line : found->second.items)
            names.push_back(line.productName());
    return names;
}

class HeldStoreLoadTest : public pelmar_test::DashboardFixture
{
protected:
    void TearDown() override
    {
        // Released before the dashboard goes, which waits for its load.
        hold_.reset();
        DashboardFixture::TearDown();
    }

    // The shop of `stored` (none: no open bill), opened while its load is
    // held: the billing home of slot 1 in front, its load waiting.
    BillingDashboardScreen& openWhileTheLoadIsHeld(const BillingRecordPtr<BillingDraft>& stored)
    {
        seed(teaShop(stored ? std::vector{stored} : std::vector<BillingRecordPtr<BillingDraft>>{}));
        hold_.emplace();
        screen_ = std::make_unique<BillingDashboardScreen>();
        screen_->resize(1280, 800);
        screen_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(screen_.get(), pelmar_test::kHangLimitMs));
        EXPECT_TRUE(pelmar_test::waitUntil([] { return store_detail::storeLock().waiting() > 0; }))
            << "the load waits for the store";
        screen_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(screen_.get(), pelmar_test::kHangLimitMs));
        EXPECT_FALSE(screen_->isStoreReady());
        return *screen_;
    }

    void releaseTheLoad()
    {
        hold_->release();
        EXPECT_TRUE(pelmar_test::waitUntil([&] { return screen_->isStoreReady() && screen_->isStoreIdle(); }));
        pelmar_test::settle();
    }

    std::optional<HeldStoreLock> hold_;
};

} // namespace

// A manual item typed and entered while the store opens is refused with a
// word and stays in the entry; once the store has opened, slot 1 holds
// exactly its stored bill, and Enter adds the item to it.
TEST_F(HeldStoreLoadTest, AnItemEnteredWhileTheStoreOpensIsRefusedAndKeptInTheEntry)
{
    for (const BillingRecordPtr<BillingDraft>& stored : {teaDraft(1, 2), BillingRecordPtr<BillingDraft>()}) {
        SCOPED_TRACE(stored ? "a stored open bill on slot 1" : "no stored open bill");
        BillingDashboardScreen& screen = openWhileTheLoadIsHeld(stored);
        auto* product = screen.findChild<QLineEdit*>("productField");
        auto* rate = screen.findChild<QLineEdit*>("rateField");
        ASSERT_NE(product, nullptr);
        ASSERT_NE(rate, nullptr);
        product->setFocus();
        ASSERT_TRUE(pelmar_test::waitUntil([&] { return product->hasFocus(); }));

        // Scanner mode off; the item's name, Enter, Tab to the rate, its
        // rate and Enter.
        QTest::keyClick(product, Qt::Key_M, Qt::ControlModifier);
        QTest::keyClicks(product, "Loose tea");
        QTest::keyClick(product, Qt::Key_Return);
        ASSERT_TRUE(pelmar_test::tabTo(&screen, rate));
        QTest::keyClicks(rate, "20");
        QTest::keyClick(rate, Qt::Key_Return);
        pelmar_test::settle();

        EXPECT_EQ(currentSnackBarText(&screen).toStdString(), kStillLoading);
        EXPECT_EQ(product->text(), "Loose tea");
        EXPECT_EQ(rate->text(), "20");
        EXPECT_TRUE(lineNames(screen.drafts(), 1).empty()) << "a line shows that the store would drop";

        releaseTheLoad();
        EXPECT_EQ(openBill(screen.drafts(), 1), storedBill(stored)) << "slot 1 holds its stored bill";
        EXPECT_EQ(product->text(), "Loose tea");
        EXPECT_EQ(rate->text(), "20");

        rate->setFocus();
        QTest::keyClick(rate, Qt::Key_Return);
        ASSERT_TRUE(pelmar_test::waitUntil([&] { return screen.isStoreIdle(); }));
        const std::vector<std::string> expected =
            stored ? std::vector<std::string>{"Tea", "Loose tea"} : std::vector<std::string>{"Loose tea"};
        EXPECT_EQ(lineNames(screen.drafts(), 1), expected);
        EXPECT_TRUE(product->text().isEmpty());

        const BillingStoreSnapshot reloaded = reloadFromFile();
        ASSERT_EQ(reloaded.drafts->size(), 1u);
        EXPECT_EQ(lineNames(billing_dashboard_screen::detail::draftsFromStore(reloaded), 1), expected);
        hold_.reset();
        store_detail::resetForTesting();
    }
}

// The hint under the product field while the store opens: no product is
// known yet, so no hint calls one that exists missing, in scanner mode, with
// it off or on the transfer slot; once the store has opened the same text
// finds its product, and a code no product has is still called missing.
TEST_F(HeldStoreLoadTest, NoHintCallsAProductMissingWhileTheStoreOpens)
{
    struct Case
    {
        const char* name;
        int slot;
        bool scannerMode;
        QString typed;
        std::string opened;
        std::string unknown;
    };
    const std::vector<Case> cases = {
        {"scanner mode", 1, true, QString::fromLatin1(pelmar_test::kTeaCode), "Barcode matched: Tea",
         "No saved product found for this barcode."},
        {"scanner mode off", 1, false, QStringLiteral("Tea"), "Saved | C 100",
         "Manual item. It will bill correctly, but stock/token rules will not apply."},
        {"the transfer slot", 0, true, QStringLiteral("Tea"), "Stock product selected. Godown: 0",
         "Select a saved stock product to transfer."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BillingDashboardScreen& screen = openWhileTheLoadIsHeld(nullptr);
        screen.selectSlot(c.slot);
        pelmar_test::settle();
        auto* product = screen.findChild<QLineEdit*>("productField");
        auto* hint = screen.findChild<QLabel*>("productEntryStatusText");
        ASSERT_NE(product, nullptr);
        ASSERT_NE(hint, nullptr);
        const auto shownHint = [hint] { return hint->isVisible() ? hint->text().toStdString() : std::string(); };
        product->setFocus();
        if (!c.scannerMode)
            QTest::keyClick(product, Qt::Key_M, Qt::ControlModifier);
        QTest::keyClicks(product, c.typed);
        pelmar_test::settle();
        EXPECT_EQ(shownHint(), "") << "while the store opens";

        releaseTheLoad();
        EXPECT_EQ(shownHint(), c.opened);
        product->setText(QStringLiteral("Z9"));
        // What a text means shows once typing pauses.
        EXPECT_TRUE(pelmar_test::waitUntil([&] { return shownHint() == c.unknown; })) << shownHint();
        hold_.reset();
        store_detail::resetForTesting();
    }
}

// Every other action on an open bill says the same and takes nothing while
// the store opens; a discount typed meanwhile does not stay in its field.
TEST_F(HeldStoreLoadTest, EveryActionOnAnOpenBillWaitsForTheStore)
{
    struct Case
    {
        const char* name;
        int slot;
        std::function<void(BillingDashboardScreen&)> act;
    };
    const BillItem looseTea({.productName = "Loose tea", .quantity = 1, .rate = 20});
    const std::vector<Case> cases = {
        {"add a line", 1, [&](BillingDashboardScreen& s) { s.addItemToSelectedSlot(looseTea, "manual"); }},
        {"step a line", 1, [](BillingDashboardScreen& s) { s.changeSelectedSlotItemQuantity(0, 1); }},
        {"set a discount", 1, [](BillingDashboardScreen& s) { s.updateSelectedSlotDiscount("amount", 5); }},
        {"merge", 1, [](BillingDashboardScreen& s) { s.mergeSelectedSlot(); }},
        {"shift", 1, [](BillingDashboardScreen& s) { s.shiftSelectedSlot(); }},
        {"KOT", 1, [](BillingDashboardScreen& s) { s.printSelectedKot(); }},
        {"token", 1, [](BillingDashboardScreen& s) { s.printSelectedBillingToken(); }},
        {"estimate", 1, [](BillingDashboardScreen& s) { s.printSelectedEstimate(); }},
        {"paid", 1, [](BillingDashboardScreen& s) { s.saveSelectedBill("paid"); }},
        {"credit", 1, [](BillingDashboardScreen& s) { s.saveSelectedBill("unpaid"); }},
        {"save the transfer", 0, [](BillingDashboardScreen& s) { s.saveSelectedGtc(false); }},
        {"save and print the transfer", 0, [](BillingDashboardScreen& s) { s.saveSelectedGtc(true); }},
        {"print the transfer draft", 0, [](BillingDashboardScreen& s) { s.printSelectedGtcDraft(); }},
    };
    BillingDashboardScreen& screen = openWhileTheLoadIsHeld(teaDraft(1, 2));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each from the screen as the store's opening shows it.
        screen.drafts().clear();
        showSnackBar(&screen, QString());
        screen.selectSlot(c.slot);
        c.act(screen);
        pelmar_test::settle();
        EXPECT_EQ(currentSnackBarText(&screen).toStdString(), kStillLoading);
        EXPECT_TRUE(screen.drafts().empty());
        EXPECT_FALSE(pelmar_test::visibleTopLevel("waiterTipDialog"));
    }

    screen.selectSlot(1);
    auto* discount = screen.findChild<QLineEdit*>("discountField");
    ASSERT_NE(discount, nullptr);
    showSnackBar(&screen, QString());
    QTest::keyClicks(discount, "5");
    pelmar_test::settle();
    EXPECT_EQ(currentSnackBarText(&screen).toStdString(), kStillLoading);
    EXPECT_TRUE(discount->text().isEmpty());
    EXPECT_TRUE(screen.drafts().empty());

    releaseTheLoad();
    EXPECT_EQ(openBill(screen.drafts(), 1), storedBill(teaDraft(1, 2)));
}

} // namespace held_store_load_test
