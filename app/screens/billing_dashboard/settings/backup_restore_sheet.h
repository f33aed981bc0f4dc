#pragma once

// Qt first: moc cannot read the standard <compare> header before Qt's own.
#include <QFrame>
#include <QFuture>

#include "screens/billing_dashboard/shared/dashboard_bottom_sheet.h"
#include "services/billing_store/billing_backup_service.h"

#include <functional>
#include <optional>

class ElidedLabel;
class QLabel;
class QPushButton;
class QToolButton;

namespace billing_dashboard_screen {

// The status line of the latest daily auto-backup: "Checking latest
// backup..." while it is looked up, "No auto backup yet" without one, else
// "05 Mar 2025 14:07 | 120 bills | 45 products".
QString autoBackupStatusText(bool loading, const std::optional<BillingAutoBackupInfo>& info);

// "Auto Daily Backup": the status line and a share button that works only
// once a backup was found. Object names: autoBackupPanel, autoBackupStatus,
// shareAutoBackupButton.
class AutoBackupPanel : public QFrame
{
    Q_OBJECT
public:
    AutoBackupPanel(std::function<void()> onShare, QWidget* parent = nullptr);

    void setState(bool loading, const std::optional<BillingAutoBackupInfo>& info);
    QString statusText() const;
    QToolButton* shareButton() const { return share_; }

private:
    ElidedLabel* status_;
    QToolButton* share_;
};

// "Backup And Restore": the counts of the present data, the latest daily
// auto-backup and the two actions (a manual backup to share, a restore from
// a file) with the warning that a restore replaces the data. Creating and
// sharing leave the sheet open; Restore closes it first. Its counts are
// taken when it opens and do not change while it is open.
//
// Object names: backupRestoreSheet, backupSheetCloseButton,
// backupSummaryPanel (current data), autoBackupPanel, manualBackupButton,
// restoreBackupButton, inlineNoticeCard (the warning).
class BackupRestoreSheet : public DashboardBottomSheet
{
    Q_OBJECT
public:
    static constexpr double kHeightFraction = 0.86;

    struct Actions
    {
        std::function<void()> createBackup;
        std::function<void()> shareAutoBackup;
        // Runs after the sheet has closed.
        std::function<void()> restore;
    };

    // `autoBackupLookup` answers the latest auto-backup, or fails; either
    // way the panel stops loading once it is done.
    BackupRestoreSheet(QWidget* context, const BillingBackupSummary& current,
                       QFuture<std::optional<BillingAutoBackupInfo>> autoBackupLookup, Actions actions);

    AutoBackupPanel* autoBackupPanel() const { return autoPanel_; }

    // While a backup or a restore runs: what it is doing, under the two
    // actions, which are then disabled so that neither is started twice. An
    // empty text: nothing runs. Object name: backupBusyStatus.
    void setBusy(const QString& work);

protected:
    void applyColors() override;

private:
    AutoBackupPanel* autoPanel_;
    QPushButton* manual_ = nullptr;
    QPushButton* restore_ = nullptr;
    QLabel* busy_ = nullptr;
};

} // namespace billing_dashboard_screen
