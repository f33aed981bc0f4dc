// The printer and scanner tools of the printer settings sheet and its logo
// choice.

#include "screens/billing_dashboard/settings/printer_section.h"

#include "components/busy_button.h"
#include "components/line_icons.h"
#include "components/elided_combo_box.h"
#include "components/elided_label.h"
#include "components/overlay_message.h"
#include "components/wrapping_row_layout.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/view_kit.h"
#include "screens/billing_dashboard/settings/printer_section_controls.h"
#include "screens/billing_dashboard/settings/printer_settings_widgets.h"
#include "models/billing_date_time.h"
#include "services/preferences/preference_store.h"
#include "services/shell/long_work_pool.h"
#include "services/shell/picture_assets.h"
#include "services/windows_print_service/windows_print_service.h"
#include "utils/utf8_path.h"
#include "components/told_failure.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace billing_dashboard_screen {

using namespace printer_section_detail;

namespace {

// Runs on a worker thread, so it uses neither the sheet nor its widgets. The shared pointer holds
// the service for the length of the call; with no service the result is an empty list, the same as
// having no printers installed.
std::vector<std::string> listInstalledPrinters()
{
    const std::shared_ptr<WindowsPrintService> service = WindowsPrintService::instance();
    return service ? service->listPrinters() : std::vector<std::string>{};
}

} // namespace

// Creates the widgets without a printer name, status or list entries; refreshHardware() fills
// those in from state_.
QWidget* PrinterSection::buildPrinterCard()
{
    auto* card = new PrinterSettingsCard(DashboardIcon::Printer, QStringLiteral("Windows Printer Setup"), this);
    card->setObjectName("windowsPrinterCard");
    QVBoxLayout* body = card->body();
    body->addWidget(helpText(QStringLiteral("Select any printer already installed in Windows: USB thermal, Bluetooth, "
                                            "network, or regular receipt printer. Bills, KOT, returns and reports "
                                            "will use the saved printer."),
                             card));

    ui_->printerBox = new QFrame(card);
    // refreshHardware() styles the box through the selector #printerBox. With another name here,
    // it would lose its fill and border.
    ui_->printerBox->setObjectName("printerBox");
    ui_->printerBox->setAttribute(Qt::WA_StyledBackground);
    auto* boxRow = new QHBoxLayout(ui_->printerBox);
    boxRow->setContentsMargins(12, 10, 12, 10);
    ui_->printerIcon = new QLabel(ui_->printerBox);
    ui_->printerIcon->setFixedSize(28, 28);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Printer names come from the system and may be long: two lines at
    // most, then an ellipsis, so "Select" keeps its place.
    ui_->printerName = ElidedLabel::make(QString(), QStringLiteral("printerNameLabel"), ui_->printerBox, true, 2);
    ui_->printerStatus = new QLabel(ui_->printerBox);
    ui_->printerStatus->setObjectName("printerStatusLabel");
    ui_->printerStatus->setWordWrap(true);
    texts->addWidget(ui_->printerName);
    texts->addWidget(helpText(QStringLiteral("Windows print spooler"), ui_->printerBox));
    texts->addWidget(ui_->printerStatus);
    auto* select = new QPushButton(QStringLiteral("Select"), ui_->printerBox);
    select->setObjectName("selectPrinterButton");
    boxRow->addWidget(ui_->printerIcon);
    boxRow->addLayout(texts, 1);
    boxRow->addWidget(select);
    body->addWidget(ui_->printerBox);

    auto* toolRow = new QHBoxLayout;
    ui_->installedPrinters = new ElidedComboBox(card);
    ui_->installedPrinters->setObjectName("installedPrinterCombo");
    ui_->installedPrinters->setStyleSheet(hardwareFieldStyle());
    // Sized by the room it gets, not by the longest printer name: a long name
    // ends in an ellipsis, and the list and the tooltip show it whole.
    ui_->installedPrinters->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The size policy above takes the width from this count of twelve characters instead of from
    // the entries.
    ui_->installedPrinters->setMinimumContentsLength(12);
    ui_->refreshPrinters = new BusyButton(QString(), card);
    ui_->refreshPrinters->setIcon(lineIconSet(LineIcon::Refresh, dashboardColors().text, 18));
    ui_->refreshPrinters->setObjectName("refreshPrintersButton");
    ui_->refreshPrinters->setToolTip(QStringLiteral("Refresh printers"));
    ui_->refreshPrinters->setFixedWidth(44);
    ui_->testPrint = new BusyButton(QStringLiteral("Test Print"), card);
    ui_->testPrint->setObjectName("testPrintButton");
    toolRow->addWidget(labelled(QStringLiteral("Installed Windows printer"), ui_->installedPrinters, card), 1);
    // The list beside it has a caption on top, so the buttons are aligned to the bottom to stand
    // level with the list itself.
    toolRow->addWidget(ui_->refreshPrinters, 0, Qt::AlignBottom);
    toolRow->addWidget(ui_->testPrint, 0, Qt::AlignBottom);
    body->addLayout(toolRow);
    body->addWidget(helpText(QStringLiteral("Install or pair the printer in Windows first. This app prints through the "
                                            "Windows print spooler, so no Android Bluetooth plugin is used on PC."),
                             card));

    ui_->paperSize = new QComboBox(card);
    ui_->paperSize->setObjectName("paperSizeCombo");
    // The second text is the entry's data, which goes into the settings and is what
    // selectComboData() looks for. The visible label can be reworded freely; the data cannot, or
    // stored values would no longer find their entry.
    ui_->paperSize->addItem(QStringLiteral("58mm - Token app default"), QStringLiteral("58mm"));
    ui_->paperSize->addItem(QStringLiteral("80mm"), QStringLiteral("80mm"));
    ui_->printEngine = new QComboBox(card);
    ui_->printEngine->setObjectName("printEngineCombo");
    ui_->printEngine->addItem(QStringLiteral("Auto - choose best mode"), QStringLiteral("auto"));
    ui_->printEngine->addItem(QStringLiteral("Fast thermal raw - TVS/POS printers"), QStringLiteral("thermalRaw"));
    ui_->printEngine->addItem(QStringLiteral("Windows graphics - A4/logo fallback"), QStringLiteral("windowsGraphics"));
    ui_->paperSize->setStyleSheet(hardwareFieldStyle());
    ui_->printEngine->setStyleSheet(hardwareFieldStyle());
    // Made without a parent because addLayout() below hands it to the card's column; Qt does not
    // accept a layout that already has a parent.
    auto* listRow = new WrappingRowLayout(nullptr, 10);
    listRow->addWidget(labelled(QStringLiteral("Thermal paper size"), ui_->paperSize, card), 1);
    listRow->addWidget(labelled(QStringLiteral("Windows print engine"), ui_->printEngine, card), 1);
    body->addLayout(listRow);
    body->addWidget(helpText(QStringLiteral("Current Token Mode receipts use the 58mm thermal layout."), card));
    body->addWidget(new InlineNoticeCard(DashboardIcon::Info, QStringLiteral("Printer compatibility"),
                                         QStringLiteral("For fastest counter work, use a receipt printer installed as "
                                                        "a normal Windows printer and keep the saved printer online "
                                                        "before billing starts."),
                                         card));

    connect(select, &QPushButton::clicked, this, &PrinterSection::openPlatformPrinterPicker);
    // activated is sent only for a choice by the user, so refilling the list in refreshHardware()
    // never stores a printer.
    connect(ui_->installedPrinters, &QComboBox::activated, this,
            [this](int index) { saveWindowsPrinter(ui_->installedPrinters->itemText(index)); });
    connect(ui_->refreshPrinters, &QPushButton::clicked, this, &PrinterSection::refreshWindowsPrinters);
    connect(ui_->testPrint, &QPushButton::clicked, this, &PrinterSection::testWindowsPrinter);
    // Both lists store every control at once; the value is taken now and
    // handed over once the list's own signal has returned.
    const auto liveChange = [this](std::string& field, QComboBox* combo) {
        // The reference points at a member of state_, not at a local of the outer lambda, so it
        // stays valid for as long as the sheet, which is also the context of the connection.
        return [this, &field, combo](int index) {
            // Choosing the second paper entry gives index 1, whose data "80mm" goes into
            // controls.paperSize before the redraw. Without this step first, changed() would set
            // the list back to the old size.
            field = combo->itemData(index).toString().toStdString();
            changed();
            const printer_settings::PrinterSettingsChange value = state_.changeFromControls();
            // The change is captured by value, so edits made before the timer fires do not alter
            // it. With the sheet as context, the call is dropped if the sheet is destroyed first.
            QTimer::singleShot(0, this, [this, value] {
                if (onSave_)
                    onSave_(value);
            });
        };
    };
    connect(ui_->paperSize, &QComboBox::activated, this, liveChange(state_.controls.paperSize, ui_->paperSize));
    connect(ui_->printEngine, &QComboBox::activated, this, liveChange(state_.controls.windowsPrintMode, ui_->printEngine));
    return card;
}

// The test field works like a billing field: the scanner types into it, and a closing Enter
// submits the text. The scanner's answer is shown through state_, as handleScannerSubmitted()
// decides it.
QWidget* PrinterSection::buildScannerCard()
{
    auto* card = new PrinterSettingsCard(DashboardIcon::PointOfSale, QStringLiteral("PC Barcode Scanner Setup"), this);
    card->setObjectName("barcodeScannerCard");
    QVBoxLayout* body = card->body();
    body->addWidget(helpText(QStringLiteral("USB and Bluetooth barcode scanners should run in HID Keyboard mode. They "
                                            "type the barcode into the focused field, then Enter/CR adds the item "
                                            "during billing."),
                             card));
    ui_->scannerSuffix = new QComboBox(card);
    ui_->scannerSuffix->setObjectName("scannerSuffixCombo");
    ui_->scannerSuffix->addItem(QStringLiteral("Enter / CR"), QStringLiteral("enter"));
    ui_->scannerSuffix->addItem(QStringLiteral("Tab"), QStringLiteral("tab"));
    ui_->scannerSuffix->addItem(QStringLiteral("No suffix"), QStringLiteral("none"));
    ui_->scannerSuffix->setStyleSheet(hardwareFieldStyle());
    body->addWidget(labelled(QStringLiteral("Expected scanner suffix"), ui_->scannerSuffix, card));

    auto* testRow = new QHBoxLayout;
    ui_->scannerTest = new QLineEdit(card);
    ui_->scannerTest->setObjectName("scannerTestField");
    ui_->scannerTest->setPlaceholderText(QStringLiteral("Click here and scan a barcode"));
    ui_->scannerTest->setStyleSheet(hardwareFieldStyle());
    auto* check = new QPushButton(QStringLiteral("Check"), card);
    check->setObjectName("scannerCheckButton");
    testRow->addWidget(labelled(QStringLiteral("Scanner test field"), ui_->scannerTest, card), 1);
    testRow->addWidget(check, 0, Qt::AlignBottom);
    body->addLayout(testRow);

    auto* statusRow = new QHBoxLayout;
    ui_->scannerStatus = new QLabel(card);
    ui_->scannerStatus->setObjectName("scannerStatusLabel");
    ui_->scannerStatus->setWordWrap(true);
    auto* focus = new QPushButton(QStringLiteral("Focus Test"), card);
    focus->setObjectName("scannerFocusButton");
    statusRow->addWidget(ui_->scannerStatus, 1);
    statusRow->addWidget(focus);
    body->addLayout(statusRow);

    // Passes the entry's data, such as "tab", not its label, because that is the form the
    // preference is stored in.
    connect(ui_->scannerSuffix, &QComboBox::activated, this,
            [this](int index) { saveScannerSuffix(ui_->scannerSuffix->itemData(index).toString()); });
    connect(ui_->scannerTest, &QLineEdit::returnPressed, this,
            [this] { handleScannerSubmitted(ui_->scannerTest->text()); });
    // Submits by hand what a scanner without an Enter suffix leaves in the field, where
    // returnPressed never comes.
    connect(check, &QPushButton::clicked, this, [this] { handleScannerSubmitted(ui_->scannerTest->text()); });
    connect(focus, &QPushButton::clicked, this, [this] { ui_->scannerTest->setFocus(Qt::OtherFocusReason); });
    return card;
}

void PrinterSection::refreshHardware()
{
    const DashboardColors c = dashboardColors();
    // While a listing runs, the box shows the warning look even if a printer is stored, and
    // changes to the accent look once the answer is in.
    const bool ready = state_.printerReady() && !state_.loadingWindowsPrinters;
    ui_->printerName->setText(qs(state_.printerNameLine()));
    ui_->printerName->setToolTip(ui_->printerName->text());
    ui_->printerStatus->setText(qs(state_.printerStatusLine()));
    ui_->printerIcon->setPixmap(
        dashboardIconPixmap(ready ? DashboardIcon::Printer : DashboardIcon::Warning, ready ? c.accent : c.mutedText, 26));
    ui_->printerBox->setStyleSheet(QStringLiteral("#printerBox { background-color: %1; border: 1px solid %2;"
                                                  " border-radius: 12px; }")
                                       .arg(cssColor(ready ? c.surfaceAlt : c.header),
                                            cssColor(ready ? c.accent : c.slotBorder)));
    {
        // Clearing and refilling changes the current index several times; the blocker keeps those
        // steps from being signalled as changes.
        const QSignalBlocker blocker(ui_->installedPrinters);
        ui_->installedPrinters->clear();
        for (const std::string& name : state_.printerListEntries())
            ui_->installedPrinters->addItem(qs(name));
        const std::string stored = state_.selectedWindowsPrinterName.value_or(std::string());
        // The first entry added to an empty list is selected by Qt itself, so the index must be
        // set after the loop. A name that is not in the list gives -1, which shows no selection
        // instead of a printer that was never chosen.
        ui_->installedPrinters->setCurrentIndex(ui_->installedPrinters->findText(qs(stored)));
    }
    // The list cannot be used until the running listing has ended, as its entries are about to be
    // replaced.
    ui_->installedPrinters->setEnabled(!state_.loadingWindowsPrinters);
    ui_->refreshPrinters->setBusy(state_.loadingWindowsPrinters);
    ui_->testPrint->setBusy(state_.testingWindowsPrinter);
    // No label is passed for these three lists, so a stored value they lack shows as an empty
    // selection and is not added as an entry.
    selectComboData(ui_->paperSize, qs(state_.controls.paperSize));
    selectComboData(ui_->printEngine, qs(state_.controls.windowsPrintMode));
    selectComboData(ui_->scannerSuffix, qs(state_.scannerSuffix));
    ui_->scannerStatus->setText(qs(state_.scannerStatusLine()));
}

// Reads the stored printer name at once but puts it into state_ only together with the fresh list,
// so name and list change in the same redraw.
void PrinterSection::loadWindowsHardwareSettings()
{
    const std::optional<std::string> stored = WindowsPrintService::loadSelectedPrinterName();
    listWindowsPrinters([this, stored](std::vector<std::string> printers) {
        state_.selectedWindowsPrinterName = stored;
        state_.windowsPrinters = std::move(printers);
        // With no stored preference the suffix is "enter", the first entry of the scanner list.
        state_.scannerSuffix =
            PreferenceStore::instance()->getString(printer_settings::kScannerSuffixKey).value_or("enter");
    });
}

// Replaces only the list. The selected printer and the scanner suffix stay as they are, unlike in
// loadWindowsHardwareSettings().
void PrinterSection::refreshWindowsPrinters()
{
    listWindowsPrinters([this](std::vector<std::string> printers) { state_.windowsPrinters = std::move(printers); });
}

// Shared path of both loads: mark as loading and redraw, list on the worker pool, then continue in
// the sheet's thread. `apply` only has to write into state_, since a redraw follows it.
void PrinterSection::listWindowsPrinters(std::function<void(std::vector<std::string>)> apply)
{
    state_.loadingWindowsPrinters = true;
    refresh();
    // Passing the sheet as context to then() brings the continuation back to its thread, where
    // widgets may be touched, and drops it if the sheet is gone by then.
    QtConcurrent::run(longWorkPool(), listInstalledPrinters)
        .then(this, toldOnFailure(this, "Printer list", [this, apply](QFuture<std::vector<std::string>> listed) {
            // Whatever the answer, the list is no longer waited for.
            state_.loadingWindowsPrinters = false;
            // Must stay ahead of result(), which rethrows an exception from the worker. Otherwise
            // a failed listing would leave the refresh button busy and the list disabled.
            refresh();
            apply(listed.result());
            // Draws what `apply` has just written; the redraw before it showed only the end of the
            // waiting.
            refresh();
        }));
}

// Asks first, stores second and changes state_ last, so the sheet shows a printer as selected only
// once it has been stored.
void PrinterSection::saveWindowsPrinter(const QString& name)
{
    const std::string trimmed = name.trimmed().toStdString();
    // A blank name is ignored before the permission question is asked.
    if (trimmed.empty())
        return;
    // The list stores the printer as the picker does, so it asks the same
    // permission; refused, the list shows the stored printer again.
    const QPointer<PrinterSection> self(this);
    // A missing callback counts as a refusal, so a sheet built without one cannot change the
    // printer from this list.
    const bool allowed = allowPrinterChoice_ && allowPrinterChoice_();
    // The question may run its own event loop, during which the sheet can be closed and deleted.
    // After that no member may be touched, not even for a redraw.
    if (!self)
        return;
    if (!allowed) {
        refresh();
        return;
    }
    // On failure state_ still holds the former printer, which is why a plain redraw is enough to
    // undo the choice in the list.
    if (!WindowsPrintService::saveSelectedPrinterName(trimmed)) {
        // The list goes back to the printer that is stored and in use.
        refresh();
        showOverlayMessage(this, QStringLiteral("Windows printer could not be saved."));
        return;
    }
    state_.selectedWindowsPrinterName = trimmed;
    refresh();
    showOverlayMessage(this, QStringLiteral("Windows printer saved."));
}

void PrinterSection::openPlatformPrinterPicker()
{
    const QPointer<PrinterSection> self(this);
    if (onSelectPrinter_)
        onSelectPrinter_();
    // Reloads whether or not something was picked, because the picker reports no result here; the
    // stored name is simply read again. The check comes first, as the sheet may be gone once the
    // picker returns.
    if (self)
        loadWindowsHardwareSettings();
}

void PrinterSection::testWindowsPrinter()
{
    // One test at a time: the flag stays set until the answer arrives, so a second call prints no
    // second page.
    if (state_.testingWindowsPrinter)
        return;
    state_.testingWindowsPrinter = true;
    refresh();
    // The page and options are made from the controls as they stand now; later edits do not reach
    // a test already under way.
    const BillingPrinterSettings settings = state_.settingsFromControls();
    const std::string page = state_.testPageText(BillingDateTime::now());
    WindowsPrintOptions options = settings.printProfile().windowsOptions();
    // A picked logo is tried from the picked file: its copy is only made by
    // a save.
    if (state_.pendingLogo && !options.logoPath.empty())
        options.logoPath = state_.logoPreviewPath();
    // May hold no value when no printer is stored; it is passed on as it is, and the print service
    // deals with it.
    const std::optional<std::string> printer = state_.selectedWindowsPrinterName;
    const std::shared_ptr<WindowsPrintService> service = WindowsPrintService::instance();
    // The lambda captures copies and not the sheet, so the worker neither reads state_ while the
    // user edits it nor needs the sheet to stay open.
    QtConcurrent::run(longWorkPool(), [service, page, options, printer] {
        // A missing service is answered with an ordinary failed result, so its message takes the
        // same way to the user as the printer's own.
        if (!service)
            return WindowsPrintResult{false, std::string(WindowsPrintService::kNoPrinterMessage)};
        return service->printText(page, printer_settings::kTestPageJobName, options, printer);
    }).then(this, toldOnFailure(this, "Test print", [this](QFuture<WindowsPrintResult> printed) {
        // Cleared before result() is read, since that call can rethrow. If the flag stayed set,
        // the check at the top would turn away every later test.
        state_.testingWindowsPrinter = false;
        refresh();
        showOverlayMessage(this, qs(printed.result().message));
    }));
}

void PrinterSection::pickPrintLogo()
{
    const QPointer<PrinterSection> self(this);
    const QString chosen = logoChooser()(this).trimmed();
    // The file dialog runs its own event loop, so the sheet may be gone when it returns; that is
    // tested before anything else. An empty path means the dialog was cancelled, and the current
    // logo stays without a message.
    if (!self || chosen.isEmpty())
        return;
    // Only checked here: the live logo is replaced when the settings are
    // saved, after the permission check, and never when the sheet closes
    // unsaved.
    const std::filesystem::path picked = utf8_path::pathFromUtf8(chosen.toStdString());
    const printer_settings::LogoCopyResult result = printer_settings::checkPrintLogo(
        picked, picture_assets::applicationSupportFolder(), picture_assets::decodesAsPicture);
    // Only an accepted picture carries a copy plan. Without one, state_ keeps the logo it had and
    // the user just sees the message.
    if (result.copy) {
        state_.choosePrintLogo(picked, *result.copy);
        refresh();
    }
    showOverlayMessage(this, qs(result.message));
}

// Changes the working copy alone; nothing is handed to onSave_ until the next save.
void PrinterSection::clearPrintLogo()
{
    state_.clearPrintLogo();
    refresh();
}

void PrinterSection::handleScannerSubmitted(const QString& text)
{
    const bool received = state_.handleScannerSubmitted(text.toStdString());
    if (received) {
        // Emptied so that the next barcode is not appended to this one. A text that was not
        // accepted stays in the field to be looked at.
        ui_->scannerTest->clear();
        // The next scan must land in the field again.
        QTimer::singleShot(0, this, [this] { ui_->scannerTest->setFocus(Qt::OtherFocusReason); });
    }
    // Runs in both cases, as the status line below the field also has to show an attempt that was
    // not accepted.
    refresh();
}

void PrinterSection::saveScannerSuffix(const QString& value)
{
    // An index without data turns into an empty text, which must not replace the stored suffix.
    if (value.isEmpty())
        return;
    // Stored before state_ is changed. The list already shows the new choice, so after a failure
    // the redraw sets it back to the suffix still in use.
    if (!PreferenceStore::instance()->setString(printer_settings::kScannerSuffixKey, value.toStdString())) {
        showOverlayMessage(this, QStringLiteral("Scanner suffix not saved. Please try again."));
        refresh();
        return;
    }
    state_.scannerSuffix = value.toStdString();
    refresh();
}

} // namespace billing_dashboard_screen
