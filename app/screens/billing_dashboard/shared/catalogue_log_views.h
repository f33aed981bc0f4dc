#pragma once

#include "services/billing_store/billing_record_span.h"
#include "services/billing_store/billing_store_snapshot.h"

#include <QDialog>
#include <QFrame>
#include <QWidget>

#include <vector>

class KeyGroup;
class QLabel;

namespace billing_dashboard_screen {

// The full-page frame of a read-only log: an app bar with a back button and
// the title in the dashboard's page header colours, the range banner ("Date
// range: {label}") and a body at most 1280 wide. Back pops the page off its
// navigator. The entries that open something (tap targets) are one Tab stop,
// a list that Up and Down move through.
//
// Object names: logScreenTitle, logScreenBackButton, activeDateLogBanner,
// logScreenPanel, logScreenHeading.
class CatalogueLogScreen : public QWidget
{
    Q_OBJECT
public:
    const QString& title() const { return title_; }
    QString heading() const;
    // The entries that open something, as the keys move among them.
    KeyGroup* entryKeys() const { return entryKeys_; }

protected:
    CatalogueLogScreen(const QString& title, const QString& rangeLabel, const QString& heading, QWidget* parent);
    // The panel's list area; entries go in order, or the empty state.
    QWidget* panel() const { return panel_; }
    void addEntry(QWidget* entry);
    bool event(QEvent* event) override;

private:
    QString title_;
    QWidget* panel_;
    QLabel* heading_;
    KeyGroup* entryKeys_;
    QList<QWidget*> tapEntries_;
    // Entries join the list in one go once the screen is first shown: a long
    // log adds thousands.
    bool polished_ = false;
};

// "Product & Security Log ({count})": one ProductLogTile per entry in the
// order given, or "No change logs".
class ProductLogScreen : public CatalogueLogScreen
{
    Q_OBJECT
public:
    ProductLogScreen(BillingRecordSpan<BillingProductLog> entries, const QString& rangeLabel,
                     QWidget* parent = nullptr);
};

// One product log entry: the action's icon and colour with its title, the
// time, and the details when they are not blank.
// Object names: productLogTile, productLogTitle, productLogTime,
// productLogDetails.
class ProductLogTile : public QFrame
{
    Q_OBJECT
public:
    explicit ProductLogTile(const BillingProductLog& entry, QWidget* parent = nullptr);
    // The colour of the action, for tests and the icon.
    static QColor actionColor(const std::string& action);
};

// "GTC Log ({count})": the transfers of a range with their total quantity.
class GtcLogScreen : public CatalogueLogScreen
{
    Q_OBJECT
public:
    GtcLogScreen(BillingRecordSpan<BillingGtcTransfer> transfers, const QString& rangeLabel,
                 QWidget* parent = nullptr);
};

// One transfer of the GTC log with a row per line.
// Object names: gtcTransferTile, gtcTransferTitle, gtcTransferLine,
// gtcTransferProductRow.
class GtcTransferTile : public QFrame
{
    Q_OBJECT
public:
    explicit GtcTransferTile(const BillingGtcTransfer& transfer, QWidget* parent = nullptr);
};

// A transfer in the bills history: a lavender card (dark violet in the dark
// appearance) that opens the transfer's details when clicked, or on Enter or
// Space once the keys reached it.
// Object names: gtcHistoryBillTile, gtcHistoryLine, gtcHistoryItems.
class GtcHistoryBillTile : public QFrame
{
    Q_OBJECT
public:
    explicit GtcHistoryBillTile(BillingRecordPtr<BillingGtcTransfer> transfer, QWidget* parent = nullptr);

    // Opens the transfer's details (what a click does).
    void openDetails();

private:
    BillingRecordPtr<BillingGtcTransfer> transfer_;
};

// "GTC Transfer": the id, date and time, one row per line and the total.
// Object names: gtcTransferDetailsDialog, gtcDetailsTotal,
// gtcDetailsCloseButton.
class GtcTransferDetailsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit GtcTransferDetailsDialog(const BillingGtcTransfer& transfer, QWidget* parent = nullptr);
};

// The reports page's "GTC Movement" board: "{count} GTC transfers" and
// "Qty {total} moved in {range}" on a dark violet panel.
// Object names: reportGtcBoard, reportGtcCount, reportGtcQuantity.
class ReportGtcBoard : public QFrame
{
    Q_OBJECT
public:
    ReportGtcBoard(int count, double totalQuantity, const QString& rangeLabel, QWidget* parent = nullptr);
};

} // namespace billing_dashboard_screen
