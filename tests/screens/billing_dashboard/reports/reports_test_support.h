#pragma once

// Shared by the reports page tests: bills of today, label lookups and a
// dashboard fixture opened on the reports page.

#include "components/snack_bar.h"
#include "screens/billing_dashboard/shared/logic/business_date.h"
#include "screens/billing_dashboard/reports/reports_section.h"
#include "support/dashboard_fixture.h"
#include "support/wait_until.h"

#include <QLabel>

namespace reports_test {

inline BillingDateTime todayAt(int hour)
{
    return billing_dashboard_screen::dateWithTimeOf(billing_dashboard_screen::dateOnly(BillingDateTime::now()),
                                                    BillingDateTime::local(2000, 1, 1, hour));
}

// A bill of pens at 10 each, paid `cash` on it.
inline BillingRecordPtr<BillingBill> bill(std::string id, std::string status, double total, double cash,
                                          const BillingDateTime& at)
{
    BillingBill b;
    b.id = std::move(id);
    b.status = std::move(status);
    b.total = total;
    b.subtotal = total;
    b.cashPaid = cash;
    b.createdAt = at;
    BillingBillItem line;
    line.productId = "pen";
    line.productName = "Pen";
    line.quantity = total / 10;
    line.rate = 10;
    b.items = {line};
    return std::make_shared<const BillingBill>(b);
}

inline QString labelText(QWidget* parent, const char* objectName)
{
    auto* label = parent->findChild<QLabel*>(QString::fromLatin1(objectName));
    return label ? label->text() : QString();
}

class ReportsFixture : public pelmar_test::DashboardFixture
{
protected:
    // The dashboard on the store given, showing the reports page.
    billing_reports::ReportsSection& openReports(const BillingStoreSnapshot& snapshot = BillingStoreSnapshot::empty())
    {
        seed(snapshot);
        open().selectBottomIndex(7);
        auto* section = screen_->findChild<billing_reports::ReportsSection*>();
        EXPECT_NE(section, nullptr);
        return *section;
    }

    billing_reports::ReportsSection& section() { return *screen_->findChild<billing_reports::ReportsSection*>(); }

    void waitForSnackBar(const QString& text)
    {
        EXPECT_TRUE(pelmar_test::waitUntil([&] { return currentSnackBarText(screen_.get()) == text; }))
            << currentSnackBarText(screen_.get()).toStdString();
    }
};

} // namespace reports_test
