// The bills page on its own, fed with record lists and recording callbacks
// in place of the dashboard.

#include "screens/billing_dashboard/bills/bills_section.h"
#include "screens/billing_dashboard/core/logic/business_date.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace billing_bills;

namespace {

BillingDateTime todayAt(int hour, int minute = 0)
{
    const BillingDateTime day = billing_dashboard_screen::dateOnly(BillingDateTime::now());
    return BillingDateTime::local(day.year(), day.month(), day.day(), hour, minute);
}

BillingRecordPtr<BillingBill> paidBill(std::int64_t number, BillingDateTime createdAt, double total, double tip = 0)
{
    BillingBill b;
    b.id = "bill-" + std::to_string(number);
    b.billNumber = number;
    b.slotNumber = 3;
    b.createdAt = createdAt;
    BillingBillItem item;
    item.productId = "tea";
    item.productName = "Tea";
    item.quantity = 1;
    item.rate = total;
    b.items = {item};
    b.subtotal = total;
    b.total = total;
    b.waiterTip = tip;
    b.status = "paid";
    b.cashPaid = total + tip;
    b.paidAt = createdAt;
    return std::make_shared<const BillingBill>(b);
}

BillsSectionInputs inputsWith(std::vector<BillingRecordPtr<BillingBill>> bills)
{
    BillsSectionInputs inputs;
    inputs.records.bills = makeRecordList<BillingBill>(std::move(bills));
    inputs.activeDate = billing_dashboard_screen::dateOnly(BillingDateTime::now());
    inputs.requireStaffPermission = [](std::string_view, const QString&) { return true; };
    return inputs;
}

TEST(BillsSection, ATallWindowShowsEveryRowWithoutScrolling)
{
    std::vector<BillingRecordPtr<BillingBill>> bills;
    for (int i = 0; i < 3 * BillsSection::kRowsPerBatch; ++i)
        bills.push_back(paidBill(i + 1, todayAt(8, 0).addMicroseconds(std::int64_t(i) * 60'000'000), 10));
    BillsSection section(inputsWith(bills));
    // Taller than every row together: there is nothing to scroll, so the
    // rows must not wait for a scroll to be built.
    section.resize(900, 40000);
    section.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return section.historyRows().size() == bills.size(); }))
        << section.historyRows().size();
}

} // namespace
