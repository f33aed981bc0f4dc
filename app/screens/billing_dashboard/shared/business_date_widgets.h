#pragma once

#include "models/billing_date_time.h"

#include <QAbstractButton>
#include <QString>

#include <functional>
#include <optional>

namespace billing_dashboard_screen {

class StaffPermissionGate;

// The date chip at the left of the desktop top bar: a calendar icon, the
// business date and, after it, either the clock time of the last rebuild or
// "Closed" in warning red with a crossed-out calendar when the day is
// closed. The time does not tick on its own: the dashboard sets it when it
// rebuilds. Clicking it is the dashboard's way into the date picker.
class BusinessDateChip : public QAbstractButton
{
    Q_OBJECT
public:
    explicit BusinessDateChip(QWidget* parent = nullptr);

    void setBusinessDate(const BillingDateTime& businessDate, bool closed,
                         const BillingDateTime& rebuiltAt = BillingDateTime::now());

    // "05 Mar 2026".
    QString dateText() const { return dateText_; }
    // "14:05", or "Closed".
    QString statusText() const { return statusText_; }
    bool isClosedDay() const { return closed_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString dateText_;
    QString statusText_;
    bool closed_ = false;
};

// The business-date picker titled "Select billing date". It offers 1 January
// of two years back up to `today` and opens on the business date moved into
// that span. The chosen day (local midnight), or none when cancelled.
std::optional<BillingDateTime> showBillingDatePicker(QWidget* parent, const BillingDateTime& businessDate,
                                                     const BillingDateTime& today = BillingDateTime::now());

// The same picker with the caller's title, for the date filters of other
// pages ("Select report filter from date", "Select expense date", ...).
std::optional<BillingDateTime> showBillingDateFilterPicker(QWidget* parent, const QString& title,
                                                           const BillingDateTime& initialDate,
                                                           const BillingDateTime& today = BillingDateTime::now());

// The user's change of the business date, from the date chip, the tools
// menu, the compact app bar or Ctrl+D: the permission "changeBillingDate",
// the refusal "Save all active bills before changing the billing date." while
// any slot holds a line, then the picker. A chosen day is handed to
// `saveActiveBillingDate`, which stores and applies it and answers whether
// it was stored, and announced as "Billing date set to <date>.". Returns that
// day; none when refused or cancelled, which changes nothing, or when the day
// could not be stored, which says "Billing date not saved. Please try
// again.".
std::optional<BillingDateTime> openBillingDatePicker(
    StaffPermissionGate& gate, const BillingDateTime& businessDate, bool hasActiveBills,
    const std::function<bool(const BillingDateTime& date)>& saveActiveBillingDate,
    const BillingDateTime& today = BillingDateTime::now());

} // namespace billing_dashboard_screen
