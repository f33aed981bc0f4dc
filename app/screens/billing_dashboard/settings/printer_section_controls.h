#pragma once

// The widgets of PrinterSection, shared by the files that build its cards.

#include "screens/billing_dashboard/settings/printer_section.h"

#include <QPixmap>
#include <QString>

#include <map>
#include <utility>
#include <vector>

class BusyButton;
class QFrame;

namespace billing_dashboard_screen {

struct PrinterSection::Controls
{
    // "Windows Printer Setup"
    QFrame* printerBox = nullptr;
    QLabel* printerIcon = nullptr;
    QLabel* printerName = nullptr;
    QLabel* printerStatus = nullptr;
    QComboBox* installedPrinters = nullptr;
    BusyButton* refreshPrinters = nullptr;
    BusyButton* testPrint = nullptr;
    QComboBox* paperSize = nullptr;
    QComboBox* printEngine = nullptr;

    // "PC Barcode Scanner Setup"
    QComboBox* scannerSuffix = nullptr;
    QLineEdit* scannerTest = nullptr;
    QLabel* scannerStatus = nullptr;

    // "Business Details on Prints"
    QLineEdit* shopName = nullptr;
    QPlainTextEdit* address = nullptr;
    QLineEdit* mobile = nullptr;

    // "Bill Print Layout"
    QComboBox* templateStyle = nullptr;
    QLabel* templatePreview = nullptr;
    QWidget* customBlock = nullptr;
    QPlainTextEdit* customTemplate = nullptr;
    QWidget* designerBlock = nullptr;
    std::map<printer_settings::DesignKind, QLabel*> kindPreviews;
    std::vector<std::pair<TemplateOptionChip*, bool BillingPrintProfile::*>> chips;
    QLabel* logoThumbnail = nullptr;
    // The thumbnail as last drawn and the file state it was drawn from: a
    // photo-sized logo is decoded again only when the file or the size
    // changes, not on every keystroke in the sheet.
    QString logoThumbnailKey;
    QPixmap logoThumbnailPixmap;
    QLabel* logoName = nullptr;
    QPushButton* clearLogo = nullptr;
    ToggleSwitch* logoSwitch = nullptr;
    QLabel* logoSubtitle = nullptr;
    PrintSliderRow* logoWidth = nullptr;
    QComboBox* lineWidth = nullptr;
    QComboBox* leftOffset = nullptr;
    QLineEdit* footer = nullptr;
    PrintSliderRow* fontSize = nullptr;
    ToggleSwitch* autoCut = nullptr;
    PrintSliderRow* sideMargins = nullptr;
    PrintSliderRow* verticalMargins = nullptr;
    ToggleSwitch* storeUid = nullptr;
    ToggleSwitch* taxBreakup = nullptr;
    QLabel* summary = nullptr;

    // "UPI QR on Estimate"
    ToggleSwitch* qrOnEstimate = nullptr;
    QLineEdit* upi = nullptr;
    QLineEdit* payee = nullptr;
    QLabel* upiLink = nullptr;
};

namespace printer_section_detail {

// The open-file dialog of "Choose Logo", replaceable by tests.
PrinterSection::LogoChooser& logoChooser();

// A muted help text that wraps.
QLabel* helpText(const QString& text, QWidget* parent);
// The look of the sheet's technical fields and lists: filled with the header
// colour, outlined in the slot border colour, the accent while focused.
QString hardwareFieldStyle();
// The plain outlined look of the business, UPI and payee fields.
QString plainFieldStyle();
// A label above a control.
QWidget* labelled(const QString& label, QWidget* control, QWidget* parent);
// A switch with its title and subtitle; the subtitle label is returned too.
QWidget* switchRow(ToggleSwitch* toggle, const QString& title, const QString& subtitle, QLabel** subtitleLabel,
                   QWidget* parent);
// Selects the entry whose data is `value` without signals; a value the list
// lacks is added as `label` first.
void selectComboData(QComboBox* combo, const QVariant& value, const QString& labelWhenMissing = QString());
// Sets a field's text only when it differs, so the cursor stays put while
// the user types.
void setFieldText(QLineEdit* field, const std::string& text);
void setFieldText(QPlainTextEdit* field, const std::string& text);

} // namespace printer_section_detail

} // namespace billing_dashboard_screen
