#include "support/layout_faults.h"

#include "components/elided_label.h"
#include "components/fitted_label.h"
#include "support/dialog_driver.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QScrollBar>

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <cmath>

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

namespace {

// A button narrower than its own size hint, which holds its text.
void addNarrowButtonFault(const QAbstractButton* button, std::vector<std::string>& faults)
{
    if (button->width() + 1 < button->sizeHint().width())
        faults.push_back(QStringLiteral("%1 is %2 wide, its text needs %3")
                             .arg(describeWidget(button))
                             .arg(button->width())
                             .arg(button->sizeHint().width())
                             .toStdString());
}

// What layoutFaults checks of one widget: its place in its parent, its least
// height, overlaps with its sibling controls and a button's text.
void addWidgetFaults(QWidget* widget, QWidget* root, std::vector<std::string>& faults)
{
    QWidget* parent = widget->parentWidget();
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
        addNarrowButtonFault(tool, faults);
    }
}

// Check boxes, radio buttons and switches draw their text whole or cut.
void addOtherButtonFaults(const QAbstractButton* button, std::vector<std::string>& faults)
{
    if (!button->text().isEmpty() && !qobject_cast<const QPushButton*>(button)
        && !qobject_cast<const QToolButton*>(button))
        addNarrowButtonFault(button, faults);
}

// A label's text wider or taller than the room inside the label, where it
// is cut without an ellipsis. Labels that elide their text paint it
// themselves and are left out.
void addLabelTextFaults(const QLabel* label, std::vector<std::string>& faults)
{
    if (label->text().isEmpty() || label->inherits("ElidedLabel"))
        return;
    const int margin = label->margin();
    const QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    QSize need;
    const bool rich = label->textFormat() == Qt::RichText
                      || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    if (rich) {
        QTextDocument document;
        document.setDefaultFont(label->font());
        document.setDocumentMargin(0);
        document.setHtml(label->text());
        if (label->wordWrap())
            document.setTextWidth(room.width());
        need = QSize(int(std::ceil(document.idealWidth())), int(std::ceil(document.size().height())));
    } else {
        const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0) | Qt::TextExpandTabs;
        need = label->fontMetrics().boundingRect(QRect(0, 0, std::max(room.width(), 1), 100000), flags, label->text()).size();
    }
    if (need.width() > room.width() + 1)
        faults.push_back(QStringLiteral("%1 has %2 for text %3 wide")
                             .arg(describeWidget(label))
                             .arg(room.width())
                             .arg(need.width())
                             .toStdString());
    else if (label->wordWrap() && need.height() > room.height() + 1)
        faults.push_back(QStringLiteral("%1 has %2 for wrapped text %3 high")
                             .arg(describeWidget(label))
                             .arg(room.height())
                             .arg(need.height())
                             .toStdString());
}

bool isReachableControl(const QWidget* widget)
{
    return isControl(widget) || qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)
           || qobject_cast<const QAbstractSlider*>(widget) || qobject_cast<const QPlainTextEdit*>(widget)
           || qobject_cast<const QTextEdit*>(widget);
}

// A page that reaches past the right edge of a scroll area that scrolls
// only up and down, and controls that no scrolling brings into sight.
void addScrollAreaFaults(const QScrollArea* area, QWidget* root, std::vector<std::string>& faults)
{
    QWidget* page = area->widget();
    const QWidget* viewport = area->viewport();
    if (!page || !page->isVisibleTo(root))
        return;
    const bool upAndDownOnly = area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff;
    if (upAndDownOnly && page->width() > viewport->width() + 1)
        faults.push_back(QStringLiteral("%1 is %2 wide in a viewport of %3 that scrolls only up and down")
                             .arg(describeWidget(page))
                             .arg(page->width())
                             .arg(viewport->width())
                             .toStdString());
    const int reachBottom = viewport->height() + area->verticalScrollBar()->maximum();
    const int reachRight = viewport->width() + (upAndDownOnly ? 0 : area->horizontalScrollBar()->maximum());
    for (QWidget* widget : page->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(root) || widget->isWindow() || !isReachableControl(widget))
            continue;
        const QRect placed(widget->mapTo(page, QPoint(0, 0)), widget->size());
        if (placed.right() + 1 > reachRight + 1)
            faults.push_back(QStringLiteral("%1 ends at %2, past the right edge %3 of its scroll area")
                                 .arg(describeWidget(widget))
                                 .arg(placed.right() + 1)
                                 .arg(reachRight)
                                 .toStdString());
        if (placed.bottom() + 1 > reachBottom + 1)
            faults.push_back(QStringLiteral("%1 ends at %2, below the %3 its scroll area reaches")
                                 .arg(describeWidget(widget))
                                 .arg(placed.bottom() + 1)
                                 .arg(reachBottom)
                                 .toStdString());
    }
}

} // namespace

std::vector<std::string> layoutFaults(QWidget* root)
{
    std::vector<std::string> faults;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(root) || widget->isWindow())
            continue;
        QWidget* parent = widget->parentWidget();
        if (!parent || shownThroughScrollArea(widget) || qobject_cast<QAbstractScrollArea*>(parent))
            continue;
        addWidgetFaults(widget, root, faults);
    }
    return faults;
}

std::vector<std::string> scrollingLayoutFaults(QWidget* root)
{
    std::vector<std::string> faults = layoutFaults(root);
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(root) || widget->isWindow())
            continue;
        QWidget* parent = widget->parentWidget();
        if (!parent || qobject_cast<QAbstractScrollArea*>(parent))
            continue;
        // The page itself is cut by its viewport as scrolling goes; what it
        // holds must fit the page as anywhere else.
        if (shownThroughScrollArea(widget) && !qobject_cast<QAbstractScrollArea*>(parent->parentWidget()))
            addWidgetFaults(widget, root, faults);
        if (auto* label = qobject_cast<QLabel*>(widget))
            addLabelTextFaults(label, faults);
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            addOtherButtonFaults(button, faults);
        if (auto* area = qobject_cast<QScrollArea*>(widget))
            addScrollAreaFaults(area, root, faults);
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
