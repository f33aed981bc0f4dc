// The "Bill Print Layout" card of the printer settings sheet: the receipt
// style with its preview, the designed layouts of every document kind, the
// receipt switches, the logo and the page options.

#include "screens/billing_dashboard/settings/printer_section.h"

#include "components/elided_label.h"
#include "components/line_icons.h"
#include "components/text_lines.h"
#include "components/wrapping_row_layout.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/slot_operation_dialogs.h"
#include "screens/billing_dashboard/shared/view_kit.h"
#include "screens/billing_dashboard/settings/printer_designer_launcher.h"
#include "screens/billing_dashboard/settings/printer_section_controls.h"
#include "screens/billing_dashboard/settings/printer_settings_widgets.h"
#include "screens/billing_dashboard/shared/toggle_switch.h"

#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

namespace billing_dashboard_screen {

using namespace printer_section_detail;
using printer_settings::DesignKind;

namespace {

// The object name stem of a kind's controls ("kotPreviewLabel").
QString kindName(DesignKind kind)
{
    // There is no default label, so a compiler that checks enum switches can warn when a kind is
    // added without a name. The tokenSummary case breaks out to the last return, which also gives
    // a result for a value outside the enum.
    switch (kind) {
    case DesignKind::billReceipt:
        return QStringLiteral("bill");
    case DesignKind::estimate:
        return QStringLiteral("estimate");
    case DesignKind::salesReturn:
        return QStringLiteral("salesReturn");
    case DesignKind::stockReport:
        return QStringLiteral("stockReport");
    case DesignKind::kot:
        return QStringLiteral("kot");
    case DesignKind::gtc:
        return QStringLiteral("gtc");
    case DesignKind::tokenReceipt:
        return QStringLiteral("tokenReceipt");
    case DesignKind::tokenSummary:
        break;
    }
    return QStringLiteral("tokenSummary");
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(pcSectionBorderColor())));
    return line;
}

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

// Makes an empty text box for a receipt preview. The fixed-pitch font keeps columns lined up, and
// the plain text format shows characters such as < and > as typed instead of letting Qt read them
// as rich text. Word wrap is left to the callers, and both of them turn it on.
QLabel* monospacedBox(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid %2; border-radius: 8px; padding: 8px;")
                             .arg(cssColor(pcSurfaceAltColor()), cssColor(pcSlotBorderColor())));
    return label;
}

// A preview shows a custom template as typed: a line wider than the widest
// paper may break anywhere rather than widen the sheet.
QString previewText(const std::string& text)
{
    constexpr int widestPaperColumns = 48;
    return text_lines::breakableRuns(qs(text), widestPaperColumns);
}

// The count of decimals is fixed, so 9.5 gives "9.5" and 10 gives "10.0".
QString oneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}

// The sliders report doubles while the logo width and margins take whole numbers. A bare int cast
// would cut 25.9 down to 25; lround gives 26, and it takes a half away from zero, so 12.5 becomes
// 13.
int roundedHalfAway(double value)
{
    return int(std::lround(value));
}

} // namespace

// Builds the card from top to bottom, each block being appended to the body in the order it is
// shown. No value is read from state_ here: the controls that need one are kept in ui_, and
// refreshLayout() fills them. Call it once per section, because the chips are appended to
// ui_->chips and a second call would leave the first card's entries in that list.
QWidget* PrinterSection::buildLayoutCard()
{
    auto* card = new PrinterSettingsCard(DashboardIcon::Tune, QStringLiteral("Bill Print Layout"), this);
    card->setObjectName("billPrintLayoutCard");
    QVBoxLayout* body = card->body();

    // Created without a parent; body->addLayout() below takes ownership. The widgets placed in it
    // already belong to the card.
    auto* styleRow = new WrappingRowLayout(nullptr, 10);
    ui_->templateStyle = new QComboBox(card);
    ui_->templateStyle->setObjectName("receiptTemplateCombo");
    // The second argument is the value kept in state_.controls.templateStyle. refreshLayout()
    // selects the entry by that value and compares it with "custom" and "designer" to decide which
    // block to show, so these strings must change together with those comparisons, while the
    // visible labels can change freely.
    ui_->templateStyle->addItem(QStringLiteral("Compact table"), QStringLiteral("compact"));
    ui_->templateStyle->addItem(QStringLiteral("Classic line-by-line"), QStringLiteral("classic"));
    ui_->templateStyle->addItem(QStringLiteral("Detailed tax fields"), QStringLiteral("detailed"));
    ui_->templateStyle->addItem(QStringLiteral("Custom editable text"), QStringLiteral("custom"));
    ui_->templateStyle->addItem(QStringLiteral("Visual drag/drop designer"), QStringLiteral("designer"));
    ui_->templateStyle->setStyleSheet(hardwareFieldStyle());
    QWidget* styleBox = labelled(QStringLiteral("Receipt template"), ui_->templateStyle, card);
    styleBox->setFixedWidth(280);
    ui_->templatePreview = monospacedBox(card);
    ui_->templatePreview->setObjectName("templatePreviewLabel");
    ui_->templatePreview->setWordWrap(true);
    ui_->templatePreview->setMinimumHeight(144);
    styleRow->addWidget(styleBox);
    styleRow->addWidget(ui_->templatePreview, 1);
    body->addLayout(styleRow);

    // The custom template's field and its help text share one parent widget, so refreshLayout()
    // can show or hide them with a single setVisible() call.
    ui_->customBlock = new QWidget(card);
    auto* customColumn = new QVBoxLayout(ui_->customBlock);
    customColumn->setContentsMargins(0, 0, 0, 0);
    ui_->customTemplate = new QPlainTextEdit(ui_->customBlock);
    ui_->customTemplate->setObjectName("customTemplateField");
    ui_->customTemplate->setPlaceholderText(QStringLiteral("Use {total}, {bill_no}, {{items}} ... {{/items}}"));
    ui_->customTemplate->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Measured after the fixed font is set, so the heights follow that font. The field stays
    // between 8 and 14 lines plus 18 pixels: with a line spacing of 15 that is 138 to 228 pixels.
    const int line = ui_->customTemplate->fontMetrics().lineSpacing();
    ui_->customTemplate->setMinimumHeight(line * 8 + 18);
    ui_->customTemplate->setMaximumHeight(line * 14 + 18);
    ui_->customTemplate->setStyleSheet(plainFieldStyle());
    customColumn->addWidget(labelled(QStringLiteral("Custom receipt template"), ui_->customTemplate, ui_->customBlock));
    customColumn->addWidget(helpText(
        QStringLiteral("Tags: [C] center, [R] right, [B] bold. Bill fields: {shop_name}, {address}, {mobile}, {title}, "
                       "{bill_no}, {slot}, {date}, {time}, {party}, {subtotal}, {discount}, {total_tax}, {total}, "
                       "{payable}, {payment_status}, {footer}. Item block fields: {serial}, {item}, {qty}, {unit}, "
                       "{rate}, {line_total}, {hsn}, {tax_rate}."),
        ui_->customBlock));
    body->addWidget(ui_->customBlock);

    // Shown by refreshLayout() only while the template style is "designer", in the same way as the
    // custom block above.
    ui_->designerBlock = new QFrame(card);
    ui_->designerBlock->setObjectName("designerBlock");
    auto* designerRow = new QHBoxLayout(ui_->designerBlock);
    designerRow->setContentsMargins(0, 0, 0, 0);
    designerRow->addWidget(helpText(QStringLiteral("Design the receipt by moving text, fields, logos/images, lines, "
                                                   "boxes and the item table on a printable canvas."),
                                    ui_->designerBlock),
                           1);
    auto* openBill = new QPushButton(QStringLiteral("Open Designer"), ui_->designerBlock);
    openBill->setObjectName("billDesignerButton");
    designerRow->addWidget(openBill);
    connect(openBill, &QPushButton::clicked, this, [this] { openDesigner(DesignKind::billReceipt); });
    body->addWidget(ui_->designerBlock);

    // Each kind gets a framed box with a title, a button that opens its designer, and a preview.
    // The object names come from kindName(), so kot gives "kotTemplateCard", "kotDesignerButton"
    // and "kotPreviewLabel".
    for (const DesignKind kind : printer_settings::kDesignCardKinds) {
        auto* box = new QFrame(card);
        box->setObjectName(kindName(kind) + QStringLiteral("TemplateCard"));
        box->setAttribute(Qt::WA_StyledBackground);
        // The rule is limited to this box by its object name; without the selector the border
        // would also be inherited by the labels and the button inside. The name must therefore be
        // set before this line, which reads it back.
        box->setStyleSheet(QStringLiteral("#%1 { border: 1px solid %2; border-radius: 10px; }")
                               .arg(box->objectName(), cssColor(pcSlotBorderColor())));
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(12, 10, 12, 10);
        auto* titleRow = new QHBoxLayout;
        titleRow->addWidget(heading(qs(std::string(printer_settings::designKindTexts(kind).cardTitle)), box), 1);
        auto* open = new QPushButton(QStringLiteral("Open Designer"), box);
        open->setObjectName(kindName(kind) + QStringLiteral("DesignerButton"));
        titleRow->addWidget(open);
        column->addLayout(titleRow);
        QLabel* preview = monospacedBox(box);
        preview->setObjectName(kindName(kind) + QStringLiteral("PreviewLabel"));
        preview->setWordWrap(true);
        column->addWidget(preview);
        // refreshLayout() walks this map to refill the previews. The map only refers to the label,
        // which the box owns as its Qt parent.
        ui_->kindPreviews[kind] = preview;
        // kind is captured by value because the click comes long after the loop variable is gone.
        connect(open, &QPushButton::clicked, this, [this, kind] { openDesigner(kind); });
        body->addWidget(box);
    }

    // Adds a heading and a row of chips, each tied to one bool of the print profile through a
    // pointer to member. The same pointer serves both directions: the toggle handler writes the
    // field through it, and refreshLayout() reads the field through it. A new option needs just
    // one more entry in a list below.
    const auto addChips = [&](const QString& title,
                              std::initializer_list<std::tuple<const char*, const char*, bool BillingPrintProfile::*>> chips) {
        body->addWidget(heading(title, card));
        auto* holder = new QWidget(card);
        auto* row = new detail::ChipFlowLayout(holder, 8);
        for (const auto& [label, name, field] : chips) {
            auto* chip = new TemplateOptionChip(QString::fromUtf8(label), card);
            chip->setObjectName(QString::fromUtf8(name));
            // Stored as a pair so that refreshLayout() can set every chip from its own field
            // without knowing the options by name.
            ui_->chips.emplace_back(chip, field);
            // The capture is spelled field = field because a structured binding cannot be captured
            // by its plain name before C++20. It copies the member pointer, which must outlive
            // this loop.
            connect(chip, &QPushButton::toggled, this, [this, field = field](bool on) {
                state_.controls.*field = on;
                changed();
            });
            row->addWidget(chip);
        }
        body->addWidget(holder);
    };
    addChips(QStringLiteral("Fields on customer bill"),
             {{"Bill no.", "showBillNumberChip", &BillingPrintProfile::showBillNumber},
              {"Slot/table", "showSlotLabelChip", &BillingPrintProfile::showSlotLabel},
              {"Date time", "showBillDateTimeChip", &BillingPrintProfile::showBillDateTime},
              {"Party name", "showPartyNameChip", &BillingPrintProfile::showPartyName},
              {"Payment status", "showPaymentStatusChip", &BillingPrintProfile::showPaymentStatus}});
    addChips(QStringLiteral("Item line columns"),
             {{"Serial no.", "showItemSerialChip", &BillingPrintProfile::showItemSerial},
              {"Rate", "showItemRateChip", &BillingPrintProfile::showItemRate},
              {"Line total", "showItemTotalChip", &BillingPrintProfile::showItemTotal},
              {"Uppercase item names", "uppercaseItemNamesChip", &BillingPrintProfile::uppercaseItemNames},
              {"Large KOT items", "kotLargeItemsChip", &BillingPrintProfile::kotLargeItems}});

    body->addWidget(divider(card));
    // Appends its rows to the same body, so the place of this call between the two dividers
    // decides where the logo rows appear. The returned widget is already in the layout and can be
    // ignored here.
    buildLogoRows(body);
    body->addWidget(divider(card));

    auto* listsRow = new WrappingRowLayout(nullptr, 10);
    ui_->lineWidth = new QComboBox(card);
    ui_->lineWidth->setObjectName("lineWidthCombo");
    // "Auto" is stored as width 0; the other entries store their own number of characters.
    ui_->lineWidth->addItem(QStringLiteral("Auto"), 0);
    for (const int chars : {32, 36, 40, 42, 48, 56})
        ui_->lineWidth->addItem(QStringLiteral("%1 chars").arg(chars), chars);
    ui_->leftOffset = new QComboBox(card);
    ui_->leftOffset->setObjectName("leftOffsetCombo");
    // Only the value 1 gets the singular label, so the list reads "0 chars", "1 char", "2 chars"
    // and so on.
    for (const int chars : {0, 1, 2, 3, 4, 6, 8, 10, 12})
        ui_->leftOffset->addItem(chars == 1 ? QStringLiteral("1 char") : QStringLiteral("%1 chars").arg(chars), chars);
    ui_->footer = new QLineEdit(card);
    ui_->footer->setObjectName("footerField");
    ui_->footer->setPlaceholderText(QStringLiteral("Thank you"));
    // The casts give the braced list one element type; pointers to QComboBox and QLineEdit side by
    // side would not compile in a range-based for.
    for (QWidget* control : {static_cast<QWidget*>(ui_->lineWidth), static_cast<QWidget*>(ui_->leftOffset),
                             static_cast<QWidget*>(ui_->footer)})
        control->setStyleSheet(hardwareFieldStyle());
    listsRow->addWidget(labelled(QStringLiteral("Receipt text width"), ui_->lineWidth, card), 1);
    QWidget* offsetBox = labelled(QStringLiteral("Thermal left offset"), ui_->leftOffset, card);
    offsetBox->setFixedWidth(210);
    listsRow->addWidget(offsetBox);
    listsRow->addWidget(labelled(QStringLiteral("Footer text"), ui_->footer, card), 1);
    body->addLayout(listsRow);

    ui_->fontSize = new PrintSliderRow(QStringLiteral("Windows font size"), 7, 14, 14, card);
    ui_->fontSize->setObjectName("fontSizeRow");
    body->addWidget(ui_->fontSize);
    ui_->autoCut = new ToggleSwitch(card);
    ui_->autoCut->setObjectName("autoCutSwitch");
    body->addWidget(switchRow(ui_->autoCut, QStringLiteral("Auto cut after receipt"),
                              QStringLiteral("Uses ESC/POS partial cut in Fast thermal raw mode. Keep this on for "
                                             "TVS/POS autocut printers."),
                              nullptr, card));
    ui_->sideMargins = new PrintSliderRow(QStringLiteral("Left/right margin"), 0, 50, 25, card);
    ui_->sideMargins->setObjectName("sideMarginRow");
    ui_->verticalMargins = new PrintSliderRow(QStringLiteral("Top/bottom margin"), 0, 50, 25, card);
    ui_->verticalMargins->setObjectName("verticalMarginRow");
    body->addWidget(ui_->sideMargins);
    body->addWidget(ui_->verticalMargins);

    auto* switches = new WrappingRowLayout(nullptr, 10);
    ui_->storeUid = new ToggleSwitch(card);
    ui_->storeUid->setObjectName("storeUidSwitch");
    ui_->taxBreakup = new ToggleSwitch(card);
    ui_->taxBreakup->setObjectName("taxBreakupSwitch");
    switches->addWidget(switchRow(ui_->storeUid, QStringLiteral("Print account UID"), QString(), nullptr, card), 1);
    switches->addWidget(switchRow(ui_->taxBreakup, QStringLiteral("Print tax breakup"), QString(), nullptr, card), 1);
    body->addLayout(switches);

    // Two lines at most: a long footer ends in an ellipsis.
    ui_->summary = ElidedLabel::make(QString(), QStringLiteral("layoutSummaryLabel"), card, false, 2);
    ui_->summary->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(pcMutedTextColor())));
    body->addWidget(ui_->summary);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* reset = new QPushButton(QStringLiteral("Reset Layout"), card);
    reset->setObjectName("resetLayoutButton");
    auto* saveTemplate = new QPushButton(QStringLiteral("Save Template"), card);
    saveTemplate->setObjectName("saveTemplateButton");
    saveTemplate->setStyleSheet(filledButtonStyle());
    buttons->addWidget(reset);
    buttons->addWidget(saveTemplate);
    body->addLayout(buttons);
    connect(reset, &QPushButton::clicked, this, &PrinterSection::resetPrintLayout);
    connect(saveTemplate, &QPushButton::clicked, this, &PrinterSection::save);
    // Must come after the last control is created and after buildLogoRows(), because it reads the
    // ui_ pointers at once to connect them, the logo switch and the logo width among them.
    connectLayoutControls();
    return card;
}

// Appends three rows to the body: the thumbnail with its name and buttons, the print switch, and
// the width slider. Only the first of these is returned.
QWidget* PrinterSection::buildLogoRows(QVBoxLayout* body)
{
    auto* logoRow = new QWidget(this);
    auto* row = new QHBoxLayout(logoRow);
    row->setContentsMargins(0, 0, 0, 0);
    ui_->logoThumbnail = new QLabel(logoRow);
    ui_->logoThumbnail->setObjectName("logoThumbnail");
    // The size is fixed because refreshLayout() scales the logo to it and makes it part of the
    // thumbnail's cache key; a label that grew with its content would change the key and force the
    // image to be loaded again.
    ui_->logoThumbnail->setFixedSize(72, 58);
    ui_->logoThumbnail->setAlignment(Qt::AlignCenter);
    auto* texts = new QVBoxLayout;
    // The picked file's name, as long as the user made it.
    ui_->logoName = ElidedLabel::make(QString(), QStringLiteral("logoNameLabel"), logoRow, true);
    texts->addWidget(ui_->logoName);
    texts->addWidget(helpText(QStringLiteral("PNG, JPG, JPEG and BMP logos are supported."), logoRow));
    auto* choose = new QPushButton(QStringLiteral("Choose Logo"), logoRow);
    choose->setObjectName("chooseLogoButton");
    ui_->clearLogo = new QPushButton(QStringLiteral("Clear"), logoRow);
    ui_->clearLogo->setObjectName("clearLogoButton");
    row->addWidget(ui_->logoThumbnail);
    row->addLayout(texts, 1);
    row->addWidget(choose);
    row->addWidget(ui_->clearLogo);
    body->addWidget(logoRow);
    connect(choose, &QPushButton::clicked, this, &PrinterSection::pickPrintLogo);
    connect(ui_->clearLogo, &QPushButton::clicked, this, &PrinterSection::clearPrintLogo);

    ui_->logoSwitch = new ToggleSwitch(this);
    ui_->logoSwitch->setObjectName("printLogoSwitch");
    body->addWidget(switchRow(ui_->logoSwitch, QStringLiteral("Print logo on bills"), QString(), &ui_->logoSubtitle,
                              this));
    // The label exists by now because switchRow() stored it through the pointer passed above.
    // refreshLayout() supplies its text.
    ui_->logoSubtitle->setObjectName("printLogoSubtitle");
    ui_->logoWidth = new PrintSliderRow(QStringLiteral("Logo width"), 60, 320, 26, this);
    ui_->logoWidth->setObjectName("logoWidthRow");
    body->addWidget(ui_->logoWidth);
    return logoRow;
}

// Carries user input into state_: each handler writes its own setting in state_.controls and then
// calls changed(). The chips are connected in buildLayoutCard() and the logo buttons in
// buildLogoRows(). Passing this as the context ends the connections when the section is destroyed.
void PrinterSection::connectLayoutControls()
{
    // activated is emitted for a choice by the user, not when code changes the current index, so
    // refreshLayout() can select an entry without triggering this handler. The two other combo
    // boxes below rely on the same signal.
    connect(ui_->templateStyle, &QComboBox::activated, this, [this](int index) {
        state_.controls.templateStyle = ui_->templateStyle->itemData(index).toString().toStdString();
        changed();
    });
    // Unlike activated, textChanged is also emitted when code changes the text. Code that fills
    // this field or the footer has to allow for that; refreshLayout() does it through
    // setFieldText().
    connect(ui_->customTemplate, &QPlainTextEdit::textChanged, this, [this] {
        state_.controls.customReceiptTemplate = ui_->customTemplate->toPlainText().toStdString();
        changed();
    });
    connect(ui_->logoSwitch, &ToggleSwitch::toggled, this, [this](bool on) {
        state_.controls.logoEnabled = on;
        changed();
    });
    connect(ui_->logoWidth, &PrintSliderRow::valueChanged, this, [this](double value) {
        state_.controls.logoWidth = roundedHalfAway(value);
        changed();
    });
    connect(ui_->lineWidth, &QComboBox::activated, this, [this](int index) {
        state_.controls.lineWidthChars = ui_->lineWidth->itemData(index).toInt();
        changed();
    });
    connect(ui_->leftOffset, &QComboBox::activated, this, [this](int index) {
        state_.controls.thermalLeftOffsetChars = ui_->leftOffset->itemData(index).toInt();
        changed();
    });
    connect(ui_->footer, &QLineEdit::textChanged, this, [this](const QString& text) {
        state_.controls.footerText = text.toStdString();
        changed();
    });
    // The size is kept as the slider's double; only the text shown beside it is limited to one
    // decimal.
    connect(ui_->fontSize, &PrintSliderRow::valueChanged, this, [this](double value) {
        state_.controls.windowsFontSize = value;
        changed();
    });
    connect(ui_->autoCut, &ToggleSwitch::toggled, this, [this](bool on) {
        state_.controls.thermalAutoCut = on;
        changed();
    });
    // One slider drives two margins. Moving it makes left and right equal, even if they differed
    // before: with 10 and 20 stored, a move to 12 sets both to 12. The top and bottom slider works
    // the same way.
    connect(ui_->sideMargins, &PrintSliderRow::valueChanged, this, [this](double value) {
        state_.controls.marginLeft = state_.controls.marginRight = roundedHalfAway(value);
        changed();
    });
    connect(ui_->verticalMargins, &PrintSliderRow::valueChanged, this, [this](double value) {
        state_.controls.marginTop = state_.controls.marginBottom = roundedHalfAway(value);
        changed();
    });
    connect(ui_->storeUid, &ToggleSwitch::toggled, this, [this](bool on) {
        state_.controls.showStoreUid = on;
        changed();
    });
    connect(ui_->taxBreakup, &ToggleSwitch::toggled, this, [this](bool on) {
        state_.controls.showTaxBreakup = on;
        changed();
    });
}

// The opposite direction to connectLayoutControls(): copies state_ into the controls, previews and
// summary. It may run at any time after the card is built, so it must not set off the handlers
// that write back to state_.
void PrinterSection::refreshLayout()
{
    // Built once from the current controls and used for the receipt preview and every kind's
    // preview, so they all show the same edits.
    const BillingPrinterSettings settings = state_.settingsFromControls();
    selectComboData(ui_->templateStyle, qs(state_.controls.templateStyle));
    ui_->templatePreview->setText(previewText(printer_settings::templatePreviewText(settings)));
    ui_->customBlock->setVisible(state_.controls.templateStyle == "custom");
    setFieldText(ui_->customTemplate, state_.controls.customReceiptTemplate);
    ui_->designerBlock->setVisible(state_.controls.templateStyle == "designer");
    for (const auto& [kind, preview] : ui_->kindPreviews)
        preview->setText(previewText(printer_settings::kindPreviewText(settings, kind)));
    for (const auto& [chip, field] : ui_->chips) {
        // setChecked() emits toggled when the value differs, which would run the chip's handler
        // and call changed() in the middle of this refresh. The blocker lasts for one pass of the
        // loop.
        const QSignalBlocker blocker(chip);
        chip->setChecked(state_.controls.*field);
    }

    // Tells whether a path is set, not whether the file exists. If the file has gone, the
    // thumbnail falls back to the icon, but Clear and the switch stay enabled so the user can
    // still remove the logo.
    const bool hasLogo = !state_.controls.logoPath.empty();
    // A picked logo waits for Save; until then the thumbnail shows the
    // picked file, not the stored copy it will replace.
    const QString logoPath = qs(state_.logoPreviewPath());
    const QFileInfo logoFile(logoPath);
    const QSize thumbnailSize = ui_->logoThumbnail->size();
    // Identifies the image by path, modification time, byte size and thumbnail size, for example
    // "logo.png|1000|2048|72x58". A file overwritten under the same path normally gets a new key.
    // The key is empty when no logo is set or the path is not a file.
    const QString logoKey = hasLogo && logoFile.isFile()
                                ? QStringLiteral("%1|%2|%3|%4x%5")
                                      .arg(logoPath)
                                      .arg(logoFile.lastModified().toMSecsSinceEpoch())
                                      .arg(logoFile.size())
                                      .arg(thumbnailSize.width())
                                      .arg(thumbnailSize.height())
                                : QString();
    // Loading and smooth scaling are done only when the key changes; other refreshes reuse the
    // stored pixmap. The key is saved even if loading fails, so an unreadable image is not tried
    // again until its key changes.
    if (logoKey != ui_->logoThumbnailKey) {
        ui_->logoThumbnailKey = logoKey;
        // QPixmap is null for a file it cannot decode, and the null is passed on rather than
        // scaled. Otherwise the image fits inside the label with its proportions kept: 300 by 100
        // becomes 72 by 24 in a label of 72 by 58.
        const QPixmap logo = logoKey.isEmpty() ? QPixmap() : QPixmap(logoPath);
        ui_->logoThumbnailPixmap =
            logo.isNull() ? QPixmap() : logo.scaled(thumbnailSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    // A null pixmap covers no logo, a missing file and an unreadable image alike; all three show
    // the picture icon.
    if (!ui_->logoThumbnailPixmap.isNull())
        ui_->logoThumbnail->setPixmap(ui_->logoThumbnailPixmap);
    else
        ui_->logoThumbnail->setPixmap(lineIconPixmap(LineIcon::Picture, pcMutedTextColor(), 32));
    ui_->logoName->setText(qs(state_.logoNameLine()));
    ui_->logoName->setToolTip(ui_->logoName->text());
    ui_->clearLogo->setEnabled(hasLogo);
    {
        // The position comes from logoOn(), while the switch's handler writes logoEnabled.
        // Blocking the signal keeps a refresh from storing the displayed position as if the user
        // had chosen it.
        const QSignalBlocker blocker(ui_->logoSwitch);
        ui_->logoSwitch->setChecked(state_.logoOn());
    }
    ui_->logoSwitch->setEnabled(hasLogo);
    ui_->logoSubtitle->setText(qs(state_.logoSwitchSubtitle()));
    ui_->logoWidth->setValue(state_.controls.logoWidth, QStringLiteral("%1px").arg(state_.controls.logoWidth));

    selectComboData(ui_->lineWidth, state_.controls.lineWidthChars, QStringLiteral("%1 chars").arg(state_.controls.lineWidthChars));
    selectComboData(ui_->leftOffset, state_.controls.thermalLeftOffsetChars,
                    QStringLiteral("%1 chars").arg(state_.controls.thermalLeftOffsetChars));
    setFieldText(ui_->footer, state_.controls.footerText);
    // A size of 9.5 is shown as "9.5 pt" and 10 as "10.0 pt".
    ui_->fontSize->setValue(state_.controls.windowsFontSize, oneDecimal(state_.controls.windowsFontSize) + QStringLiteral(" pt"));
    {
        // All three blockers last until the end of this block, so none of the switches reports its
        // new position as user input.
        const QSignalBlocker cut(ui_->autoCut);
        ui_->autoCut->setChecked(state_.controls.thermalAutoCut);
        const QSignalBlocker uid(ui_->storeUid);
        ui_->storeUid->setChecked(state_.controls.showStoreUid);
        const QSignalBlocker tax(ui_->taxBreakup);
        ui_->taxBreakup->setChecked(state_.controls.showTaxBreakup);
    }
    // The slider can show only one number, so it follows the left margin while the text gives
    // both: 10 and 20 put it at 10 with "10px / 20px". Below, the top margin leads in the same
    // way.
    ui_->sideMargins->setValue(state_.controls.marginLeft,
                               QStringLiteral("%1px / %2px").arg(state_.controls.marginLeft).arg(state_.controls.marginRight));
    ui_->verticalMargins->setValue(state_.controls.marginTop,
                                   QStringLiteral("%1px / %2px").arg(state_.controls.marginTop).arg(state_.controls.marginBottom));
    ui_->summary->setText(qs(state_.layoutSummary()));
    ui_->summary->setToolTip(ui_->summary->text());
}

// Opens the designer for one kind and takes over its layout if one comes back. Having no layout
// differs from having an empty one: without a value nothing changes, while an empty string is
// still handed to applyDesignerResult().
void PrinterSection::openDesigner(DesignKind kind)
{
    // The section may be destroyed before the launcher returns, and this pointer then becomes
    // null. It has to be tested before isVisible() or state_ is touched, since both go through
    // this. applyDesignerResult() stands last in the condition because it must run only when the
    // other checks have passed.
    const QPointer<PrinterSection> self(this);
    const std::optional<std::string> layout = launchPrinterDesigner(this, state_.designerRequest(kind));
    // A sheet closed meanwhile takes nothing.
    if (!self || !layout || !isVisible() || !state_.applyDesignerResult(kind, *layout))
        return;
    // Reached only when applyDesignerResult() returned true, so the controls and previews are
    // redrawn from the updated state before applyLiveSettings() is called.
    refresh();
    applyLiveSettings();
}

// Resets the state first and then redraws from it; the other order would leave the old values on
// screen. Unlike openDesigner(), it does not call applyLiveSettings() itself.
void PrinterSection::resetPrintLayout()
{
    state_.resetPrintLayout();
    refresh();
}

} // namespace billing_dashboard_screen
