/*
 * A push button that draws a choice with a title, lines of text and a corner badge as labels
 * inside it. setContent stores the texts and the selected state, then recolours the card and fits
 * its height. The colours are worked out again when the appearance changes, and the height
 * whenever a style or font change reaches the card.
 */
#include "screens/billing_dashboard/stock/stock_choice_card.h"

#include "components/line_icons.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "services/shell/appearance_service.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>

#include <algorithm>

namespace billing_dashboard_screen {

// Leaves texts and colours unset, so call setContent before the card is shown.
StockChoiceCard::StockChoiceCard(const QColor& color, bool filled, const QString& badge, QWidget* parent)
    : QPushButton(parent), color_(color), filled_(filled), badgeText_(badge)
{
    setCursor(Qt::PointingHandCursor);
    setAutoDefault(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    title_ = new QLabel(this);
    title_->setObjectName("choiceTitle");
    QFont bold = title_->font();
    bold.setWeight(QFont::Bold);
    title_->setFont(bold);
    lines_ = new QLabel(this);
    lines_->setObjectName("choiceLines");
    column->addWidget(title_);
    column->addWidget(lines_);
    layout->addLayout(column, 1);
    badge_ = new QLabel(this);
    badge_->setObjectName("choiceBadge");
    layout->addWidget(badge_, 0, Qt::AlignTop);
    // The labels cover most of the button; letting the mouse through means hover and clicks land
    // on the button itself.
    for (QLabel* label : {title_, lines_, badge_})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Bound to this object, so the connection ends with the card.
    connect(&AppearanceService::instance(), &AppearanceService::changed, this, &StockChoiceCard::applyColors);
    holdHeight();
}

// The base class handles the change first, so the height is set last. Setting a minimum height
// raises neither of these two events, so this does not call itself again.
void StockChoiceCard::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        holdHeight();
}

// The application's button rule gives every push button the least height of
// one line of text, and a style sheet sets it again each time it is applied;
// a card holds a title and lines under it.
void StockChoiceCard::holdHeight()
{
    constexpr int leastHeight = 64;
    // The layout decides once it needs more than the least height: 80 gives 80, while 50 still
    // gives 64.
    setMinimumHeight(std::max(leastHeight, layout()->totalMinimumSize().height()));
}

// The order matters: applyColors reads selected_, and the height can only be measured once the new
// texts and the style sheet are in place.
void StockChoiceCard::setContent(const QString& title, const QStringList& lines, bool selected)
{
    title_->setText(title);
    lines_->setText(lines.join(QLatin1Char('\n')));
    selected_ = selected;
    applyColors();
    holdHeight();
}

QString StockChoiceCard::titleText() const
{
    return title_->text();
}

// Splits the label text again, so a card without lines returns one empty string and not an empty
// list, and a line that held a line break comes back as two.
QStringList StockChoiceCard::lines() const
{
    return lines_->text().split(QLatin1Char('\n'));
}

void StockChoiceCard::applyColors()
{
    const DashboardColors c = dashboardColors();
    QColor background = c.surface;
    QColor text = c.text;
    QColor muted = c.mutedText;
    QColor border = c.sectionBorder;
    if (selected_) {
        border = color_;
        if (filled_) {
            background = color_;
            text = muted = Qt::white;
        } else {
            // A light wash of the colour over the surface.
            const auto mix = [](int over, int under) { return (over * 14 + under * 86) / 100; };
            background = QColor(mix(color_.red(), c.surface.red()), mix(color_.green(), c.surface.green()),
                                mix(color_.blue(), c.surface.blue()));
        }
    }
    // Applying the sheet raises a StyleChange, which leads through changeEvent to holdHeight, so a
    // recolouring also restores the height.
    setStyleSheet(QStringLiteral("StockChoiceCard, QPushButton { background-color: %1; border: %5px solid %2;"
                                 " border-radius: 12px; text-align: left; }"
                                 "QLabel#choiceTitle, QLabel#choiceBadge { color: %3; background: transparent; }"
                                 "QLabel#choiceLines { color: %4; background: transparent; }")
                      .arg(cssColor(background), cssColor(border), cssColor(text), cssColor(muted),
                           selected_ ? QStringLiteral("2") : QStringLiteral("1")));
    constexpr int badgeSize = 18;
    // The badge text stands in for the check mark of a selected card only. A QLabel holds either
    // text or a pixmap, so setting one removes the other. The icon is drawn in the current text
    // colour and so has to be made anew with each recolouring.
    if (selected_ && !badgeText_.isEmpty())
        badge_->setText(badgeText_);
    else
        badge_->setPixmap(lineIconPixmap(selected_ ? LineIcon::Check : LineIcon::Circle, text, badgeSize));
}

} // namespace billing_dashboard_screen
