/*
 * Keeps a page of settings cards in step with state_, the working copy behind it. The build
 * methods create the widgets and keep those needed later in ui_, so all cards must exist before
 * the first refresh(). A user's edit goes into state_.controls and through changed() to refresh(),
 * which writes the state back into the fields with their signals blocked, so the round ends there.
 * Saving hands changeFromControls() to onSave_, and replaceSettings() brings stored values back
 * in. The helpers in printer_section_detail also serve the printer and scanner cards.
 */
#include "screens/billing_dashboard/settings/printer_section.h"

#include "components/elided_label.h"
#include "components/overlay_message.h"
#include "components/theme/app_theme.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/view_kit.h"
#include "screens/billing_dashboard/settings/printer_section_controls.h"
#include "screens/billing_dashboard/settings/printer_settings_widgets.h"
#include "screens/billing_dashboard/shared/toggle_switch.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace billing_dashboard_screen {

using namespace printer_section_detail;

namespace {

} // namespace

namespace printer_section_detail {

// One chooser is shared by all sheets of the process. It is returned by reference so that
// setLogoFileChooser() can assign a new one in place.
PrinterSection::LogoChooser& logoChooser()
{
    static PrinterSection::LogoChooser chooser = [](QWidget* parent) {
        // Cancelling gives an empty text, which pickPrintLogo() takes as no choice.
        return QFileDialog::getOpenFileName(parent, QStringLiteral("Choose bill logo"), QString(),
                                            QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp)"));
    };
    return chooser;
}

QLabel* helpText(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(pcMutedTextColor())));
    return label;
}

QString hardwareFieldStyle()
{
    const DashboardColors c = dashboardColors();
    // A border set by style sheet takes the combo box's drawing away from the native style, so
    // rules for the drop-down arrow are appended to the string.
    return QStringLiteral("QComboBox, QLineEdit { background-color: %1; color: %2; border: 1px solid %3;"
                          " border-radius: 8px; padding: 5px 8px; }"
                          "QComboBox:focus, QLineEdit:focus { border: 2px solid %4; }")
               .arg(cssColor(c.header), cssColor(c.text), cssColor(c.slotBorder), cssColor(c.accent))
           + app_main::dropDownArrowRules(QStringLiteral("QComboBox"), c.light);
}

QString plainFieldStyle()
{
    const DashboardColors c = dashboardColors();
    return QStringLiteral("QLineEdit, QPlainTextEdit { background: transparent; color: %1; border: 1px solid %2;"
                          " border-radius: 6px; padding: 5px 8px; }")
        .arg(cssColor(c.text), cssColor(c.slotBorder));
}

// The returned box takes over the control: it is moved out of its first parent and is deleted with
// the box. Pointers kept in ui_ stay valid, because only the parent changes.
QWidget* labelled(const QString& label, QWidget* control, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* caption = new QLabel(label, box);
    caption->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(cssColor(pcMutedTextColor())));
    column->addWidget(caption);
    control->setParent(box);
    column->addWidget(control);
    return box;
}

QWidget* switchRow(ToggleSwitch* toggle, const QString& title, const QString& subtitle, QLabel** subtitleLabel,
                   QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new QLabel(title, box);
    // font() gives a read-only reference, so the bold version is made on a copy and set back.
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    texts->addWidget(name);
    // A null subtitle with no subtitleLabel makes no second line. Asking for the label forces one
    // even when the text is null, so the caller can fill it in later.
    if (!subtitle.isNull() || subtitleLabel) {
        QLabel* sub = helpText(subtitle, box);
        texts->addWidget(sub);
        if (subtitleLabel)
            *subtitleLabel = sub;
    }
    row->addLayout(texts, 1);
    toggle->setParent(box);
    row->addWidget(toggle, 0, Qt::AlignVCenter);
    return box;
}

// Works on the item data, not on the visible label. Take a list holding "58mm" and "80mm" and the
// value "76mm": without a label, findData() gives -1 and the list shows no selection; with one,
// the entry is appended as the third and index 3 - 1 = 2 is selected.
void selectComboData(QComboBox* combo, const QVariant& value, const QString& labelWhenMissing)
{
    const QSignalBlocker blocker(combo);
    int index = combo->findData(value);
    if (index < 0 && !labelWhenMissing.isEmpty()) {
        combo->addItem(labelWhenMissing, value);
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
}

void setFieldText(QLineEdit* field, const std::string& text)
{
    const QString value = qs(text);
    if (field->text() != value) {
        // Unblocked, setText() would emit textChanged, whose handler calls changed() and so
        // refresh() again from inside a refresh.
        const QSignalBlocker blocker(field);
        field->setText(value);
    }
}

void setFieldText(QPlainTextEdit* field, const std::string& text)
{
    const QString value = qs(text);
    // setPlainText() drops the undo history and resets the cursor, so calling it on every refresh
    // would disturb typing in a field of several lines.
    if (field->toPlainText() != value) {
        const QSignalBlocker blocker(field);
        field->setPlainText(value);
    }
}

} // namespace printer_section_detail

// ui_ is created in the initializer list because the build methods write their widgets into it.
// The cards appear on the page in the order of the calls below.
PrinterSection::PrinterSection(const BillingPrinterSettings& settings, SelectPrinter onSelectPrinter,
                               AllowPrinterChoice allowPrinterChoice, Save onSave, QWidget* parent)
    : QWidget(parent),
      state_(settings),
      onSelectPrinter_(std::move(onSelectPrinter)),
      allowPrinterChoice_(std::move(allowPrinterChoice)),
      onSave_(std::move(onSave)),
      ui_(std::make_unique<Controls>())
{
    setObjectName("printerSection");
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(16, 16, 16, 24);
    page->setSpacing(14);
    page->addWidget(buildPrinterCard());
    page->addWidget(buildScannerCard());
    page->addWidget(buildBusinessCard());
    page->addWidget(buildLayoutCard());
    page->addWidget(buildUpiCard());
    page->addWidget(new InlineEmptyState(
        DashboardIcon::Info, QStringLiteral("Estimate QR flow"),
        QStringLiteral("Customer scans the estimate QR and the UPI app opens with the bill amount filled. Payment "
                       "confirmation will still be manual unless a payment gateway is added later."),
        this));
    page->addStretch(1);
    // The sheet is a dialog: Enter in a field, which every scan ends with,
    // must not press a button of its own accord.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        // The loop has to follow the build calls, since findChildren() returns only the buttons
        // that exist by then. A button added later would keep Qt's auto-default behaviour inside a
        // dialog.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    // Dereferences the widgets of every card without checks, so it must not move above the build
    // calls.
    refresh();
    // The first frame already shows the printer row checking.
    loadWindowsHardwareSettings();
}

// Defined here and not in the header, because the unique_ptr needs the complete type Controls to
// delete it.
PrinterSection::~PrinterSection() = default;

// Takes effect for every sheet, open ones included. The chooser must be callable, as
// pickPrintLogo() calls it directly.
void PrinterSection::setLogoFileChooser(LogoChooser chooser)
{
    logoChooser() = std::move(chooser);
}

void PrinterSection::replaceSettings(const BillingPrinterSettings& settings)
{
    state_.loadControls(settings);
    refresh();
}

// Nothing is stored here. The full redraw lets previews that depend on several controls, such as
// the UPI link, follow each keystroke.
void PrinterSection::changed()
{
    refresh();
}

QWidget* PrinterSection::buildBusinessCard()
{
    auto* card = new PrinterSettingsCard(DashboardIcon::PointOfSale, QStringLiteral("Business Details on Prints"), this);
    card->setObjectName("businessDetailsCard");
    QVBoxLayout* body = card->body();
    body->addWidget(helpText(QStringLiteral("PELMAR will still print the unique account name. These optional details "
                                            "print below it so customers see your shop name, address and mobile "
                                            "number."),
                             card));
    ui_->shopName = new QLineEdit(card);
    ui_->shopName->setObjectName("shopNameField");
    ui_->shopName->setPlaceholderText(QStringLiteral("Example: Velno Restaurant"));
    ui_->address = new QPlainTextEdit(card);
    ui_->address->setObjectName("addressField");
    ui_->address->setPlaceholderText(QStringLiteral("Shop address to print on bills"));
    // Tab moves on to the mobile number instead of putting a tab character into the printed
    // address.
    ui_->address->setTabChangesFocus(true);
    // Room for three text lines plus 18 pixels: with a line spacing of 16 the field is 16 * 3 + 18
    // = 66 pixels high.
    ui_->address->setFixedHeight(ui_->address->fontMetrics().lineSpacing() * 3 + 18);
    ui_->mobile = new QLineEdit(card);
    ui_->mobile->setObjectName("mobileField");
    ui_->mobile->setPlaceholderText(QStringLiteral("Customer contact number"));
    ui_->mobile->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // The casts give the list one element type; a braced list of different pointer types could not
    // be deduced.
    for (QWidget* field : {static_cast<QWidget*>(ui_->shopName), static_cast<QWidget*>(ui_->address),
                           static_cast<QWidget*>(ui_->mobile)})
        field->setStyleSheet(plainFieldStyle());
    body->addWidget(labelled(QStringLiteral("Shop display name optional"), ui_->shopName, card));
    body->addWidget(labelled(QStringLiteral("Address optional"), ui_->address, card));
    body->addWidget(labelled(QStringLiteral("Mobile number optional"), ui_->mobile, card));
    // The state is written before changed() runs. refresh() then finds the field's text equal to
    // the state and leaves it alone, so the cursor stays; in the other order the old text would be
    // put back over the new one.
    connect(ui_->shopName, &QLineEdit::textChanged, this, [this](const QString& text) {
        state_.controls.shopName = text.toStdString();
        changed();
    });
    connect(ui_->shopName, &QLineEdit::returnPressed, this, [this] { ui_->address->setFocus(); });
    connect(ui_->address, &QPlainTextEdit::textChanged, this, [this] {
        state_.controls.address = ui_->address->toPlainText().toStdString();
        changed();
    });
    connect(ui_->mobile, &QLineEdit::textChanged, this, [this](const QString& text) {
        state_.controls.mobile = text.toStdString();
        changed();
    });
    return card;
}

QWidget* PrinterSection::buildUpiCard()
{
    auto* card = new PrinterSettingsCard(DashboardIcon::Receipt, QStringLiteral("UPI QR on Estimate"), this);
    card->setObjectName("upiQrCard");
    QVBoxLayout* body = card->body();
    ui_->qrOnEstimate = new ToggleSwitch(card);
    ui_->qrOnEstimate->setObjectName("qrOnEstimateSwitch");
    body->addWidget(switchRow(ui_->qrOnEstimate, QStringLiteral("Print payment QR on estimate"),
                              QStringLiteral("The QR will use the final bill total when estimate printing is "
                                             "connected."),
                              nullptr, card));
    ui_->upi = new QLineEdit(card);
    ui_->upi->setObjectName("upiIdField");
    ui_->upi->setPlaceholderText(QStringLiteral("example@upi"));
    ui_->upi->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    ui_->payee = new QLineEdit(card);
    ui_->payee->setObjectName("payeeNameField");
    ui_->payee->setPlaceholderText(QStringLiteral("Store name"));
    ui_->upi->setStyleSheet(plainFieldStyle());
    ui_->payee->setStyleSheet(plainFieldStyle());
    body->addWidget(labelled(QStringLiteral("UPI ID / VPA"), ui_->upi, card));
    body->addWidget(labelled(QStringLiteral("Payee name"), ui_->payee, card));
    // A link has no blanks to wrap at: it breaks anywhere, and after three
    // lines ends in an ellipsis (the tooltip shows it whole).
    ui_->upiLink = ElidedLabel::make(QString(), QStringLiteral("upiLinkPreview"), card, false, 3);
    ui_->upiLink->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 8px; padding: 8px;")
                                    .arg(cssColor(pcSurfaceAltColor())));
    body->addWidget(ui_->upiLink);
    auto* save = new QPushButton(QStringLiteral("Save Printer Settings"), card);
    save->setObjectName("savePrinterSettingsButton");
    save->setStyleSheet(filledButtonStyle());
    body->addWidget(save, 0, Qt::AlignLeft);

    connect(ui_->qrOnEstimate, &ToggleSwitch::toggled, this, [this](bool on) {
        state_.controls.qrOnEstimate = on;
        changed();
    });
    connect(ui_->upi, &QLineEdit::textChanged, this, [this](const QString& text) {
        state_.controls.upiId = text.toStdString();
        changed();
    });
    connect(ui_->upi, &QLineEdit::returnPressed, this, [this] { ui_->payee->setFocus(); });
    connect(ui_->payee, &QLineEdit::textChanged, this, [this](const QString& text) {
        state_.controls.payeeName = text.toStdString();
        changed();
    });
    connect(save, &QPushButton::clicked, this, &PrinterSection::save);
    return card;
}

// Draws from state_ alone and may run inside a field's own change handler, so setting a widget
// here must not signal a change back.
void PrinterSection::refresh()
{
    setFieldText(ui_->shopName, state_.controls.shopName);
    setFieldText(ui_->address, state_.controls.address);
    setFieldText(ui_->mobile, state_.controls.mobile);
    {
        // setChecked() would otherwise emit toggled and come back through changed() into this
        // method.
        const QSignalBlocker blocker(ui_->qrOnEstimate);
        ui_->qrOnEstimate->setChecked(state_.controls.qrOnEstimate);
    }
    setFieldText(ui_->upi, state_.controls.upiId);
    setFieldText(ui_->payee, state_.controls.payeeName);
    // Built from the unsaved controls with a fixed sample note and amount, so the preview follows
    // the UPI ID and payee name while they are typed.
    ui_->upiLink->setText(qs(state_.settingsFromControls().buildUpiUri("Estimate Slot 1", 250)));
    ui_->upiLink->setToolTip(ui_->upiLink->text());
    refreshHardware();
    refreshLayout();
    // Comes last, so a listener sees the hardware and layout parts already redrawn.
    emit refreshed();
}

void PrinterSection::save()
{
    // A refusal ends the save before onSave_ is reached: nothing is stored, and the controls keep
    // what was typed for correction.
    if (const std::optional<std::string> refusal = state_.saveRefusal()) {
        showOverlayMessage(this, qs(*refusal));
        return;
    }
    if (onSave_)
        onSave_(state_.changeFromControls());
}

// Unlike save(), does not ask saveRefusal(), so a half-typed UPI ID does not hold up the change.
// It still hands over all controls, not just the one that changed.
void PrinterSection::applyLiveSettings()
{
    if (onSave_)
        onSave_(state_.changeFromControls());
}

} // namespace billing_dashboard_screen
