#pragma once

#include "screens/billing_dashboard/settings/logic/printer_section_state.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace billing_dashboard_screen {

class PrintSliderRow;
class TemplateOptionChip;
class ToggleSwitch;

// The body of the "Printer Settings" sheet: printer and scanner set-up, the
// business details, the receipt layout with its previews and designers, and
// the estimate's UPI code, on one scrolling page.
//
// It edits a working copy of the stored settings and never writes them
// itself: "Save Template" and "Save Printer Settings" hand all controls to
// `onSave`, and so, at once, do a change of the paper size or print engine
// and a layout saved in a designer. A picked logo goes with them and is
// copied into place only by a save that is allowed. The printer name (once
// `allowPrinterChoice` agrees) and the scanner suffix are stored the moment
// they are chosen; everything else is forgotten when the sheet closes
// unsaved, a picked logo included.
class PrinterSection : public QWidget
{
    Q_OBJECT
public:
    using SelectPrinter = std::function<void()>;
    // Asks the staff permission to change the stored printer; false when
    // refused.
    using AllowPrinterChoice = std::function<bool()>;
    using Save = std::function<void(const printer_settings::PrinterSettingsChange&)>;
    // The open-file dialog of "Choose Logo"; an empty text when cancelled.
    using LogoChooser = std::function<QString(QWidget* parent)>;

    PrinterSection(const BillingPrinterSettings& settings, SelectPrinter onSelectPrinter,
                   AllowPrinterChoice allowPrinterChoice, Save onSave, QWidget* parent = nullptr);
    ~PrinterSection() override;

    // A new stored value after a successful save: every control shows it
    // and a picked logo has been stored. The printer and scanner tools keep
    // their state.
    void replaceSettings(const BillingPrinterSettings& settings);

    const printer_settings::PrinterSectionState& state() const { return state_; }
    static void setLogoFileChooser(LogoChooser chooser);

    // Checks the UPI id when the estimate QR is on, then stores all controls.
    void save();
    // Stores all controls as they stand, unchecked.
    void applyLiveSettings();

    // --- Printer and scanner tools (printer_section_hardware.cpp) --------
    void loadWindowsHardwareSettings();
    void refreshWindowsPrinters();
    // Lists the installed printers off the UI thread and hands them to
    // `apply`.
    void listWindowsPrinters(std::function<void(std::vector<std::string>)> apply);
    void saveWindowsPrinter(const QString& name);
    void openPlatformPrinterPicker();
    // The layout test page on the chosen printer, with the unsaved controls.
    void testWindowsPrinter();
    void pickPrintLogo();
    void clearPrintLogo();
    void handleScannerSubmitted(const QString& text);
    void saveScannerSuffix(const QString& value);

    // --- Layout (printer_section_layout.cpp) -----------------------------
    // Opens the designer on a kind's layout; a saved layout replaces it and
    // is stored at once.
    void openDesigner(printer_settings::DesignKind kind);
    void resetPrintLayout();

signals:
    // The controls were redrawn (tests wait for the work it follows).
    void refreshed();

private:
    QWidget* buildPrinterCard();
    QWidget* buildScannerCard();
    QWidget* buildBusinessCard();
    QWidget* buildLayoutCard();
    QWidget* buildLogoRows(QVBoxLayout* body);
    QWidget* buildUpiCard();
    void connectLayoutControls();
    void refresh();
    void refreshHardware();
    void refreshLayout();
    // A change that only the controls hold until the next save.
    void changed();

    printer_settings::PrinterSectionState state_;
    SelectPrinter onSelectPrinter_;
    AllowPrinterChoice allowPrinterChoice_;
    Save onSave_;

    struct Controls;
    std::unique_ptr<Controls> ui_;
};

} // namespace billing_dashboard_screen
