#pragma once

// Qt first: moc cannot read the standard <compare> header before Qt's own.
#include <QDialog>
#include <QFrame>
#include <QString>

#include "services/billing_store/billing_backup_service.h"

class QWidget;

// The record counts of a store or a backup: ten tiles (products, parties,
// bills, drafts, purchases, returns, collections, expenses, shifts, logs) and
// the next bill number.
class BackupSummaryPanel : public QFrame
{
    Q_OBJECT
public:
    BackupSummaryPanel(const QString& title, const BillingBackupSummary& summary, QWidget* parent = nullptr);
};

// The style of the summary panels and their tiles in the current colours,
// for the sheet or dialog that holds them.
QString backupSummaryPanelStyle();

// "Restore Backup?": what the chosen file holds beside what the store holds
// now. True only through "Restore Data"; Cancel, Escape or closing the window
// answer false. Object names: backupRestorePreviewDialog,
// restorePreviewCancelButton, restorePreviewRestoreButton.
bool showBackupRestorePreview(QWidget* parent, const BillingBackupSummary& current,
                              const BillingBackupPreview& preview);

// The open-file dialog for one backup file ("*.json" only), opened in the
// backups folder, which it makes when missing; an empty text when cancelled.
// Object name: restoreFileDialog.
QString chooseBackupFile(QWidget* parent);
