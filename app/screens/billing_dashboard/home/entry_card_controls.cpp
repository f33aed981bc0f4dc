/*
 * Small widgets for the product entry card: shortcut key caps, the scanner mode toggle, the status
 * line, the quantity stepper and a modal help dialog. They hold no billing state. The toggle, the
 * stepper and the help button only emit signals, and the owner answers by calling setters such as
 * setMode or by editing the field. Theme colours reach the key cap and stepper through
 * setDashboardStyleSheet, while the toggle and status line are painted in a tone and skip work
 * when nothing they show has changed. Much of the code avoids a new layout pass, since these
 * widgets change while a code is being scanned.
 */
#include "screens/billing_dashboard/home/entry_card_controls.h"

#include "components/line_icons.h"
#include "components/rounded_panel.h"
#include "components/settled_layouts.h"
#include "screens/billing_dashboard/shared/catalogue_icons.h"
#include "screens/billing_dashboard/shared/dashboard_icons.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QToolButton>

namespace billing_dashboard_screen {

namespace {

// Fixed colours that do not follow the appearance. The first three tint the status line by tone,
// the last two are the text and box of the toggle when it is on.
const QColor kStatusGreen(0x0F, 0x7B, 0x5F);
const QColor kStatusRed(0xD8, 0x45, 0x2F);
const QColor kStatusBrown(0x8A, 0x6D, 0x2E);
const QColor kReadyGreen(0x22, 0xC5, 0x5E);
const QColor kReadyBox(0x12, 0x3A, 0x24);

} // namespace

// Keeps order and duplicates; the std::string bytes are read as UTF-8. An empty vector gives an
// empty list.
QStringList toQStringList(const std::vector<std::string>& texts)
{
    QStringList list;
    for (const std::string& text : texts)
        list << QString::fromStdString(text);
    return list;
}

// --- Key cap -----------------------------------------------------------------

namespace {

// All three colours go in through one arg call, so a colour's own text is not searched for further
// placeholders. The thicker bottom border gives the raised key look.
QString keyCapStyle(const QColor& background, const QColor& foreground, const QColor& border)
{
    return QStringLiteral("QLabel { background: %1; color: %2; border: 1px solid %3; border-bottom-width: 2px;"
                          " border-radius: 5px; padding: 0 6px; }")
        .arg(cssColor(background), cssColor(foreground), cssColor(border));
}

} // namespace

ShortcutKeyCap::ShortcutKeyCap(const QString& label, bool inlineCap, QWidget* parent) : QLabel(label, parent)
{
    setObjectName("shortcutKeyCap");
    setAlignment(Qt::AlignCenter);
    // An inline cap is lower but wider at the least (22 high, 54 wide) than a free-standing one
    // (24 high, 40 wide). Only the height is fixed, so a longer label can still widen the cap.
    setFixedHeight(inlineCap ? 22 : 24);
    setMinimumWidth(inlineCap ? 54 : 40);
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 0.85);
    setFont(bold);
    // In the colours of the appearance, which it follows with the window.
    setDashboardStyleSheet(this, [](const DashboardColors& colors) {
        return keyCapStyle(colors.surfaceAlt, colors.text, colors.slotBorder);
    });
}

void ShortcutKeyCap::setColors(const QColor& background, const QColor& foreground)
{
    // The border colour is read from the theme at the moment of this call and baked into the
    // sheet, while the other two come from the caller.
    setStyleSheet(keyCapStyle(background, foreground, dashboardColors().slotBorder));
}

// --- Scanner toggle ------------------------------------------------------------

// A widget painted in a colour of its own, which changes without a style
// sheet set anew: that would restyle it and lay out the entry card around it
// again. The scanner toggle's word and help button (grey or green at Ctrl+M)
// and the status line's words (red or green as a code is typed) change colour
// often.
template <class Base>
class Toned : public Base
{
public:
    using Base::Base;

    void setTone(const QColor& color)
    {
        // tone_ starts as an invalid QColor, so the first valid colour passes this test. After
        // that, setting the same colour again costs no repaint.
        if (color == tone_)
            return;
        tone_ = color;
        // The base is a template parameter, so update() has to be reached through this-> to be
        // found. It schedules a repaint only and leaves the size hint and the layout alone.
        this->update();
    }

protected:
    const QColor& tone() const { return tone_; }

private:
    QColor tone_;
};

class ToneLabel : public Toned<QLabel>
{
public:
    using Toned::Toned;

protected:
    // Replaces QLabel's painting altogether, so only text() is drawn, as plain text. Rich text or
    // a pixmap set on such a label would not show as such.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(tone());
        painter.drawText(contentsRect(), int(alignment()), text());
    }
};

class ToneButton : public Toned<QToolButton>
{
public:
    using Toned::Toned;

protected:
    // A round outline and its letter, drawn once as a picture for each
    // colour.
    void paintEvent(QPaintEvent*) override
    {
        rounded_panel::paintGlyphFace(*this, text(), {Qt::transparent, tone(), 1, 8}, tone());
    }
};

// Builds the row, wires the two signals and ends in the on mode. The fixed size keeps the card
// still when the word changes between "Ready" and "Machine".
ScanModeToggle::ScanModeToggle(QWidget* parent) : QFrame(parent)
{
    setObjectName("scanModeToggle");
    setFixedSize(142, 36);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 4, 0);
    row->setSpacing(4);
    icon_ = new QLabel(this);
    icon_->setObjectName("scanModeIcon");
    word_ = new ToneLabel(this);
    word_->setObjectName("scanModeWord");
    QFont bold = word_->font();
    bold.setBold(true);
    word_->setFont(bold);
    help_ = new ToneButton(this);
    help_->setObjectName("scanModeHelpButton");
    help_->setText(QStringLiteral("i"));
    help_->setToolTip(QStringLiteral("Scanner machine setup"));
    help_->setAutoRaise(true);
    help_->setFont(bold);
    help_->setFixedSize(18, 18);
    // Tab reaches both; a click leaves the focus in the product field.
    help_->setFocusPolicy(Qt::TabFocus);
    switch_ = new QCheckBox(this);
    switch_->setObjectName("scanModeSwitch");
    switch_->setFocusPolicy(Qt::TabFocus);
    row->addWidget(icon_);
    row->addWidget(word_, 1);
    row->addWidget(help_);
    row->addWidget(switch_);
    connect(help_, &QToolButton::clicked, this, &ScanModeToggle::helpRequested);
    // clicked comes from the user and not from setChecked, so neither the line below nor setMode
    // can start a loop. By now the box has already flipped itself. Example: the mode is off and
    // the user clicks, so checked is true; the box goes back to off, changeRequested(true) is
    // emitted, and the switch moves only when the owner calls setMode(true).
    connect(switch_, &QCheckBox::clicked, this, [this](bool checked) {
        // The switch shows the home's mode, not its own click.
        switch_->setChecked(!checked);
        emit changeRequested(checked);
    });
    // Has to come last, as setMode uses the switch, the word, the help button and the icon made
    // above.
    setMode(true);
}

// The one place where the shown mode changes. It emits nothing, so the owner can call it in answer
// to changeRequested.
void ScanModeToggle::setMode(bool on)
{
    switch_->setChecked(on);
    word_->setText(on ? QStringLiteral("Ready") : QStringLiteral("Machine"));
    const DashboardColors colors = dashboardColors();
    const QColor fore = on ? kReadyGreen : colors.mutedText;
    const QColor back = on ? kReadyBox : colors.surfaceAlt;
    // The switch and word are already set above; only the recolouring is skipped. Both colours are
    // compared because the off colours come from the theme, so calling this again with the same
    // mode after a change of appearance still redraws. On the first call both stored colours are
    // invalid and nothing is skipped.
    if (fore == fore_ && back == back_)
        return;
    fore_ = fore;
    back_ = back;
    word_->setTone(fore);
    help_->setTone(fore);
    icon_->setPixmap(catalogueIconPixmap(CatalogueIcon::Barcode, fore, 20));
    // The frame paints its own box from back_ and fore_, so it needs a repaint of its own besides
    // those of its children.
    update();
}

QToolButton* ScanModeToggle::helpButton() const
{
    return help_;
}

QString ScanModeToggle::word() const
{
    return word_->text();
}

void ScanModeToggle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    rounded_panel::draw(painter, rect(), {back_, fore_, 1, 8});
}

// Blocks in exec() until the dialog is closed. The dialog lives on the stack and owns its widgets,
// so they all go when the function returns.
void showScannerMachineSetupDialog(QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setObjectName("scannerMachineSetupDialog");
    dialog.setWindowTitle(QStringLiteral("Scanner Machine Setup"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* title = new QLabel(QStringLiteral("Scanner Machine Setup"), &dialog);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    title->setFont(titleFont);
    layout->addWidget(title);
    auto* scroll = new QScrollArea(&dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Made without a parent; setWidget below hands it to the scroll area, which then owns it.
    auto* body = new QWidget;
    auto* steps = new QVBoxLayout(body);
    // Icon, heading and text of one row. The texts are literals read as UTF-8 and are put into
    // rich text unescaped, so a "<" or "&" in them would count as markup.
    struct Step
    {
        QPixmap icon;
        const char* title;
        const char* text;
    };
    const QColor ink = pcTextColor();
    const Step kSteps[] = {
        {lineIconPixmap(LineIcon::Bluetooth, ink, 20), "Pair the scanner",
         "Connect the scanner through USB or pair it from Windows Bluetooth settings. The scanner should type into "
         "the focused field."},
        {lineIconPixmap(LineIcon::Keyboard, ink, 20), "Use HID Keyboard mode",
         "Most Bluetooth scanners have a setup barcode for HID Keyboard mode. Scan that setup barcode from the scanner "
         "manual."},
        {lineIconPixmap(LineIcon::Enter, ink, 20), "Set suffix to Enter/CR",
         "Set the scanner suffix to Enter or CR so the product is added to the bill immediately after a scan."},
        {catalogueIconPixmap(CatalogueIcon::Barcode, ink, 20), "Save product barcodes",
         "Add the barcode inside each product first. Unknown barcodes will not be added in Scanner Machine Mode."},
        {lineIconPixmap(LineIcon::Plug, ink, 20), "Scanner on PC",
         "USB scanners usually work immediately. Bluetooth scanners must be paired in Windows and configured as HID "
         "Keyboard scanners."},
    };
    // Numbers the text labels in the order of the table, from scannerSetupStep0 to
    // scannerSetupStep4. Moving a step in the table therefore changes its object name.
    int index = 0;
    for (const Step& step : kSteps) {
        auto* row = new QHBoxLayout;
        auto* icon = new QLabel(body);
        icon->setPixmap(step.icon);
        icon->setFixedSize(32, 32);
        icon->setAlignment(Qt::AlignCenter);
        icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;").arg(cssColor(pcSurfaceAltColor())));
        // The placeholders are filled by number, not by place: %3 is the muted colour though it
        // stands before %2. One arg call fills all three, so a percent sign in a step's text is
        // left as it is.
        auto* text = new QLabel(QStringLiteral("<b>%1</b><br><span style='color:%3'>%2</span>")
                                    .arg(QString::fromUtf8(step.title), QString::fromUtf8(step.text),
                                         cssColor(pcMutedTextColor())),
                                body);
        text->setObjectName(QStringLiteral("scannerSetupStep%1").arg(index++));
        text->setWordWrap(true);
        row->addWidget(icon, 0, Qt::AlignTop);
        row->addWidget(text, 1);
        steps->addLayout(row);
    }
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);
    auto* gotIt = new QPushButton(QStringLiteral("Got it"), &dialog);
    gotIt->setObjectName("scannerSetupGotItButton");
    QObject::connect(gotIt, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addWidget(gotIt, 0, Qt::AlignRight);
    dialog.resize(460, 520);
    dialog.exec();
}

// --- Status line -----------------------------------------------------------------

ProductEntryStatusLine::ProductEntryStatusLine(QWidget* parent) : QFrame(parent)
{
    setObjectName("productEntryStatus");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(6);
    icon_ = new QLabel(this);
    // Painted in the colour of what it says, which goes from red to green in
    // the middle of a typed code: not restyled, as a style sheet would have it.
    text_ = new ToneLabel(this);
    text_->setObjectName("productEntryStatusText");
    // Ignored across the width, so a long message cannot push the card wider. The label takes what
    // the row leaves it and elide() cuts the text to fit.
    text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(icon_);
    row->addWidget(text_, 1);
    hide();
}

// No status clears the text and hides the line. Otherwise the tone picks the colour, the hint flag
// and tone pick the icon, and elide() puts as much of the text as fits into the label.
void ProductEntryStatusLine::setStatus(const std::optional<billing_home::ProductEntryStatusText>& status)
{
    if (!status) {
        fullText_.clear();
        hide();
        return;
    }
    using billing_home::EntryStatusTone;
    fullText_ = QString::fromStdString(status->text);
    // Any tone other than Matched or Refused gets brown.
    color_ = status->tone == EntryStatusTone::Matched ? kStatusGreen
        : status->tone == EntryStatusTone::Refused    ? kStatusRed
                                                      : kStatusBrown;
    enum Kind { Typing, Hint, Matched, Refused };
    // A hint wins over the tone for the icon but not for the colour: a hint with the Matched tone
    // shows the Enter icon in green.
    const Kind kind = status->hint                                 ? Hint
                      : status->tone == EntryStatusTone::Matched ? Matched
                      : status->tone == EntryStatusTone::Refused ? Refused
                                                                 : Typing;
    // iconKind_ starts at -1, which no Kind equals, so the first status sets its icon.
    if (kind != iconKind_ || color_ != iconColor_) {
        iconKind_ = kind;
        iconColor_ = color_;
        // A scanner's code goes from one look to another on every scan:
        // each icon is drawn once.
        const auto key = std::make_pair(int(kind), color_.rgba());
        auto icon = icons_.find(key);
        if (icon == icons_.end()) {
            constexpr int size = 16;
            icon = icons_.emplace(key, kind == Hint      ? lineIconPixmap(LineIcon::Enter, color_, size)
                                       : kind == Matched ? lineIconPixmap(LineIcon::Check, color_, size)
                                       : kind == Refused ? dashboardIconPixmap(DashboardIcon::Warning, color_, size)
                                                         : catalogueIconPixmap(CatalogueIcon::Edit, color_, size))
                       .first;
        }
        icon_->setPixmap(icon->second);
    }
    text_->setTone(color_);
    // Shown at the first character of a scanned code and hidden when its
    // line is added: the card is laid out once, after both.
    setVisibleLaidOutLater(this, true);
    // Comes after fullText_ is set. If the later layout gives the label another width, resizeEvent
    // elides again.
    elide();
}

// Gives the whole message, not the elided one. isHidden asks whether the line itself was hidden,
// so the text is also reported while the window around it is not on screen.
QString ProductEntryStatusLine::text() const
{
    return isHidden() ? QString() : fullText_;
}

// The colour of the last status given. It stays when the status is cleared, so it means something
// only while text() is not empty.
QColor ProductEntryStatusLine::textColor() const
{
    return color_;
}

void ProductEntryStatusLine::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    elide();
}

// Text, width and font together decide the result, so when none has changed the label is left
// alone and setText causes no layout work.
void ProductEntryStatusLine::elide()
{
    // A label not yet laid out can be very narrow; a width of 25, for instance, counts as 40.
    const int width = std::max(text_->width(), 40);
    if (fullText_ == elidedFrom_ && width == elidedWidth_ && text_->font() == elidedFont_)
        return;
    elidedFrom_ = fullText_;
    elidedWidth_ = width;
    elidedFont_ = text_->font();
    text_->setText(text_->fontMetrics().elidedText(fullText_, Qt::ElideRight, width));
    // The tooltip carries the whole message, so what was cut off can still be read.
    text_->setToolTip(fullText_);
}

// --- Quantity stepper ------------------------------------------------------------

DesktopQuantityStepper::DesktopQuantityStepper(QWidget* parent) : QFrame(parent)
{
    setObjectName("desktopQuantityStepper");
    setFixedSize(104, 38);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Both buttons are 30 wide and as high as the frame, which leaves 44 of the 104 for the field.
    const auto button = [this](const char* name, const QString& glyph, const QString& tip) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromUtf8(name));
        b->setText(glyph);
        b->setToolTip(tip);
        b->setFixedSize(30, 38);
        b->setAutoRaise(true);
        // Tab reaches them; a click leaves the focus in the quantity field.
        b->setFocusPolicy(Qt::TabFocus);
        return b;
    };
    auto* minus = button("entryQuantityDecrease", QStringLiteral("\u2212"), QStringLiteral("Decrease quantity"));
    auto* plus = button("entryQuantityIncrease", QStringLiteral("+"), QStringLiteral("Increase quantity"));
    field_ = new QLineEdit(this);
    field_->setObjectName("entryQuantityField");
    field_->setAlignment(Qt::AlignCenter);
    field_->setMaxLength(4);
    field_->setPlaceholderText(QStringLiteral("QTY"));
    field_->setToolTip(QStringLiteral("QTY"));
    // Lets through up to four digits and minus signs in any order, and an empty field. "-12"
    // passes, but so do "-" and "1-2", so a reader of the field must still parse the text and
    // handle a failure. The validator limits typing; setText from code is not held back by it.
    field_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-0-9]{0,4}")), field_));
    QFont bold = field_->font();
    bold.setBold(true);
    field_->setFont(bold);
    row->addWidget(minus);
    row->addWidget(field_, 1);
    row->addWidget(plus);
    decrease_ = minus;
    increase_ = plus;
    connect(minus, &QToolButton::clicked, this, &DesktopQuantityStepper::decreaseRequested);
    connect(plus, &QToolButton::clicked, this, &DesktopQuantityStepper::increaseRequested);
    // In the colours of the appearance, which it follows with the window.
    setDashboardStyleSheet(this, [](const DashboardColors& colors) {
        // The frame rule is tied to the object name, so the rounded border lands on the stepper
        // alone. The field is transparent and shows the frame's background.
        return QStringLiteral("QFrame#desktopQuantityStepper { border: 1px solid %1; border-radius: 8px;"
                              " background: %2; }"
                              "QLineEdit { border: none; background: transparent; color: %3; }"
                              "QToolButton { color: %4; font-weight: bold; font-size: 16px; border: none; }")
            .arg(cssColor(colors.slotBorder), cssColor(colors.surfaceAlt), cssColor(colors.text),
                 cssColor(colors.accentStrong));
    });
}

} // namespace billing_dashboard_screen
