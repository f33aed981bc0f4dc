// The controller's printer operations: the "Printer Settings" sheet, the
// printer choice and the guarded save of the stored printer settings.

#include "components/printer_picker_dialog.h"
#include "components/snack_bar.h"
#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "screens/billing_dashboard/shared/dashboard_bottom_sheet.h"
#include "screens/billing_dashboard/shared/dashboard_icons.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/settings/logic/printer_section_state.h"
#include "screens/billing_dashboard/settings/printer_section.h"
#include "services/shell/picture_assets.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

using namespace billing_dashboard_screen;

namespace {

// Builds the icon, title and close button for the sheet. The sheet is needed only as the target of
// the close button, which rejects it like a cancelled dialog.
QWidget* printerSheetHeader(DashboardBottomSheet* sheet)
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 0, 8, 0);
    row->setSpacing(12);
    const DashboardColors c = dashboardColors();
    auto* icon = new QLabel(header);
    icon->setFixedSize(36, 36);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(dashboardIconPixmap(DashboardIcon::Printer, c.accent, 22));
    icon->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 8px;").arg(cssColor(c.surfaceAlt)));
    auto* title = new QLabel(QStringLiteral("Printer Settings"), header);
    title->setObjectName("printerSettingsTitle");
    QFont bold = title->font();
    bold.setBold(true);
    // The title is scaled from the widget's own font, so a 10 point font gives a 12 point title.
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    title->setFont(bold);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(c.text)));
    auto* close = new QToolButton(header);
    close->setObjectName("printerSettingsCloseButton");
    close->setIcon(dashboardIconSet(DashboardIcon::Close, c.text, 20));
    close->setToolTip(QStringLiteral("Close"));
    QObject::connect(close, &QToolButton::clicked, sheet, &QDialog::reject);
    row->addWidget(icon);
    // The stretch of 1 gives the title all spare width and pushes the close button to the right
    // edge.
    row->addWidget(title, 1);
    row->addWidget(close);
    return header;
}

} // namespace

void BillingDashboardScreen::openPrinterSettingsSheet()
{
    auto* sheet = new DashboardBottomSheet(this, 0.92, DashboardBottomSheet::Sizing::FixedFraction);
    sheet->setObjectName("printerSettingsSheet");
    sheet->setHeader(printerSheetHeader(sheet));
    const QPointer<BillingDashboardScreen> self(this);
    // The save callback has to reach the section, but it is created before the section exists. It
    // captures this shared holder, which is filled right after construction. The QPointer inside
    // turns null if the section is deleted first.
    auto section = std::make_shared<QPointer<PrinterSection>>();
    // The section works on the settings it is given and asks for a save through its last callback.
    // That callback checks self again after savePrinterSettings(), since a permission prompt may
    // outlast the dashboard.
    auto* body = new PrinterSection(
        printerSettings_,
        [self] {
            if (self)
                self->selectBillingPrinter();
        },
        [self] { return self && self->requireStaffPermission("selectPrinter", QStringLiteral("select printer")); },
        [self, section](const printer_settings::PrinterSettingsChange& change) {
            // A refused or failed save leaves the controls as the user left
            // them, a picked logo still waiting; a stored one shows its
            // stored form.
            if (self && self->savePrinterSettings(change.settings, change.newLogo) && *section && self)
                (*section)->replaceSettings(self->printerSettings());
        });
    *section = body;
    sheet->setBody(body);
    sheet->openSheet();
}

void BillingDashboardScreen::selectBillingPrinter()
{
    const QPointer<BillingDashboardScreen> self(this);
    // The guard is tested after the permission call because that call may show a prompt, during
    // which the dashboard can go away.
    if (!requireStaffPermission("selectPrinter", QStringLiteral("select printer")) || !self)
        return;
    selectPrinter(printerService(), this);
    // Rebuilds whether or not another printer was picked, as the picker's result is not looked at
    // here.
    if (self)
        rebuild();
}

// Saves in a fixed order: permission, storing, then taking over the stored result. Returns true
// only when all of it worked; on every false the settings in memory are untouched.
bool BillingDashboardScreen::savePrinterSettings(const BillingPrinterSettings& requested,
                                                 const std::optional<std::filesystem::path>& newLogo)
{
    // The permission check can run an event loop, so self is tested before any further use of
    // members.
    const QPointer<BillingDashboardScreen> self(this);
    // A new logo is a protected change even when its copy keeps the stored
    // path (same extension): the picture on every receipt is replaced.
    if ((newLogo || printer_settings::printerSettingsChangeNeedsAdmin(printerSettings_, requested)) &&
        !requireStaffPermission("editPrinterDetails", QStringLiteral("change protected printer settings")))
        return false;
    if (!self)
        return false;
    // The new logo travels with the settings in one request, along with the application's support
    // folder and a check that a file decodes as a picture.
    const printer_settings::PrinterSettingsStoreResult result = printer_settings::storePrinterSettings(
        {requested, newLogo}, picture_assets::applicationSupportFolder(), picture_assets::decodesAsPicture);
    if (!result.stored) {
        qDebug() << "Printer settings save failed:" << QString::fromStdString(result.message);
        showSnackBar(this, QString::fromStdString(result.message));
        return false;
    }
    // Takes the settings from the result and not the requested ones, because storing may change
    // them, as with the path of a copied logo. The settings sheet reads them back from here after
    // a true result.
    printerSettings_ = result.settings;
    rebuild();
    showSnackBar(this, QStringLiteral("Printer settings saved"));
    return true;
}
