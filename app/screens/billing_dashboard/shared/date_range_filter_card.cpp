/*
 * Shows the state of a date filter and passes the user's clicks on as signals. The constructor
 * builds the title, the buttons and the chip row, then ties the card to the appearance service. A
 * click changes nothing in the card by itself: the owner reacts to the signal and calls setState
 * with the new texts. applyColors restyles the card on construction, after a change of appearance
 * and when the chips are rebuilt.
 */
#include "screens/billing_dashboard/shared/date_range_filter_card.h"

#include "screens/billing_dashboard/shared/dashboard_icons.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/slot_operation_dialogs.h"
#include "services/shell/appearance_service.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace billing_dashboard_screen {

namespace {

// Room for a chip's text on the narrowest window's card.
constexpr int kChipTextMaxWidth = 280;

} // namespace

DateRangeFilterCard::DateRangeFilterCard(QWidget* parent) : QFrame(parent)
{
    setObjectName("dateRangeFilterCard");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(8);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    title_ = new QLabel(this);
    title_->setObjectName("dateFilterTitle");
    QFont bold = title_->font();
    bold.setWeight(QFont::DemiBold);
    title_->setFont(bold);
    // The stretch gives the title the spare width, which keeps the buttons at the right edge.
    top->addWidget(title_, 1);
    from_ = new QPushButton(this);
    from_->setObjectName("dateFilterFromButton");
    to_ = new QPushButton(this);
    to_->setObjectName("dateFilterToButton");
    clear_ = new QPushButton(QStringLiteral("Clear"), this);
    clear_->setObjectName("dateFilterClearButton");
    for (QPushButton* button : {from_, to_, clear_}) {
        button->setCursor(Qt::PointingHandCursor);
        // Inside a dialog an auto-default button could be pressed by Enter typed elsewhere.
        button->setAutoDefault(false);
        top->addWidget(button);
    }
    layout->addLayout(top);

    chipRow_ = new QWidget(this);
    // Many chips wrap onto more lines rather than widen the page.
    chipLayout_ = new detail::ChipFlowLayout(chipRow_, 6);
    chipLayout_->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(chipRow_);

    connect(from_, &QPushButton::clicked, this, &DateRangeFilterCard::pickFromRequested);
    connect(to_, &QPushButton::clicked, this, &DateRangeFilterCard::pickToRequested);
    connect(clear_, &QPushButton::clicked, this, &DateRangeFilterCard::clearRequested);
    // With the card as receiver, Qt drops this connection when the card is destroyed.
    connect(&AppearanceService::instance(), &AppearanceService::changed, this, &DateRangeFilterCard::applyColors);
    applyColors();
}

void DateRangeFilterCard::setState(const QString& title, const QString& fromLabel, const QString& toLabel,
                                   const QStringList& chips, bool filtered)
{
    title_->setText(title);
    from_->setText(fromLabel);
    to_->setText(toLabel);
    // Follows the owner's flag and not the chips, so a filter may count as active with no chip
    // shown, or the reverse.
    clear_->setVisible(filtered);
    // An unchanged list keeps its labels, which spares a rebuild when only the title or the dates
    // differ.
    if (chips != chips_) {
        chips_ = chips;
        // takeAt hands over the layout item, and an item does not own its widget, so both are
        // deleted. A null item means the layout is empty.
        while (QLayoutItem* item = chipLayout_->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const QString& chip : chips) {
            auto* label = new QLabel(chipRow_);
            label->setObjectName("dateFilterChip");
            label->setTextFormat(Qt::PlainText);
            // A chip can name a staff member as typed: a long one ends in an
            // ellipsis, whole in its tooltip, rather than widen the page.
            const QString shown = label->fontMetrics().elidedText(chip, Qt::ElideRight, kChipTextMaxWidth);
            // The limit covers the text alone. The padding of 8 and the border of 1 on both sides,
            // set in applyColors, bring the widest chip to about 298 pixels.
            label->setText(shown);
            if (shown != chip)
                label->setToolTip(chip);
            chipLayout_->addWidget(label);
        }
        applyColors();
    }
}

QString DateRangeFilterCard::title() const
{
    return title_->text();
}

// Gives the texts as the owner passed them, also for chips drawn with an ellipsis.
QStringList DateRangeFilterCard::chips() const
{
    return chips_;
}

// Needs the From and To buttons to exist, so the constructor calls it last. The card's rule names
// the object because a QLabel is a QFrame too, and a plain QFrame rule would draw the card's
// border around the labels. The chip rule overrides the transparent QLabel background by its more
// specific selector and still takes its text colour from the QLabel rule.
void DateRangeFilterCard::applyColors()
{
    const DashboardColors c = dashboardColors();
    setStyleSheet(QStringLiteral("QFrame#dateRangeFilterCard { background-color: %1; border: 1px solid %2;"
                                 " border-radius: 12px; }"
                                 "QLabel { color: %3; background: transparent; }"
                                 "QLabel#dateFilterChip { background-color: %4; border: 1px solid %2;"
                                 " border-radius: 10px; padding: 2px 8px; }"
                                 "QPushButton { background-color: %4; color: %3; border: 1px solid %2;"
                                 " border-radius: 8px; padding: 4px 10px; }"
                                 "QPushButton:hover { border-color: %5; }")
                      .arg(cssColor(c.surface), cssColor(c.sectionBorder), cssColor(c.text), cssColor(c.surfaceAlt),
                           cssColor(c.accentStrong)));
    // The icons are made in a given colour that the style sheet cannot alter, so they are made
    // anew with it.
    from_->setIcon(dashboardIconSet(DashboardIcon::Calendar, c.text, 16));
    to_->setIcon(dashboardIconSet(DashboardIcon::Calendar, c.text, 16));
}

} // namespace billing_dashboard_screen
