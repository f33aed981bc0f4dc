#pragma once

#include "services/billing_store/billing_store_snapshot.h"

#include "screens/billing_dashboard/shared/tappable_frame.h"

#include <QList>

#include <functional>
#include <string>

namespace billing_bills {

// What a saved bill's row buttons run; the page gives them.
struct SavedBillActions
{
    std::function<void()> swapPayment;
    std::function<void()> returnItems;
    std::function<void()> exchangeItems;
};

// A saved bill in the bills history: orange for a credit bill, green for any
// other; its amount with the tip, the due after returns on a credit bill,
// and the "Return items", "Exchange items" and "Swap payment type" buttons.
// A click elsewhere opens the bill details with the row's slot label and due.
//
// Object names: savedBillHistoryTile, savedBillTitle, historyTypePill,
// savedBillSubtitle, savedBillAmount, savedBillReturnButton,
// savedBillExchangeButton, savedBillSwapButton.
class SavedBillHistoryTile : public billing_parties::TappableFrame
{
    Q_OBJECT
public:
    SavedBillHistoryTile(BillingRecordPtr<BillingBill> bill, double due, std::string slotLabel,
                         SavedBillActions actions, QWidget* parent = nullptr);

    const BillingBill& bill() const { return *bill_; }
    double due() const { return due_; }
    // Opens the bill details (what a click does).
    void openDetails();
    // "Return items", "Exchange items" and "Swap payment type", in that
    // order: the keys reach them beside the row.
    const QList<QWidget*>& buttons() const { return buttons_; }

private:
    BillingRecordPtr<BillingBill> bill_;
    double due_;
    std::string slotLabel_;
    QList<QWidget*> buttons_;
};

} // namespace billing_bills
