/*
 * Shows the current category on a custom-painted button and offers the others in a popup menu. The
 * owner's setState() stores the options and the selection, from which the text, the enabled state
 * and the menu are derived. Choosing an entry only emits categorySelected(); the button keeps
 * showing the old category until the owner calls setState() with the new one. sizeHint() and
 * paintEvent() share the same pixel layout and must be changed together.
 */
#include "screens/billing_dashboard/shared/product_category_filter_button.h"

#include "screens/billing_dashboard/shared/catalogue_icons.h"
#include "screens/billing_dashboard/shared/dashboard_icons.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "components/literal_text.h"

#include <QMenu>
#include <QPainter>
#include <QStyleOptionButton>

namespace billing_dashboard_screen {

namespace {

const QColor kTickGreen(0x2E, 0x7D, 0x32);

QIcon circleIcon(bool selected)
{
    // The pixmap has 36 by 36 real pixels at a ratio of 2, so drawing still uses coordinates from
    // 0 to 18 and stays sharp on dense screens.
    QPixmap pixmap(QSize(18, 18) * 2);
    pixmap.setDevicePixelRatio(2);
    // A new pixmap has undefined contents, so it must be cleared before painting.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (selected) {
        paintDashboardIcon(painter, DashboardIcon::CheckCircle, kTickGreen, QRectF(0, 0, 18, 18));
    } else {
        painter.setPen(QPen(QColor(0x9E, 0x9E, 0x9E), 1.6));
        painter.drawEllipse(QRectF(2, 2, 14, 14));
    }
    return QIcon(pixmap);
}

} // namespace

ProductCategoryFilterButton::ProductCategoryFilterButton(QWidget* parent) : QPushButton(parent)
{
    setToolTip(QStringLiteral("Select category"));
    setCursor(Qt::PointingHandCursor);
    setAutoDefault(false);
    setMinimumHeight(38);
    connect(this, &QPushButton::clicked, this, &ProductCategoryFilterButton::openMenu);
    // This passes the default values back in. The early return in setState() does not catch it
    // because stated_ is still false, so the first text and the disabled state do get set.
    setState(options_, selected_);
}

void ProductCategoryFilterButton::setState(const QStringList& options, const QString& selected)
{
    // Pages state the filter on every refresh; the same state again would
    // only lay the row out and paint the button once more.
    if (stated_ && options == options_ && selected == selected_)
        return;
    stated_ = true;
    options_ = options;
    selected_ = selected;
    setEnabled(options_.size() > 1);
    setText(literalButtonText(labelFor(effectiveSelection())));
    // The size hint depends on the text, so the surrounding layout has to ask for it again.
    updateGeometry();
    update();
}

QString ProductCategoryFilterButton::effectiveSelection() const
{
    return options_.contains(selected_) ? selected_ : QStringLiteral("All");
}

QString ProductCategoryFilterButton::labelFor(const QString& option)
{
    return option == QStringLiteral("All") ? QStringLiteral("All Categories") : option;
}

QMenu* ProductCategoryFilterButton::buildMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName("productCategoryFilterMenu");
    const QString current = effectiveSelection();
    for (const QString& option : options_) {
        QAction* action = menu->addAction(circleIcon(option == current), literalButtonText(labelFor(option)));
        action->setObjectName(QStringLiteral("categoryOption_") + option);
        // The option is captured by value because the loop reference is gone by the time an entry
        // is triggered.
        connect(action, &QAction::triggered, this, [this, option] { emit categorySelected(option); });
        // openMenu() reads this active action back to decide which entry to place at the button.
        if (option == current)
            menu->setActiveAction(action);
    }
    return menu;
}

void ProductCategoryFilterButton::openMenu()
{
    if (options_.size() < 2)
        return;
    QMenu* menu = buildMenu(this);
    // popup() returns at once, so the menu cannot be deleted here and has to delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(mapToGlobal(QPoint(0, height())), menu->activeAction());
}

QSize ProductCategoryFilterButton::sizeHint() const
{
    QFont bold = font();
    bold.setBold(true);
    // Besides the text this adds 80 pixels: margin 12, icon 18, gap 8, arrow area 34 and 8 spare.
    // A text of 100 gives 180; one of 240 is capped at 280 and gets elided when painted. The bold
    // font is measured because paintEvent() draws in bold.
    return {std::min(280, QFontMetrics(bold).horizontalAdvance(text()) + 12 + 18 + 8 + 34 + 8), 38};
}

void ProductCategoryFilterButton::paintEvent(QPaintEvent*)
{
    const DashboardColors colors = dashboardColors();
    const bool enabled = isEnabled();
    const QColor fg = enabled ? colors.text : colors.mutedText;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the one-pixel border on whole pixels, so it is neither blurred
    // nor cut off at the edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(enabled && underMouse() ? colors.accentStrong : colors.sectionBorder, 1));
    painter.setBrush(enabled ? colors.surface : colors.surfaceAlt);
    painter.drawRoundedRect(box, 10, 10);
    const int icon = 18;
    const int y = (height() - icon) / 2;
    painter.drawPixmap(12, y, catalogueIconPixmap(CatalogueIcon::Category, enabled ? colors.accentStrong : fg, icon));
    paintDashboardIcon(painter, DashboardIcon::DropDown, fg, QRectF(width() - 30, y, icon, icon));
    painter.setPen(fg);
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    // The text starts at 38, after the icon, and stops 34 before the right edge. The arrow begins
    // 30 before that edge, which leaves a gap of 4.
    const QRect textRect(12 + icon + 8, 0, width() - (12 + icon + 8) - 34, height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(bold).elidedText(text(), Qt::ElideRight, textRect.width()));
}

} // namespace billing_dashboard_screen
