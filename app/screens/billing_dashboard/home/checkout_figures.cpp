/*
 * Lays out a badge over an item count, then a row of captioned amounts, and works out how wide
 * that row asks to be. The constructor builds the badge column only; setFigures() fills it and
 * makes figure cells as they are needed, keeping spare ones hidden for later calls. The number of
 * cells in use bounds both the lookup by label and the size hint. Colours come from a style sheet
 * whose selectors match the object names and properties set on the labels.
 */
#include "screens/billing_dashboard/home/checkout_figures.h"

#include "components/elided_label.h"
#include "components/fitted_label.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/view_kit.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QStyle>

#include <algorithm>

namespace billing_dashboard_screen {

namespace {

constexpr int kCaptionPixels = 11;
constexpr int kValuePixels = 15;
constexpr int kEmphasisedPixels = 20;
constexpr int kLeastValuePixels = 10;
constexpr int kLeastEmphasisedPixels = 13;
// Beyond this the slot label is cut, so a long name never pushes the
// figures aside.
constexpr int kBadgeMaxWidth = 150;
// The start of a long label stays readable.
constexpr int kBadgeMinWidth = 64;

QFont pixelFont(QFont font, int pixels, bool bold)
{
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace

CheckoutFigures::CheckoutFigures(const char* objectName, QWidget* parent) : QWidget(parent)
{
    setObjectName(QString::fromLatin1(objectName));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(0);

    badgeColumn_ = new QWidget(this);
    auto* column = new QVBoxLayout(badgeColumn_);
    column->setContentsMargins(8, 0, 8, 0);
    column->setSpacing(2);
    column->addStretch(1);
    badgeFrame_ = new QFrame(badgeColumn_);
    badgeFrame_->setObjectName("checkoutSlotBadgeFrame");
    badgeFrame_->setMaximumWidth(kBadgeMaxWidth);
    auto* inFrame = new QHBoxLayout(badgeFrame_);
    inFrame->setContentsMargins(4, 1, 4, 1);
    badge_ = ElidedLabel::make(QString(), QStringLiteral("checkoutSlotBadge"), badgeFrame_, true);
    // As wide as the label up to the frame's most, then cut.
    badge_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    badge_->setMinimumWidth(kBadgeMinWidth);
    inFrame->addWidget(badge_);
    count_ = new QLabel(badgeColumn_);
    count_->setObjectName("checkoutItemCount");
    count_->setFont(pixelFont(font(), kCaptionPixels, false));
    column->addWidget(badgeFrame_, 0, Qt::AlignLeft);
    column->addWidget(count_, 0, Qt::AlignLeft);
    column->addStretch(1);
    // This is the only stretch in the row: cells are added with none, so spare width goes to the
    // badge column and the figures sit at the right.
    row_->addWidget(badgeColumn_, 1);
    applyColors();
}

void CheckoutFigures::setFigures(const QString& badge, int itemCount, const std::vector<Figure>& figures)
{
    badge_->setWholeText(badge);
    count_->setText(QStringLiteral("%1 items").arg(itemCount));
    // Cells are matched to figures by place and are not removed. After a call with 3 figures, one
    // with 2 hides the third cell, and the next with 3 shows it again without making a widget.
    while (cells_.size() < figures.size()) {
        Cell cell;
        cell.box = new QWidget(this);
        auto* column = new QVBoxLayout(cell.box);
        column->setContentsMargins(8, 0, 8, 0);
        column->setSpacing(0);
        cell.caption = new QLabel(cell.box);
        cell.caption->setProperty("figureCaption", true);
        cell.caption->setFont(pixelFont(font(), kCaptionPixels, false));
        cell.caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        cell.value = new FittedLabel(QString(), cell.box, kLeastValuePixels);
        cell.value->setProperty("figureValue", true);
        cell.value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        column->addStretch(1);
        column->addWidget(cell.caption);
        column->addWidget(cell.value);
        column->addStretch(1);
        row_->addWidget(cell.box);
        cells_.push_back(cell);
    }
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        Cell& cell = cells_[i];
        const bool shown = i < figures.size();
        cell.box->setVisible(shown);
        if (!shown) {
            // A spare cell gives up its names, so a search by object name can't land on a hidden
            // figure.
            cell.caption->setObjectName(QString());
            cell.value->setObjectName(QString());
            continue;
        }
        const Figure& figure = figures[i];
        cell.caption->setText(figure.label);
        cell.caption->setObjectName(QStringLiteral("checkoutFigureLabel_") + figure.label);
        cell.value->setText(figure.value);
        cell.value->setObjectName(QStringLiteral("checkoutFigure_") + figure.label);
        // Set on each call, since the same cell may hold a plain figure at 15 pixels now and an
        // emphasised one at 20 next time.
        cell.value->setFont(pixelFont(font(), figure.emphasised ? kEmphasisedPixels : kValuePixels, true));
        cell.value->setMinimumPixels(figure.emphasised ? kLeastEmphasisedPixels : kLeastValuePixels);
        setStyleProperty(cell.value, "emphasised", figure.emphasised);
    }
    // sizeHint() reads this count, so it has to be right before updateGeometry() makes a parent
    // layout ask again.
    shownCells_ = int(figures.size());
    updateGeometry();
}

void CheckoutFigures::setLeastWidth(int width)
{
    if (leastWidth_ == width)
        return;
    leastWidth_ = width;
    updateGeometry();
}

// Spare cells keep their old text, so the search stops at the cells in use. With two equal labels
// the first one answers.
QString CheckoutFigures::figure(const QString& label) const
{
    for (int i = 0; i < shownCells_; ++i)
        if (cells_[std::size_t(i)].caption->text() == label)
            return cells_[std::size_t(i)].value->text();
    return {};
}

QSize CheckoutFigures::sizeHint() const
{
    // The figures at their full type beside the badge at its least.
    const QMargins margins = row_->contentsMargins();
    // The badge counts at its least: 64 for the label, 8 of frame margins and 16 of column margins
    // give 88, unless the item count is wider. With figures of 90 and 110 the row asks for 288, or
    // for leastWidth_ when that is larger.
    int width = margins.left() + margins.right() + badgeColumn_->minimumSizeHint().width();
    for (int i = 0; i < shownCells_; ++i)
        width += cells_[std::size_t(i)].box->sizeHint().width();
    return {std::max(leastWidth_, width), QWidget::sizeHint().height()};
}

QSize CheckoutFigures::minimumSizeHint() const
{
    const QSize least = QWidget::minimumSizeHint();
    return {std::max(leastWidth_, least.width()), least.height()};
}

void CheckoutFigures::applyColors()
{
    setDashboardStyleSheet(this, [](const DashboardColors& colors) {
        // An id or property selector outranks the plain QLabel rule, so a value that is not
        // emphasised falls back to %1.
        return QStringLiteral("QLabel { color: %1; }"
                              "QLabel[figureCaption=\"true\"], QLabel#checkoutItemCount { color: %2; }"
                              "QLabel[figureValue=\"true\"][emphasised=\"true\"] { color: %3; }"
                              "QFrame#checkoutSlotBadgeFrame { background: %4; border: none; border-radius: 4px; }"
                              "QLabel#checkoutSlotBadge { color: %5; }")
            .arg(cssColor(colors.text), cssColor(colors.mutedText), cssColor(colors.accent),
                 cssColor(colors.surfaceAlt), cssColor(colors.accentStrong));
    });
}

} // namespace billing_dashboard_screen
