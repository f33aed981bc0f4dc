// A sale puts its bill before the bills of the list it starts from, sharing
// their slots rather than copying them, and the dashboard index adds only the
// new bill. These tests hold both to the plain way: a random run of sales,
// edits, returns and deletes, some of them started from an older snapshot
// (as after a save that failed), must give at every step the same bill list
// as a plain vector changed the same way, leave every earlier list as it was,
// save and load back as that list, and give the index a rebuild gives. The
// catalogue a sale leaves, whose lists take turns in two runs of memory, is
// held to a plain vector the same way.

#include "screens/billing_dashboard/shared/logic/billing_dashboard_index.h"
#include "screens/billing_dashboard/shared/logic/checkout.h"
#include "services/billing_store/billing_record_span.h"
#include "services/billing_store/billing_store_service.h"
#include "support/billing_store_folder.h"
#include "support/same_amounts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <deque>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace checkout_store_equivalence_test {

using billing_dashboard::BillingAmountById;
using billing_dashboard::BillingDashboardIndex;

using pelmar_test::expectSameAmounts;

namespace {

using BillPtr = BillingRecordPtr<BillingBill>;

constexpr int kProducts = 30;

using ProductPtr = BillingRecordPtr<BillingProduct>;

template <class T>
std::vector<BillingRecordPtr<T>> plain(const BillingRecordList<T>& list)
{
    return std::vector<BillingRecordPtr<T>>(list->begin(), list->end());
}

// The counter stock of every product, in list order.
std::vector<double> stocksOf(const std::vector<ProductPtr>& products)
{
    std::vector<double> stocks;
    for (const ProductPtr& product : products)
        stocks.push_back(product->counterStock);
    return stocks;
}

BillingRecordList<BillingProduct> catalogue()
{
    std::vector<BillingRecordPtr<BillingProduct>> products;
    for (int i = 0; i < kProducts; ++i) {
        BillingProduct product;
        product.id = "p" + std::to_string(i);
        // Names differing in case only share a sold total.
        product.name = i % 10 == 3 ? "ITEM " + std::to_string(i - 1) : "Item " + std::to_string(i);
        product.counterStock = 500;
        product.counterMinimumStock = i % 4 == 0 ? 499 : 0;
        products.push_back(std::make_shared<const BillingProduct>(product));
    }
    return makeRecordList(std::move(products));
}


void expectSameIndex(const BillingDashboardIndex& actual, const BillingDashboardIndex& expected,
                     const std::string& what)
{
    EXPECT_EQ(actual.popularProducts(), expected.popularProducts()) << what;
    expectSameAmounts(actual.borrowerOutstandingByPartyId(), expected.borrowerOutstandingByPartyId(),
                      what + " borrowers");
    expectSameAmounts(actual.supplierPayableByPartyId(), expected.supplierPayableByPartyId(), what + " payables");
    EXPECT_EQ(std::set<std::string>(actual.logDateKeys().begin(), actual.logDateKeys().end()),
              std::set<std::string>(expected.logDateKeys().begin(), expected.logDateKeys().end()))
        << what;
}

class CheckoutRun
{
public:
    explicit CheckoutRun(unsigned seed) : random_(seed)
    {
        current_.products = catalogue();
        plainProducts_ = plain(current_.products);
        current_.nextBillNumber = 1;
        index_ = BillingDashboardIndex::fromStore(current_);
    }

    std::size_t pick(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random_); }

    // A sale of 1 to 6 lines with quantities whose sums depend on the order
    // they are added in; a third of them on credit.
    void sell(const BillingStoreSnapshot& from, std::vector<BillPtr> fromPlain,
              std::vector<ProductPtr> fromProducts)
    {
        const std::vector<double> quantities = {0.1, 0.25, 1.0 / 3, 0.7, 1, 2, 1.5};
        BillingBill bill;
        bill.id = "bill-" + std::to_string(++made_);
        bill.createdAt = clock_ = clock_.addMicroseconds(60'000'000);
        std::vector<billing_home::BillItem> lines;
        for (std::size_t l = 0, count = 1 + pick(6); l < count; ++l) {
            const int product = int(pick(kProducts));
            BillingBillItem item;
            item.productId = "p" + std::to_string(product);
            item.productName = pick(5) == 0 ? " item " + std::to_string(product) : "Item " + std::to_string(product);
            item.quantity = quantities[pick(quantities.size())];
            item.rate = 10;
            bill.items.push_back(item);
            lines.emplace_back(billing_home::BillItemFields{.productId = item.productId,
                                                            .productName = item.productName,
                                                            .quantity = 1 + int(pick(3)),
                                                            .rate = 10});
        }
        bill.total = 10.0 * double(bill.items.size()) + 0.01 * double(pick(100));
        std::optional<BillingParty> party;
        if (pick(3) == 0) {
            BillingParty borrower;
            borrower.id = "borrower-" + std::to_string(pick(5));
            borrower.name = "Borrower " + borrower.id;
            borrower.type = std::string(BillingPartyType::borrower);
            party = borrower;
            bill.status = "unpaid";
            bill.partyId = borrower.id;
            bill.cashPaid = 0.1 * double(pick(10));
        } else {
            bill.status = "paid";
            bill.cashPaid = bill.total;
            bill.paidAt = bill.createdAt;
        }
        const billing_home::CheckoutChange change =
            billing_home::checkoutSnapshot(from, bill, lines, party, makeRecordList<BillingDraft>());
        fromPlain.insert(fromPlain.begin(), change.bill);
        // Every catalogue product is sold by its id and carries stock.
        for (const billing_home::BillItem& line : lines) {
            for (ProductPtr& product : fromProducts) {
                if (product->id != line.productId())
                    continue;
                BillingProduct sold = *product;
                sold.counterStock -= line.quantity();
                product = std::make_shared<const BillingProduct>(sold);
            }
        }
        advance(change.snapshot, std::move(fromPlain), std::move(fromProducts));
    }

    // A bill changed in place (a payment swap, a status change).
    void edit()
    {
        if (plain_.empty())
            return sell(current_, plain_, plainProducts_);
        std::vector<BillPtr> bills = plain_;
        const std::size_t at = pick(bills.size());
        BillingBill changed = *bills[at];
        changed.status = changed.status == "paid" ? "unpaid" : "paid";
        changed.paidAt = changed.status == "paid" ? std::optional(changed.createdAt) : std::nullopt;
        changed.partyId = "borrower-" + std::to_string(pick(5));
        changed.cashPaid += 1;
        bills[at] = std::make_shared<const BillingBill>(changed);
        advance(current_.copyWith({.bills = makeRecordList(bills)}), bills, plainProducts_);
    }

    // A return of part of a bill, first in the returns list.
    void giveBack()
    {
        if (plain_.empty())
            return sell(current_, plain_, plainProducts_);
        const BillPtr& bill = plain_[pick(plain_.size())];
        BillingSalesReturn salesReturn;
        salesReturn.id = "return-" + std::to_string(++made_);
        salesReturn.date = clock_;
        salesReturn.originalBillId = bill->id;
        salesReturn.total = 0.5 * double(1 + pick(9));
        advance(current_.copyWith({.salesReturns = prependRecords<BillingSalesReturn>(
                                       {std::make_shared<const BillingSalesReturn>(salesReturn)},
                                       current_.salesReturns)}),
                plain_, plainProducts_);
    }

    void remove()
    {
        if (plain_.empty())
            return sell(current_, plain_, plainProducts_);
        std::vector<BillPtr> bills = plain_;
        bills.erase(bills.begin() + std::ptrdiff_t(pick(bills.size())));
        advance(current_.copyWith({.bills = makeRecordList(bills)}), bills, plainProducts_);
    }

    // A sale built on the snapshot before the last change, as when a save
    // failed and the dashboard kept the older snapshot: the list it starts
    // from has already lent its room to the newer one.
    void sellFromAnOlderSnapshot()
    {
        if (earlier_.empty())
            return sell(current_, plain_, plainProducts_);
        const Kept& older = earlier_[pick(earlier_.size())];
        current_ = older.snapshot;
        plain_ = older.plain;
        plainProducts_ = older.products;
        index_ = BillingDashboardIndex::fromStore(current_);
        sell(current_, plain_, plainProducts_);
    }

    void step()
    {
        switch (pick(10)) {
        case 0:
            return edit();
        case 1:
            return giveBack();
        case 2:
            return remove();
        case 3:
            return sellFromAnOlderSnapshot();
        default:
            return sell(current_, plain_, plainProducts_);
        }
    }

    void checkEarlierListsKept() const
    {
        for (const Kept& older : earlier_) {
            ASSERT_EQ(plain(older.snapshot.bills), older.plain) << "an earlier list changed";
            ASSERT_EQ(plain(older.snapshot.products), older.products) << "an earlier catalogue changed";
            ASSERT_EQ(stocksOf(plain(older.snapshot.products)), older.stocks) << "an earlier catalogue changed";
        }
    }

    const BillingStoreSnapshot& current() const { return current_; }
    const std::vector<BillPtr>& plainBills() const { return plain_; }

private:
    struct Kept
    {
        BillingStoreSnapshot snapshot;
        std::vector<BillPtr> plain;
        std::vector<ProductPtr> products;
        std::vector<double> stocks;
    };

    void advance(BillingStoreSnapshot next, std::vector<BillPtr> nextPlain, std::vector<ProductPtr> nextProducts)
    {
        ASSERT_EQ(plain(next.bills), nextPlain);
        ASSERT_EQ(stocksOf(plain(next.products)), stocksOf(nextProducts));
        ASSERT_EQ(billing_home::productsBelowCounterMinimum(next.products),
                  std::count_if(nextProducts.begin(), nextProducts.end(), [](const ProductPtr& p) {
                      return p->counterMinimumStock > 0 && p->counterStock < p->counterMinimumStock;
                  }));
        nextProducts = plain(next.products);
        // A span borrows the list as it is.
        const BillingRecordSpan<BillingBill> borrowed = *next.bills;
        ASSERT_TRUE(std::equal(borrowed.begin(), borrowed.end(), nextPlain.begin(), nextPlain.end()));

        const BillingDashboardIndex updated = index_.updatedFor(next);
        expectSameIndex(updated, BillingDashboardIndex::fromStore(next), "after " + std::to_string(made_));

        earlier_.push_back({current_, plain_, plainProducts_, stocksOf(plainProducts_)});
        if (earlier_.size() > 6)
            earlier_.pop_front();
        current_ = std::move(next);
        plain_ = std::move(nextPlain);
        plainProducts_ = std::move(nextProducts);
        index_ = updated;
    }

    std::mt19937 random_;
    int made_ = 0;
    BillingDateTime clock_ = BillingDateTime::local(2025, 4, 1, 9);
    BillingStoreSnapshot current_;
    std::vector<BillPtr> plain_;
    std::vector<ProductPtr> plainProducts_;
    BillingDashboardIndex index_ = BillingDashboardIndex::empty();
    std::deque<Kept> earlier_;
};

std::vector<std::string> jsonOf(const std::vector<BillPtr>& bills)
{
    std::vector<std::string> texts;
    for (const BillPtr& bill : bills)
        texts.push_back(bill->toJson().dump());
    return texts;
}

} // namespace

TEST(CheckoutStoreEquivalence, RandomSalesEditsReturnsAndDeletesGiveThePlainList)
{
    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        pelmar_test::BillingStoreFolder folder;
        CheckoutRun run(seed);
        for (int i = 0; i < 300; ++i) {
            run.step();
            if (::testing::Test::HasFatalFailure())
                FAIL() << "seed " << seed << " step " << i;
            if (i % 7 == 0)
                BillingStoreService::save(run.current());
        }
        run.checkEarlierListsKept();
        BillingStoreService::save(run.current());

        billing_store_service::detail::resetForTesting();
        const BillingStoreSnapshot loaded = BillingStoreService::load();
        const std::vector<std::string> stored = jsonOf(plain(loaded.bills));
        const std::vector<std::string> expected = jsonOf(run.plainBills());
        ASSERT_EQ(stored.size(), expected.size()) << "seed " << seed;
        for (std::size_t i = 0; i < stored.size(); ++i)
            ASSERT_EQ(stored[i], expected[i]) << "seed " << seed << " bill " << i;
        EXPECT_EQ(loaded.salesReturns->size(), run.current().salesReturns->size()) << "seed " << seed;
        EXPECT_EQ(loaded.nextBillNumber, run.current().nextBillNumber) << "seed " << seed;
        EXPECT_EQ(stocksOf(plain(loaded.products)), stocksOf(plain(run.current().products))) << "seed " << seed;
    }
}

TEST(CheckoutStoreEquivalence, ASaleSharesTheBillsOfTheListItStartsFrom)
{
    BillingStoreSnapshot start;
    start.products = catalogue();
    std::vector<BillPtr> bills;
    for (int i = 0; i < 1000; ++i) {
        BillingBill bill;
        bill.id = "old-" + std::to_string(i);
        bills.push_back(std::make_shared<const BillingBill>(bill));
    }
    start.bills = makeRecordList(bills, 64);

    BillingBill sold;
    sold.id = "new";
    const billing_home::CheckoutChange first =
        billing_home::checkoutSnapshot(start, sold, {}, std::nullopt, makeRecordList<BillingDraft>());
    ASSERT_EQ(first.snapshot.bills->size(), 1001u);
    // The old bills are where the old list has them: nothing was copied.
    EXPECT_EQ(first.snapshot.bills->data() + 1, start.bills->data());
    EXPECT_EQ(plain(start.bills), bills);

    // A second sale from the same old list cannot take the room the first
    // one took; it gets a list of its own, and neither changes.
    sold.id = "other";
    const billing_home::CheckoutChange second =
        billing_home::checkoutSnapshot(start, sold, {}, std::nullopt, makeRecordList<BillingDraft>());
    EXPECT_NE(second.snapshot.bills->data() + 1, start.bills->data());
    EXPECT_EQ((*first.snapshot.bills)[0]->id, "new");
    EXPECT_EQ((*second.snapshot.bills)[0]->id, "other");
    EXPECT_EQ(plain(start.bills), bills);
    EXPECT_TRUE(std::equal(first.snapshot.bills->begin() + 1, first.snapshot.bills->end(), bills.begin(),
                           bills.end()));
    EXPECT_TRUE(std::equal(second.snapshot.bills->begin() + 1, second.snapshot.bills->end(), bills.begin(),
                           bills.end()));

    // Past the room, a list is copied once with room of its own again.
    BillingRecordList<BillingBill> list = first.snapshot.bills;
    const BillPtr* const shared = list->data();
    std::size_t copies = 0;
    for (int i = 0; i < 200; ++i) {
        const BillingRecordList<BillingBill> next =
            prependRecords<BillingBill>({std::make_shared<const BillingBill>()}, list);
        copies += next->data() + 1 != list->data();
        list = next;
    }
    EXPECT_EQ(list->size(), 1201u);
    EXPECT_EQ(copies, 1u);
    EXPECT_NE(list->data() + 200, shared);
}

} // namespace checkout_store_equivalence_test
