#pragma once

// Qt first: moc cannot read the standard <compare> header before Qt's own.
#include <QFuture>
#include <QString>

#include "screens/billing_dashboard/shared/logic/billing_dashboard_index.h"
#include "screens/billing_dashboard/shared/logic/slot_sections.h"
#include "screens/billing_dashboard/shared/logic/bill_draft.h"
#include "models/billing_date_time.h"
#include "services/billing_store/billing_store_snapshot.h"

#include <string>
#include <string_view>

namespace billing_dashboard_screen {
struct GuideInfo;
} // namespace billing_dashboard_screen

namespace billing_home {

// What the billing home reads of the dashboard's state and the operations it
// runs on the open bills: every change to a bill goes through these, so the
// page never holds the store or the drafts itself. The dashboard controller
// implements it and hands itself to the page.
class BillingHomeController
{
public:
    virtual ~BillingHomeController() = default;

    virtual const BillingStoreSnapshot& store() const = 0;
    virtual const billing_dashboard::BillingDashboardIndex& index() const = 0;
    virtual const BillDraftMap& drafts() const = 0;
    virtual const BillingDateTime& activeBillingDate() const = 0;
    virtual bool isBusinessDateClosed(const BillingDateTime& dateTime) const = 0;
    virtual int selectedSlot() const = 0;
    virtual int slotCount() const = 0;
    virtual const billing_dashboard_screen::SlotNames& slotNames() const = 0;
    virtual const billing_dashboard_screen::SlotSections& slotSections() const = 0;
    virtual std::string slotLabel(int slot) const = 0;
    virtual const std::string& businessPreset() const = 0;
    virtual bool verticalSlots() const = 0;
    virtual bool guideMode() const = 0;
    // A checkout is saving the slot's bill.
    virtual bool isSavingBill(int slot) const = 0;
    // Until the store's first load has ended, no open bill may change: says
    // so and answers true. Asked before anything the cashier entered is
    // taken, so that it stays where it was typed.
    virtual bool refuseWhileStoreOpens() = 0;
    // The store's first load has ended and the store can be used.
    virtual bool isStoreReady() const = 0;
    // The width of the dashboard's window area, which picks the page's layout.
    virtual int dashboardWidth() const = 0;

    virtual void showGuide(const billing_dashboard_screen::GuideInfo& info) = 0;
    virtual bool requireStaffPermission(std::string_view key, const QString& actionText,
                                        bool rememberForSession = false) = 0;

    virtual void selectSlot(int slot) = 0;
    virtual void renameSlot(int slot) = 0;
    virtual void mergeSelectedSlot() = 0;
    virtual void shiftSelectedSlot() = 0;
    virtual QFuture<void> addItemToSelectedSlot(const BillItem& item, std::string_view source) = 0;
    virtual QFuture<void> changeSelectedSlotItemQuantity(int index, int delta) = 0;
    virtual QFuture<void> updateSelectedSlotDiscount(std::string_view discountType, double discountValue) = 0;
    virtual QFuture<bool> saveSelectedBill(std::string_view status) = 0;
    virtual QFuture<void> openBorrowerCollectionFromHome() = 0;

protected:
    BillingHomeController() = default;
    BillingHomeController(const BillingHomeController&) = default;
    BillingHomeController& operator=(const BillingHomeController&) = default;
};

} // namespace billing_home
