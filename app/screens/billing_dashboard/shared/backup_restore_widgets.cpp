/*
 * Provides the user's side of restoring a backup: picking a file, and comparing its record counts
 * with the current data before agreeing to the restore. chooseBackupFile() returns only a path,
 * and showBackupRestorePreview() needs a preview already read from the file, so the caller does
 * the reading between the two calls and the restore after a true answer. Both sets of counts are
 * drawn by BackupSummaryPanel, whose colours come from backupSummaryPanelStyle() applied to an
 * enclosing widget. Nothing here changes the store's data.
 */
#include "screens/billing_dashboard/shared/backup_restore_widgets.h"

#include "screens/billing_dashboard/shared/dashboard_icons.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/slot_operation_dialogs.h"
#include "models/billing_formatters.h"
#include "services/billing_store/billing_backup_service.h"
#include "utils/atomic_file.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

using namespace billing_dashboard_screen;

namespace {

// A fixed colour, not taken from the theme, shared by the warning and the restore button so the
// two read as belonging together.
const QColor kDangerRed(0xD8, 0x45, 0x2F);
// Builds one count with its caption below. All tiles share the same object names, because the
// style sheet selects them by name; a lookup by name therefore finds several.
QWidget* metricTile(const QString& label, std::int64_t count, QWidget* parent)
{
    auto* tile = new QFrame(parent);
    tile->setObjectName("backupMetric");
    // The equal width keeps tiles aligned in columns when they wrap to further rows, whatever the
    // length of the number.
    tile->setFixedWidth(104);
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(2);
    auto* value = new QLabel(QString::number(count), tile);
    value->setObjectName("backupMetricValue");
    auto* caption = new QLabel(label, tile);
    caption->setObjectName("backupMetricLabel");
    column->addWidget(value);
    column->addWidget(caption);
    return tile;
}

// Joins source, version and, when known, the creation time. A source "Shop" with version 3 gives
// "Shop | v3" when the file carries no time, with no trailing separator.
QString sourceLine(const BillingBackupPreview& preview)
{
    QString line = QString::fromStdString(preview.source) + QStringLiteral(" | v") + QString::number(preview.version);
    if (preview.generatedAt)
        line += QStringLiteral(" | ") + QString::fromStdString(billing_formatters::formatDateTime(*preview.generatedAt));
    return line;
}

} // namespace

// Shows a snapshot: the counts are turned into text here and do not follow later changes to the
// summary. The panel sets no style of its own, so its holder must apply backupSummaryPanelStyle().
BackupSummaryPanel::BackupSummaryPanel(const QString& title, const BillingBackupSummary& summary, QWidget* parent)
    : QFrame(parent)
{
    setObjectName("backupSummaryPanel");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    auto* heading = new QLabel(title, this);
    heading->setObjectName("backupSummaryTitle");
    column->addWidget(heading);
    // As many tiles to a row as the width holds.
    auto* tiles = new detail::ChipFlowLayout(nullptr, 8);
    // The order here is the order on screen. Returns adds both kinds into one tile, so 3 sales
    // returns and 2 purchase returns show as 5; the other tiles show one field each.
    const std::pair<QString, std::int64_t> metrics[] = {
        {QStringLiteral("Products"), summary.products},
        {QStringLiteral("Parties"), summary.parties},
        {QStringLiteral("Bills"), summary.bills},
        {QStringLiteral("Drafts"), summary.activeDrafts},
        {QStringLiteral("Purchases"), summary.purchases},
        {QStringLiteral("Returns"), summary.salesReturns + summary.purchaseReturns},
        {QStringLiteral("Collections"), summary.collections},
        {QStringLiteral("Expenses"), summary.expenses},
        {QStringLiteral("Shifts"), summary.staffShifts},
        {QStringLiteral("Logs"), summary.auditLogs},
    };
    for (const auto& [label, count] : metrics)
        tiles->addWidget(metricTile(label, count, this));
    // The tile layout was made without a parent, and this call hands it to the panel's column,
    // which then owns it.
    column->addLayout(tiles);
    auto* next = new QLabel(QStringLiteral("Next bill #%1").arg(summary.nextBillNumber), this);
    next->setObjectName("backupSummaryNextBill");
    column->addWidget(next);
}

// Reads the colours on each call, so a holder must ask again and reapply the text after a theme
// change. The rules select by object name and must match the names set in metricTile() and the
// panel's constructor.
QString backupSummaryPanelStyle()
{
    const DashboardColors colors = dashboardColors();
    return QStringLiteral("QLabel#backupMetricLabel, QLabel#backupSummaryNextBill { color: %1; }"
                          "QFrame#backupSummaryPanel { background-color: %2; border: 1px solid %3; border-radius: 12px; }"
                          "QLabel#backupSummaryTitle { font-weight: bold; }"
                          "QFrame#backupMetric { background-color: %4; border: 1px solid %3; border-radius: 10px; }"
                          "QLabel#backupMetricValue { color: %5; font-size: 17px; font-weight: bold; }"
                          "QLabel#backupMetricLabel { font-size: 11px; }")
        .arg(cssColor(colors.mutedText), cssColor(colors.surfaceAlt), cssColor(colors.sectionBorder),
             cssColor(colors.surface), cssColor(colors.accentStrong));
}

// Blocks until the user answers. The panels and texts are built once from the two arguments, and
// the function only reports the choice.
bool showBackupRestorePreview(QWidget* parent, const BillingBackupSummary& current, const BillingBackupPreview& preview)
{
    QDialog dialog(parent);
    dialog.setObjectName("backupRestorePreviewDialog");
    dialog.setWindowTitle(QStringLiteral("Restore Backup?"));
    dialog.setModal(true);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* title = new QLabel(QStringLiteral("Restore Backup?"), content);
    title->setObjectName("restorePreviewTitle");
    column->addWidget(title);
    auto* warning = new QLabel(QStringLiteral("This will replace the current billing database. A safety backup of "
                                              "current data will be saved before restore."),
                               content);
    warning->setObjectName("restorePreviewWarning");
    warning->setWordWrap(true);
    column->addWidget(warning);
    auto* fileName = new QLabel(QString::fromStdString(preview.fileName), content);
    fileName->setObjectName("restorePreviewFileName");
    fileName->setWordWrap(true);
    // Leaves room for two lines of a wrapped name so a very long one cannot push the counts down.
    // With a line spacing of 16 the limit is 16 * 2 + 4 = 36 pixels, and further text is cut off.
    fileName->setMaximumHeight(fileName->fontMetrics().lineSpacing() * 2 + 4);
    column->addWidget(fileName);
    auto* source = new QLabel(sourceLine(preview), content);
    source->setObjectName("restorePreviewSource");
    column->addWidget(source);
    column->addWidget(new BackupSummaryPanel(QStringLiteral("Current Data"), current, content));
    column->addWidget(new BackupSummaryPanel(QStringLiteral("Backup Preview"), preview.summary, content));

    auto* scroll = new QScrollArea(&dialog);
    scroll->setObjectName("restorePreviewScroll");
    // The content has no parent until this call, which passes its ownership to the scroll area.
    scroll->setWidget(content);
    // Makes the content follow the viewport's width, which the wrapped texts and the flowing tiles
    // need in order to break their lines properly.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);

    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    cancel->setObjectName("restorePreviewCancelButton");
    auto* restore = new QPushButton(QStringLiteral("Restore Data"), &dialog);
    restore->setObjectName("restorePreviewRestoreButton");
    // White to match the button's text, since its red fill is the same in every theme.
    restore->setIcon(dashboardIconSet(DashboardIcon::History, Qt::white, 18));
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(restore, &QPushButton::clicked, &dialog, &QDialog::accept);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(cancel);
    actions->addWidget(restore);

    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(22, 20, 22, 18);
    layout->setSpacing(14);
    // Only the content scrolls. The buttons sit below the scroll area, so they stay in view
    // however long the comparison gets.
    layout->addWidget(scroll, 1);
    layout->addLayout(actions);

    const DashboardColors colors = dashboardColors();
    // Each of the two style texts fills its own placeholders before they are joined, so %1 can
    // mean a different colour in each. The general QLabel rule sets the basic text colour, and the
    // rules with an object name override it because they are more specific, including those for
    // the panels.
    dialog.setStyleSheet(
        QStringLiteral(
            "QDialog#backupRestorePreviewDialog { background-color: %1; }"
            "QScrollArea#restorePreviewScroll, QScrollArea#restorePreviewScroll > QWidget > QWidget { background: transparent; }"
            "QLabel { color: %2; background: transparent; }"
            "QLabel#restorePreviewTitle { font-size: 18px; font-weight: bold; }"
            "QLabel#restorePreviewWarning { color: %3; border: 1px solid %3; border-radius: 10px; padding: 10px; }"
            "QLabel#restorePreviewFileName { font-weight: bold; }"
            "QLabel#restorePreviewSource { color: %4; }"
            "QPushButton#restorePreviewCancelButton { background: transparent; color: %5; border: none; padding: 8px 16px; }"
            "QPushButton#restorePreviewRestoreButton { background-color: %3; color: white; border: none;"
            " border-radius: 10px; padding: 8px 18px; font-weight: bold; }")
            .arg(cssColor(colors.surface), cssColor(colors.text), cssColor(kDangerRed), cssColor(colors.mutedText),
                 cssColor(colors.accentStrong))
        + backupSummaryPanelStyle());
    dialog.resize(640, 620);
    return dialog.exec() == QDialog::Accepted;
}

// Returns the chosen path without opening the file or checking its content; the name filter looks
// at the ending only.
QString chooseBackupFile(QWidget* parent)
{
    QFileDialog dialog(parent, QStringLiteral("Select backup file"));
    dialog.setObjectName("restoreFileDialog");
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Backup files (*.json)"));
    // Opens where the automatic and restore-safety backups are kept, made
    // as the backups make it when none was written yet: a shop restoring on
    // a new PC looks there first, never in the program's own folder.
    const std::filesystem::path backups = BillingBackupService::backupsFolder();
    std::error_code unmade;
    // Without a known backups folder the dialog keeps Qt's own starting directory.
    if (!backups.empty()) {
        atomic_file::createPrivateDirectories(backups, unmade);
        // A folder that could not be made is no reason to stop: the error is not shown, and the
        // user can still browse to a file elsewhere.
        if (!unmade)
            dialog.setDirectory(QString::fromStdU16String(backups.u16string()));
    }
    // The list is checked as well as the answer because constFirst() must not be called on an
    // empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}
