/*
 * Shows the business profile card, with an icon, a description and a row of preset chips, and
 * words the guide for each preset. A click on a chip does not change the card's preset:
 * selectPreset() passes the key to one of two callbacks, for the guide or for saving, and the card
 * takes a new key when setState() is called. applyColors() brings the style sheet, icon,
 * description and checked chip in line with presetKey_; the constructor, setState(), chip clicks
 * and the appearance signal all run it.
 */
#include "screens/billing_dashboard/shared/business_preset_card.h"

#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/logic/business_presets.h"
#include "screens/billing_dashboard/shared/slot_operation_dialogs.h"
#include "screens/billing_dashboard/shared/view_kit.h"
#include "services/shell/appearance_service.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTextLayout>
#include <QVBoxLayout>

namespace billing_dashboard_screen {

namespace {

// The outlined preset icons, drawn on a 24-unit square like the dashboard's
// own icons.
void paintPresetIcon(QPainter& p, const std::string& icon, const QColor& color, const QRectF& box)
{
    // The smaller side sets the scale and the drawing is centred, so a box that is not square does
    // not distort the icon. At 26 pixels the 1.8 pen comes out about 1.95 pixels wide.
    const qreal side = std::min(box.width(), box.height());
    p.save();
    p.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    p.scale(side / 24.0, side / 24.0);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // The name is compared exactly; one that matches no branch gets the wrench at the end.
    if (icon == "storefront") {
        // Awning over a shop front with a door.
        QPainterPath awning;
        awning.moveTo(3, 9);
        awning.lineTo(4.5, 4);
        awning.lineTo(19.5, 4);
        awning.lineTo(21, 9);
        awning.closeSubpath();
        p.drawPath(awning);
        p.drawLine(QPointF(9, 4), QPointF(8.3, 9));
        p.drawLine(QPointF(15, 4), QPointF(15.7, 9));
        p.drawRect(QRectF(4.5, 9, 15, 11));
        p.drawRect(QRectF(10, 14, 4, 6));
    } else if (icon == "restaurant_menu") {
        // Fork and knife.
        p.drawLine(QPointF(7, 3), QPointF(7, 21));
        p.drawLine(QPointF(4.5, 3), QPointF(4.5, 8));
        p.drawLine(QPointF(9.5, 3), QPointF(9.5, 8));
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // Starting at 180 and spanning 180 gives the lower half, from (4.5, 8) to (9.5, 8), which
        // joins the ends of the outer prongs.
        p.drawArc(QRectF(4.5, 5.5, 5, 5), 180 * 16, 180 * 16);
        QPainterPath knife;
        knife.moveTo(17, 21);
        knife.lineTo(17, 3);
        knife.cubicTo(14, 5, 14, 11, 14.5, 13);
        knife.lineTo(17, 13);
        p.drawPath(knife);
    } else if (icon == "local_bar") {
        // Cocktail glass.
        QPainterPath glass;
        glass.moveTo(4, 4);
        glass.lineTo(20, 4);
        glass.lineTo(12, 13);
        glass.closeSubpath();
        p.drawPath(glass);
        p.drawLine(QPointF(6.5, 7), QPointF(17.5, 7));
        p.drawLine(QPointF(12, 13), QPointF(12, 20));
        p.drawLine(QPointF(8, 20), QPointF(16, 20));
    } else if (icon == "scale") {
        // Kitchen scale: pan, body and dial.
        p.drawLine(QPointF(5, 4), QPointF(19, 4));
        p.drawLine(QPointF(12, 4), QPointF(12, 7));
        p.drawRoundedRect(QRectF(4, 7, 16, 13), 3, 3);
        p.drawEllipse(QPointF(12, 13.5), 4, 4);
        p.drawLine(QPointF(12, 13.5), QPointF(14, 11.5));
    } else if (icon == "checkroom") {
        // Clothes hanger.
        QPainterPath hook;
        hook.moveTo(10, 7);
        hook.cubicTo(10, 4, 14, 4, 14, 7);
        // The hook ends at (12, 10.5), the point where the body path starts, so the two paths
        // meet.
        hook.cubicTo(14, 8.5, 12, 9, 12, 10.5);
        p.drawPath(hook);
        QPainterPath body;
        body.moveTo(12, 10.5);
        body.lineTo(21, 17);
        body.lineTo(21, 18.5);
        body.lineTo(3, 18.5);
        body.lineTo(3, 17);
        body.closeSubpath();
        p.drawPath(body);
    } else if (icon == "construction") {
        // Hammer.
        QPainterPath head;
        head.moveTo(5, 6);
        head.lineTo(13, 3.5);
        head.lineTo(16, 6.5);
        head.lineTo(13.5, 9);
        head.lineTo(8, 9);
        head.closeSubpath();
        p.drawPath(head);
        p.drawLine(QPointF(12, 8.5), QPointF(20, 20));
        p.drawLine(QPointF(5, 6), QPointF(3.5, 9.5));
    } else if (icon == "medication") {
        // Pill bottle with a cross.
        p.drawRoundedRect(QRectF(6, 3, 12, 4), 1, 1);
        p.drawRoundedRect(QRectF(5, 7, 14, 14), 2, 2);
        p.drawLine(QPointF(12, 11), QPointF(12, 17));
        p.drawLine(QPointF(9, 14), QPointF(15, 14));
    } else if (icon == "inventory") {
        // Box with a lid.
        p.drawRect(QRectF(3, 4, 18, 5));
        p.drawRect(QRectF(4.5, 9, 15, 11));
        p.drawLine(QPointF(9.5, 13), QPointF(14.5, 13));
    } else {
        // A wrench in a circle.
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(8.5, 15.5), QPointF(12.5, 11.5));
        // Starts at the lower right and runs 270 degrees over the top to the lower left, leaving
        // the quarter at the bottom open.
        p.drawArc(QRectF(11, 7, 6, 6), -45 * 16, 270 * 16);
    }
    p.restore();
}

QPixmap presetIconPixmap(const std::string& icon, const QColor& color, int size)
{
    // Twice the pixels keep the icon sharp on dense screens: size 26 gives 52 by 52 pixels, while
    // the device pixel ratio keeps the painter's coordinates at 0 to 26.
    const qreal ratio = 2.0;
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap holds undefined pixels, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintPresetIcon(painter, icon, color, QRectF(0, 0, size, size));
    return pixmap;
}

// A word-wrapped label that keeps to two lines and ends the second with an
// ellipsis when the text is longer.
class TwoLineLabel : public QLabel
{
public:
    explicit TwoLineLabel(QWidget* parent) : QLabel(parent)
    {
        setWordWrap(true);
        // With its width hint ignored, a long description does not widen the card; the label takes
        // the width it is given and shortens the text to fit.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

    // fullText_ keeps the whole text, as text() may hold a shortened one. Eliding starts from it
    // each time, so words come back when the label grows wider.
    void setFullText(const QString& text)
    {
        fullText_ = text;
        setToolTip(text);
        elide();
    }
    const QString& fullText() const { return fullText_; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    // Breaks the full text into lines to find where the second one starts. The first line is taken
    // whole, and everything from the start of the second is elided to the width of one line. A
    // text of three lines thus keeps its first line and gets an ellipsis in the second, while one
    // that fits on a single line is shown unchanged.
    void elide()
    {
        const QFontMetrics metrics(font());
        // The floor of 40 gives the line breaking a usable width while the label has little or
        // none.
        const int width = std::max(40, contentsRect().width());
        QTextLayout layout(fullText_, font());
        layout.beginLayout();
        QString shown;
        for (int lineIndex = 0;; ++lineIndex) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            const QString part = fullText_.mid(line.textStart(), line.textLength());
            if (lineIndex == 1) {
                const QString rest = fullText_.mid(line.textStart());
                shown += metrics.elidedText(rest, Qt::ElideRight, width);
                break;
            }
            shown += part;
        }
        layout.endLayout();
        // Room for two lines and two spare pixels: with a line spacing of 15 the limit is 32.
        setMaximumHeight(metrics.lineSpacing() * 2 + 2);
        // setText() can cause a new layout and with it another resize, so an unchanged text is not
        // set again.
        if (shown != text())
            setText(shown);
    }

    QString fullText_;
};

} // namespace

// The key decides the wording: its title goes into the heading and, in lower case, into the
// sentence, and businessPresetUsesKot() picks one of the two workflow lines.
GuideInfo businessPresetGuideInfo(std::string_view key)
{
    const BusinessPresetDetails details = businessPresetDetails(key);
    const QString title = qs(details.title);
    return GuideInfo{
        title + QStringLiteral(" Preset"),
        QStringLiteral("Adjusts product setup options for %1 businesses.").arg(title.toLower()),
        {QStringLiteral("Presets hide unnecessary product fields for simpler setup."),
         businessPresetUsesKot(key)
             ? QStringLiteral("Restaurant and bar profiles keep KOT/token workflow available.")
             : QStringLiteral("Shop profiles keep the billing flow focused on products, stock, credit and payments."),
         QStringLiteral("Changing preset is logged in the product change log.")},
    };
}

// Either callback may be empty, as selectPreset() tests them before calling. The key is normalised
// at once because the chips are matched against it by exact text.
BusinessPresetCard::BusinessPresetCard(const std::string& presetKey, bool guideMode, ShowGuide showGuide,
                                       SavePreset savePreset, QWidget* parent)
    : QFrame(parent),
      presetKey_(normalizeBusinessPreset(std::string_view(presetKey))),
      guideMode_(guideMode),
      showGuide_(std::move(showGuide)),
      savePreset_(std::move(savePreset))
{
    setObjectName("businessPresetCard");
    setAttribute(Qt::WA_StyledBackground);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 16);
    layout->setSpacing(12);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    icon_ = new QLabel(this);
    icon_->setObjectName("businessPresetIcon");
    icon_->setFixedSize(44, 44);
    icon_->setAlignment(Qt::AlignCenter);
    top->addWidget(icon_, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* heading = new QLabel(QStringLiteral("Business Profile"), this);
    heading->setObjectName("businessPresetHeading");
    texts->addWidget(heading);
    description_ = new TwoLineLabel(this);
    description_->setObjectName("businessPresetDescription");
    texts->addWidget(description_);
    texts->addStretch(1);
    // Together with the stretch at the end, this centres the two texts vertically beside the icon.
    texts->insertStretch(0, 1);
    top->addLayout(texts, 1);
    layout->addLayout(top);

    auto* chipsHost = new QWidget(this);
    chipsHost->setObjectName("businessPresetChips");
    auto* flow = new detail::ChipFlowLayout(chipsHost, 8);
    for (std::string_view key : kBusinessPresetKeys) {
        auto* chip = new QPushButton(qs(businessPresetDetails(key).title), chipsHost);
        // The length is passed along because a string_view need not end in a null character.
        chip->setObjectName(QStringLiteral("businessPresetChip_%1").arg(QLatin1String(key.data(), int(key.size()))));
        chip->setProperty("presetKey", QString::fromLatin1(key.data(), int(key.size())));
        chip->setCursor(Qt::PointingHandCursor);
        chip->setAutoDefault(false);
        chip->setCheckable(true);
        chip->setFocusPolicy(Qt::TabFocus);
        // An owned copy for the click handler, which runs long after the loop variable is gone.
        const std::string chipKey(key);
        // A click never unchecks the chip on its own: what is checked follows
        // the controller's preset.
        connect(chip, &QPushButton::clicked, this, [this, chipKey] {
            // Qt has already toggled the clicked chip at this point. With preset A shown, a click
            // on B checks B until this call restores A; B is checked for good once setState()
            // brings its key.
            applyColors();
            selectPreset(chipKey);
        });
        chips_.append(chip);
        flow->addWidget(chip);
    }
    layout->addWidget(chipsHost);

    // The style sheet holds fixed colour values, so it has to be written again when the appearance
    // changes.
    connect(&AppearanceService::instance(), &AppearanceService::changed, this, &BusinessPresetCard::applyColors);
    // Comes last because it needs the icon, the description and the chips to exist; it also fills
    // in the description and checks the current chip for the first time.
    applyColors();
}

void BusinessPresetCard::setState(const std::string& presetKey, bool guideMode)
{
    presetKey_ = normalizeBusinessPreset(std::string_view(presetKey));
    guideMode_ = guideMode;
    applyColors();
}

// Returns null when no chip carries the key. The key is compared as given, without being
// normalised.
QPushButton* BusinessPresetCard::chip(std::string_view key) const
{
    for (QPushButton* chip : chips_)
        if (chip->property("presetKey").toString().toStdString() == key)
            return chip;
    return nullptr;
}

// In guide mode a click does not save, even when there is no guide callback.
void BusinessPresetCard::selectPreset(const std::string& key)
{
    if (guideMode_) {
        if (showGuide_)
            showGuide_(businessPresetGuideInfo(key));
        return;
    }
    if (savePreset_)
        savePreset_(key);
}

void BusinessPresetCard::applyColors()
{
    const DashboardColors c = dashboardColors();
    const BusinessPresetDetails details = businessPresetDetails(presetKey_);
    QColor tile = c.accent;
    tile.setAlphaF(c.light ? 0.14 : 0.2);
    // Each arg() call fills the lowest-numbered placeholders left, so the calls must keep this
    // order: %1 and %2, the parts of the icon's ground in %3 to %6, then %7 to %12. The focus rule
    // thickens the border by one pixel and takes one off the padding, 2 + 4 against 1 + 5, so a
    // chip keeps its size when focused.
    setStyleSheet(
        QStringLiteral("#businessPresetCard { background-color: %1; border: 1px solid %2; border-radius: 14px; }"
                       "#businessPresetCard QLabel { background: transparent; }"
                       "#businessPresetCard #businessPresetIcon { background-color: rgba(%3, %4, %5, %6); border-radius: 12px; }"
                       "#businessPresetHeading { color: %7; font-weight: bold; font-size: 16px; }"
                       "#businessPresetDescription { color: %8; font-size: 12px; }"
                       "#businessPresetChips { background: transparent; }"
                       "#businessPresetChips QPushButton { background-color: %9; color: %7; border: 1px solid %10;"
                       " border-radius: 13px; padding: 5px 14px; }"
                       "#businessPresetChips QPushButton:hover { border-color: %11; }"
                       "#businessPresetChips QPushButton:checked { background-color: %11; color: %12;"
                       " border-color: %11; }"
                       "#businessPresetChips QPushButton:focus { border: 2px solid %11; padding: 4px 13px; }")
            .arg(cssColor(c.surface), cssColor(c.sectionBorder))
            .arg(tile.red())
            .arg(tile.green())
            .arg(tile.blue())
            .arg(tile.alphaF(), 0, 'f', 2)
            .arg(cssColor(c.text), cssColor(c.mutedText), cssColor(c.surfaceAlt), cssColor(c.slotBorder),
                 cssColor(c.accentStrong), cssColor(c.light ? QColor(Qt::white) : QColor::fromRgb(0xFF05080D))));
    icon_->setPixmap(presetIconPixmap(details.icon, c.accent, 26));
    // The cast relies on the constructor having created description_ as a TwoLineLabel.
    static_cast<TwoLineLabel*>(description_)->setFullText(qs(details.description));
    // setChecked() does not emit clicked(), so this does not lead back into selectPreset().
    for (QPushButton* chip : chips_)
        chip->setChecked(chip->property("presetKey").toString().toStdString() == presetKey_);
}

} // namespace billing_dashboard_screen
