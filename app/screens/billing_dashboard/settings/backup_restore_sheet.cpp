/*
 * Builds the backup sheet and connects it to work done elsewhere: the caller passes in the current
 * counts, a pending lookup of the latest auto backup, and callbacks for the actions. The auto
 * backup panel starts in its loading state and is updated once when the lookup finishes or fails.
 * Manual backup and sharing call their callbacks with the sheet open, while restore closes the
 * sheet and queues its callback to run afterwards. The caller reports running work through
 * setBusy, which locks the backup and restore buttons.
 */
#include "screens/billing_dashboard/settings/backup_restore_sheet.h"

#include "components/elided_label.h"
#include "screens/billing_dashboard/shared/dashboard_icons.h"
#include "screens/billing_dashboard/shared/backup_restore_widgets.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/view_kit.h"
#include "models/billing_formatters.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace billing_dashboard_screen {

// Loading is tested first, so a backup passed in during a lookup is not shown. The counts are
// filled into the second text alone, before it is joined to the date, so the date text is not
// searched for placeholders.
QString autoBackupStatusText(bool loading, const std::optional<BillingAutoBackupInfo>& info)
{
    if (loading)
        return QStringLiteral("Checking latest backup...");
    if (!info)
        return QStringLiteral("No auto backup yet");
    return QString::fromStdString(billing_formatters::formatDateTime(info->time))
           + QStringLiteral(" | %1 bills | %2 products").arg(info->summary.bills).arg(info->summary.products);
}

// --- Auto backup panel -----------------------------------------------------------

AutoBackupPanel::AutoBackupPanel(std::function<void()> onShare, QWidget* parent) : QFrame(parent)
{
    // The style rules in BackupRestoreSheet::applyColors find the panel, its title and its status
    // by these object names; renaming one here silently drops its styling.
    setObjectName("autoBackupPanel");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 10, 12);
    row->setSpacing(10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(QStringLiteral("Auto Daily Backup"), this);
    title->setObjectName("autoBackupTitle");
    texts->addWidget(title);
    status_ = new ElidedLabel(QString(), this, 2);
    status_->setObjectName("autoBackupStatus");
    texts->addWidget(status_);
    row->addLayout(texts, 1);
    share_ = new QToolButton(this);
    share_->setObjectName("shareAutoBackupButton");
    share_->setToolTip(QStringLiteral("Share latest auto backup"));
    share_->setIcon(dashboardIconSet(DashboardIcon::Backup, pcAccentStrongColor(), 22));
    share_->setIconSize(QSize(22, 22));
    share_->setAutoRaise(true);
    // The callback is moved into the handler, which then owns it. It may be empty, in which case a
    // click does nothing.
    connect(share_, &QToolButton::clicked, this, [onShare = std::move(onShare)] {
        if (onShare)
            onShare();
    });
    row->addWidget(share_, 0, Qt::AlignVCenter);
    // Starts as loading, so sharing is disabled until a finished lookup has supplied a backup.
    setState(true, std::nullopt);
}

void AutoBackupPanel::setState(bool loading, const std::optional<BillingAutoBackupInfo>& info)
{
    const QString text = autoBackupStatusText(loading, info);
    status_->setWholeText(text);
    // The new text may need a different size, so the layout is told to ask the label again before
    // it is repainted.
    status_->updateGeometry();
    status_->update();
    // Needs both conditions: a finished lookup that found nothing shows "No auto backup yet" and
    // leaves the button off.
    share_->setEnabled(!loading && info.has_value());
}

QString AutoBackupPanel::statusText() const
{
    return status_->text();
}

// --- Sheet ---------------------------------------------------------------------------

BackupRestoreSheet::BackupRestoreSheet(QWidget* context, const BillingBackupSummary& current,
                                       QFuture<std::optional<BillingAutoBackupInfo>> autoBackupLookup, Actions actions)
    : DashboardBottomSheet(context, kHeightFraction, Sizing::FixedFraction)
{
    setObjectName("backupRestoreSheet");

    // Created without a parent and handed over with setHeader once filled; the body below is built
    // the same way and handed to setBody.
    auto* header = new QWidget;
    header->setObjectName("backupSheetHeader");
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(20, 4, 12, 8);
    auto* icon = new QLabel(header);
    icon->setObjectName("backupSheetIcon");
    icon->setPixmap(dashboardIconPixmap(DashboardIcon::Backup, pcAccentStrongColor(), 24));
    auto* title = new QLabel(QStringLiteral("Backup And Restore"), header);
    title->setObjectName("backupSheetTitle");
    auto* close = new QToolButton(header);
    close->setObjectName("backupSheetCloseButton");
    close->setToolTip(QStringLiteral("Close"));
    close->setAutoRaise(true);
    close->setIcon(dashboardIconSet(DashboardIcon::Close, pcTextColor(), 20));
    close->setIconSize(QSize(20, 20));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    headerRow->addWidget(icon);
    headerRow->addWidget(title, 1);
    headerRow->addWidget(close);
    setHeader(header);

    auto* body = new QWidget;
    body->setObjectName("backupSheetBody");
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 4, 20, 20);
    column->setSpacing(12);
    column->addWidget(new BackupSummaryPanel(QStringLiteral("Current Billing Data"), current, body));

    // Takes a copy of the callback, because actions is still read further down for the other two
    // buttons.
    autoPanel_ = new AutoBackupPanel(actions.shareAutoBackup, body);
    column->addWidget(autoPanel_);

    auto* actionPanel = new QFrame(body);
    actionPanel->setObjectName("backupActionPanel");
    auto* actionColumn = new QVBoxLayout(actionPanel);
    actionColumn->setContentsMargins(0, 0, 0, 0);
    actionColumn->setSpacing(10);
    auto* buttons = new QHBoxLayout;
    auto* manual = new QPushButton(QStringLiteral("Manual Backup"), actionPanel);
    manual->setObjectName("manualBackupButton");
    manual->setIcon(dashboardIconSet(DashboardIcon::Backup, Qt::white, 18));
    // Push buttons in a dialog are auto-default unless told otherwise, so Enter could press one of
    // them. Both turn this off, so that a stray key starts neither a backup nor a restore.
    manual->setAutoDefault(false);
    auto* restore = new QPushButton(QStringLiteral("Restore"), actionPanel);
    restore->setObjectName("restoreBackupButton");
    restore->setIcon(dashboardIconSet(DashboardIcon::History, pcAccentStrongColor(), 18));
    restore->setAutoDefault(false);
    buttons->addWidget(manual, 1);
    buttons->addWidget(restore, 1);
    actionColumn->addLayout(buttons);
    // Kept as members because setBusy has to disable them later.
    manual_ = manual;
    restore_ = restore;
    busy_ = new QLabel(actionPanel);
    busy_->setObjectName("backupBusyStatus");
    busy_->setWordWrap(true);
    // A hidden widget takes no room in the layout, so the warning sits directly under the buttons
    // until setBusy shows a text.
    busy_->hide();
    actionColumn->addWidget(busy_);
    auto* warning = new InlineNoticeCard(DashboardIcon::Warning, QStringLiteral("Restore replaces current data"),
                                         QStringLiteral("Preview the backup carefully. Restoring replaces bills, stock, "
                                                        "parties, reports, active drafts and logs."),
                                         actionPanel);
    actionColumn->addWidget(warning);
    column->addWidget(actionPanel);
    column->addStretch(1);
    setBody(body);

    connect(manual, &QPushButton::clicked, this, [create = actions.createBackup] {
        if (create)
            create();
    });
    connect(restore, &QPushButton::clicked, this, [this, run = actions.restore] {
        // The restore opens its own dialogs: the sheet goes first.
        QPointer<QWidget> anchor = parentWidget();
        // The parent is read before closing and held in a QPointer, which turns null if that
        // widget is destroyed, so the next step can tell whether it is still there.
        reject();
        // Queued, so the callback runs from the event loop after this click handler has returned,
        // not inside the closing sheet's own signal. The call is tied to the parent widget, or to
        // the application object if there is none; if that target is destroyed first, the call is
        // dropped. Without a callback the button only closes the sheet.
        if (run)
            QMetaObject::invokeMethod(anchor ? static_cast<QObject*>(anchor.data()) : QCoreApplication::instance(), run, Qt::QueuedConnection);
    });

    // Passing the sheet as context makes the handlers run in its thread, so they may touch widgets
    // even if the lookup finished on another one, and keeps them from running once the sheet is
    // destroyed. A lookup that throws ends up looking the same as one that found no backup.
    autoBackupLookup.then(this, [this](std::optional<BillingAutoBackupInfo> info) { autoPanel_->setState(false, info); })
        .onFailed(this, [this] { autoPanel_->setState(false, std::nullopt); });
    // Called here, once the widgets exist, because a virtual call made from the base constructor
    // would not reach this class's override.
    applyColors();
}

// The text doubles as the switch: setBusy("Restoring...") shows it and disables both buttons, and
// an empty text hides the label and enables them again. Callers must pass the empty text on
// failure as well, or the buttons stay off. Sharing and closing are not affected.
void BackupRestoreSheet::setBusy(const QString& work)
{
    busy_->setText(work);
    busy_->setVisible(!work.isEmpty());
    manual_->setEnabled(work.isEmpty());
    restore_->setEnabled(work.isEmpty());
}

void BackupRestoreSheet::applyColors()
{
    // The base goes first because the rules below are appended to the style sheet the panel holds
    // after that call.
    DashboardBottomSheet::applyColors();
    const DashboardColors c = dashboardColors();
    // The fifth colour is used three times: as the fill of the manual button and as the text and
    // border of the restore button. The summary panel's rules are joined on after the colours are
    // filled in, so they are not searched for placeholders.
    panel()->setStyleSheet(
        panel()->styleSheet()
        + QStringLiteral("QLabel { color: %1; background: transparent; }"
                         "QLabel#backupSheetTitle { font-size: 18px; font-weight: bold; }"
                         "QFrame#autoBackupPanel { background-color: %2; border: 1px solid %3; border-radius: 12px; }"
                         "QLabel#autoBackupTitle { font-weight: bold; }"
                         "QLabel#autoBackupStatus { color: %4; }"
                         "QPushButton#manualBackupButton { background-color: %5; color: white; border: none;"
                         " border-radius: 10px; padding: 10px 16px; font-weight: bold; }"
                         "QPushButton#restoreBackupButton { background: transparent; color: %5; border: 1px solid %5;"
                         " border-radius: 10px; padding: 10px 16px; font-weight: bold; }")
              .arg(cssColor(c.text), cssColor(c.surfaceAlt), cssColor(c.sectionBorder), cssColor(c.mutedText),
                   cssColor(c.accentStrong))
        + backupSummaryPanelStyle());
}

} // namespace billing_dashboard_screen
