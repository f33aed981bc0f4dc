#include "support/layout_faults.h"

#include "components/elided_label.h"
#include "components/fitted_label.h"
#include "support/dialog_driver.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>

namespace pelmar_test {

namespace {

bool isControl(const QWidget* widget)
{
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLabel*>(widget)
           || qobject_cast<const QLineEdit*>(widget);
}

// The scroll area whose viewport shows the widget, the nearest one; null
// when none does.
const QAbstractScrollArea* viewingScrollArea(const QWidget* widget)
{
    for (const QWidget* w = widget->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(w->parentWidget()); area && area->viewport() == w)
            return area;
    return nullptr;
}

bool elidesOrWraps(const QLabel* label)
{
    return label->wordWrap() || qobject_cast<const ElidedLabel*>(label);
}

} // namespace

QString describeWidget(const QWidget* widget)
{
    QStringList path;
    for (const QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget())
        path.prepend(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
    QString text;
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        text = button->text();
    else if (const auto* label = qobject_cast<const QLabel*>(widget))
        text = label->text().left(40);
    return path.join('/') + (text.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(text));
}

bool shownThroughScrollArea(const QWidget* widget)
{
    for (const QWidget* w = widget->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(w->parentWidget()); area && area->viewport() == w)
            return true;
    return false;
}

std::vector<std::string> layoutFaults(QWidget* root)
{
    std::vector<std::string> faults;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(root) || widget->isWindow())
            continue;
        QWidget* parent = widget->parentWidget();
        if (!parent || shownThroughScrollArea(widget) || qobject_cast<QAbstractScrollArea*>(parent))
            continue;
        const QRect inside = parent->rect().adjusted(-1, -1, 1, 1);
        if (!inside.contains(widget->geometry()))
            faults.push_back(QStringLiteral("%1 at %2,%3 %4x%5 reaches past its parent of %6x%7")
                                 .arg(describeWidget(widget))
                                 .arg(widget->x())
                                 .arg(widget->y())
                                 .arg(widget->width())
                                 .arg(widget->height())
                                 .arg(parent->width())
                                 .arg(parent->height())
                                 .toStdString());
        if (isControl(widget) && widget->height() + 1 < widget->minimumHeight())
            faults.push_back(QStringLiteral("%1 is squeezed to %2 of its least height %3")
                                 .arg(describeWidget(widget))
                                 .arg(widget->height())
                                 .arg(widget->minimumHeight())
                                 .toStdString());
        if (isControl(widget)) {
            for (QObject* other : parent->children()) {
                auto* sibling = qobject_cast<QWidget*>(other);
                if (!sibling || sibling <= widget || !isControl(sibling) || !sibling->isVisibleTo(root))
                    continue;
                const QRect shared = widget->geometry().intersected(sibling->geometry());
                if (shared.width() > 1 && shared.height() > 1)
                    faults.push_back(QStringLiteral("%1 overlaps %2").arg(describeWidget(widget), describeWidget(sibling)).toStdString());
            }
        }
        if (auto* button = qobject_cast<QPushButton*>(widget); button && !button->text().isEmpty()) {
            // The text, and the icon beside it, within the room the button's
            // style leaves inside its padding.
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            option.icon = button->icon();
            option.iconSize = button->iconSize();
            const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            const int need = button->fontMetrics().horizontalAdvance(shownText(button->text()))
                             + (button->icon().isNull() ? 0 : button->iconSize().width() + 4);
            if (need > room.width() + 1)
                faults.push_back(QStringLiteral("%1 leaves %2 for text that needs %3")
                                     .arg(describeWidget(button))
                                     .arg(room.width())
                                     .arg(need)
                                     .toStdString());
        } else if (auto* tool = qobject_cast<QToolButton*>(widget); tool && !tool->text().isEmpty()
                   && tool->toolButtonStyle() != Qt::ToolButtonIconOnly) {
            if (tool->width() + 1 < tool->sizeHint().width())
                faults.push_back(QStringLiteral("%1 is %2 wide, its text needs %3")
                                     .arg(describeWidget(tool))
                                     .arg(tool->width())
                                     .arg(tool->sizeHint().width())
                                     .toStdString());
        }
    }
    return faults;
}

std::vector<std::string> cutContentFaults(QWidget* root)
{
    std::vector<std::string> faults;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(root) || widget->isWindow() || !isControl(widget))
            continue;
        if (auto* figure = qobject_cast<FittedLabel*>(widget)) {
            if (!figure->showsWholeText())
                faults.push_back(QStringLiteral("%1 is %2 wide, too narrow for its text even in its smallest type")
                                     .arg(describeWidget(figure))
                                     .arg(figure->width())
                                     .toStdString());
        } else if (auto* label = qobject_cast<QLabel*>(widget);
                   label && !label->text().isEmpty() && !elidesOrWraps(label)) {
            const int need = label->sizeHint().width();
            if (need > label->width() + 1)
                faults.push_back(QStringLiteral("%1 is %2 wide, its text needs %3")
                                     .arg(describeWidget(label))
                                     .arg(label->width())
                                     .arg(need)
                                     .toStdString());
        }
        const QAbstractScrollArea* area = viewingScrollArea(widget);
        if (!area || area->horizontalScrollBar()->isVisible())
            continue;
        const QWidget* viewport = area->viewport();
        const QRect placed(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
        if (placed.right() > viewport->width() + 1)
            faults.push_back(QStringLiteral("%1 reaches to %2, past the right edge of %3 at %4, which cannot scroll"
                                            " sideways")
                                 .arg(describeWidget(widget))
                                 .arg(placed.right())
                                 .arg(describeWidget(area))
                                 .arg(viewport->width())
                                 .toStdString());
    }
    return faults;
}

} // namespace pelmar_test
