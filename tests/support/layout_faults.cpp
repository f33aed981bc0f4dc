#include "support/layout_faults.h"

#include "components/elided_combo_box.h"
#include "components/elided_label.h"
#include "components/fitted_label.h"
#include "screens/billing_dashboard/home/checkout_button.h"
#include "screens/billing_dashboard/parties/purchase_entry_widgets.h"
#include "support/dialog_driver.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTextDocument>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace pelmar_test {

namespace {

// The faults found.
class Faults
{
public:
    void add(const QString& fault)
    {
        found_.push_back(fault.toStdString());
    }

    std::vector<std::string> found() const { return found_; }

private:
    std::vector<std::string> found_;
};

// What a person reads or presses.
bool isControl(const QWidget* widget)
{
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLabel*>(widget)
           || qobject_cast<const QLineEdit*>(widget);
}

// What a person must be able to scroll to: a control, a drop-down, a spin
// box, a slider, or a list or text box of its own.
bool isReachable(const QWidget* widget)
{
    return isControl(widget) || qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)
           || qobject_cast<const QAbstractSlider*>(widget) || qobject_cast<const QAbstractScrollArea*>(widget);
}

bool isLeaf(const QWidget* widget, const QWidget* root)
{
    for (const QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisibleTo(root) && !child->isWindow())
            return false;
    return true;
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

// A scroll area's page, or a list's cell widget: its viewport cuts it as
// scrolling goes.
bool isScrolledContent(const QWidget* widget)
{
    const QWidget* parent = widget->parentWidget();
    const auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
    return area && area->viewport() == parent;
}

QRect rectIn(const QWidget* widget, const QWidget* ancestor)
{
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

// A widget's place in its parent and a control's least height.
void addPlacementFaults(const QWidget* widget, Faults& faults)
{
    const QWidget* parent = widget->parentWidget();
    if (!isScrolledContent(widget) && !parent->rect().adjusted(-1, -1, 1, 1).contains(widget->geometry()))
        faults.add(QStringLiteral("%1 at %2,%3 %4x%5 reaches past its parent of %6x%7")
                       .arg(describeWidget(widget))
                       .arg(widget->x())
                       .arg(widget->y())
                       .arg(widget->width())
                       .arg(widget->height())
                       .arg(parent->width())
                       .arg(parent->height()));
    if (isControl(widget) && widget->height() + 1 < widget->minimumHeight())
        faults.add(QStringLiteral("%1 is squeezed to %2 of its least height %3")
                       .arg(describeWidget(widget))
                       .arg(widget->height())
                       .arg(widget->minimumHeight()));
}

void collectLaidOut(const QLayout* layout, QSet<const QWidget*>& widgets)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (const QWidget* widget = item->widget())
            widgets.insert(widget);
        else if (const QLayout* inner = item->layout())
            collectLaidOut(inner, widgets);
    }
}

// Children of `parent` that cover each other: two controls anywhere, or any
// two widgets of its layout, which covers them only when the parent is
// smaller than the layout needs. Other widgets may float over the rest on
// purpose (a badge, the focus ring).
void addOverlapFaults(const QWidget* parent, const QWidget* root, Faults& faults)
{
    QSet<const QWidget*> laidOut;
    if (parent->layout())
        collectLaidOut(parent->layout(), laidOut);
    QList<const QWidget*> shown;
    for (const QObject* child : parent->children())
        if (const auto* widget = qobject_cast<const QWidget*>(child); widget && !widget->isWindow()
                                                                      && widget->isVisibleTo(root))
            shown.append(widget);
    for (qsizetype i = 0; i < shown.size(); ++i)
        for (qsizetype j = i + 1; j < shown.size(); ++j) {
            const QWidget* one = shown[i];
            const QWidget* other = shown[j];
            if (!(isControl(one) && isControl(other)) && !(laidOut.contains(one) && laidOut.contains(other)))
                continue;
            const QRect shared = one->geometry().intersected(other->geometry());
            if (shared.width() > 1 && shared.height() > 1)
                faults.add(
                    QStringLiteral("%1 and %2 cover each other").arg(describeWidget(one), describeWidget(other)));
        }
}

void addNarrowerThanHintFault(const QWidget* widget, Faults& faults)
{
    if (widget->width() + 1 < widget->sizeHint().width())
        faults.add(QStringLiteral("%1 is %2 wide, its text needs %3")
                       .arg(describeWidget(widget))
                       .arg(widget->width())
                       .arg(widget->sizeHint().width()));
}

// A button draws its text whole or cut, never with an ellipsis; a checkout
// button draws its row smaller instead, but not too small to read.
void addButtonTextFaults(const QAbstractButton* button, Faults& faults)
{
    if (button->text().isEmpty())
        return;
    if (const auto* checkout = qobject_cast<const billing_dashboard_screen::CheckoutButton*>(button)) {
        if (!checkout->showsWholeRow())
            faults.add(QStringLiteral("%1 is %2 wide and draws its row of %3 at %4 of its size")
                           .arg(describeWidget(button))
                           .arg(button->width())
                           .arg(checkout->naturalRowSize().width())
                           .arg(checkout->shownRow().scale, 0, 'f', 2));
    } else if (qobject_cast<const billing_parties::PurchaseMatchChip*>(button)) {
        // Draws its name with an ellipsis where the room is short.
    } else if (qobject_cast<const QPushButton*>(button)) {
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
            faults.add(QStringLiteral("%1 leaves %2 for text that needs %3")
                           .arg(describeWidget(button))
                           .arg(room.width())
                           .arg(need));
    } else if (const auto* tool = qobject_cast<const QToolButton*>(button)) {
        if (tool->toolButtonStyle() != Qt::ToolButtonIconOnly)
            addNarrowerThanHintFault(tool, faults);
    } else {
        // Check boxes, radio buttons and switches.
        addNarrowerThanHintFault(button, faults);
    }
}

// The room a label's text has inside its frame and margin, less the indent
// on each side the text is aligned to, as the label lays it out.
QRect textRoom(const QLabel* label)
{
    const int margin = label->margin();
    QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    const int indent = label->indent() >= 0 ? label->indent()
                       : label->frameWidth() > 0 ? label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2
                                                 : 0;
    if (indent <= 0)
        return room;
    const Qt::Alignment align = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
    room.adjust(align & Qt::AlignLeft ? indent : 0, align & Qt::AlignTop ? indent : 0,
                align & Qt::AlignRight ? -indent : 0, align & Qt::AlignBottom ? -indent : 0);
    return room;
}

// The size a label's text needs at the room's width: wrapped when the label
// wraps, else as its lines stand.
QSize textNeed(const QLabel* label, int width)
{
    const QString text = label->text();
    const bool rich = label->textFormat() == Qt::RichText
                      || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (rich) {
        QTextDocument document;
        document.setDefaultFont(label->font());
        document.setDocumentMargin(0);
        document.setHtml(text);
        if (label->wordWrap())
            document.setTextWidth(width);
        return {int(std::ceil(std::max(document.idealWidth(), document.size().width()))),
                int(std::ceil(document.size().height()))};
    }
    const int flags = Qt::TextExpandTabs | (label->wordWrap() ? Qt::TextWordWrap : 0);
    return label->fontMetrics().boundingRect(QRect(0, 0, std::max(width, 1), 100000), flags, text).size();
}

// A label's text cut without an ellipsis. Labels that elide paint their text
// themselves and are left out; a figure must show whole, in smaller type if
// need be.
void addLabelTextFaults(const QLabel* label, Faults& faults)
{
    if (label->text().isEmpty() || qobject_cast<const ElidedLabel*>(label))
        return;
    if (const auto* figure = qobject_cast<const FittedLabel*>(label)) {
        if (!figure->showsWholeText())
            faults.add(QStringLiteral("%1 is %2 wide, too narrow for its text even in its smallest type")
                           .arg(describeWidget(figure))
                           .arg(figure->width()));
        return;
    }
    // A label that draws more than its text (a pill, a key cap) asks for
    // that room in its size hint.
    if (!label->wordWrap() && label->sizeHint().width() > label->width() + 1) {
        addNarrowerThanHintFault(label, faults);
        return;
    }
    const QRect room = textRoom(label);
    const QSize need = textNeed(label, room.width());
    if (need.width() > room.width() + 1)
        faults.add(QStringLiteral("%1 is %2 wide for text that needs %3 and neither %4")
                       .arg(describeWidget(label))
                       .arg(room.width())
                       .arg(need.width())
                       .arg(label->wordWrap() ? QStringLiteral("breaks nor elides")
                                              : QStringLiteral("wraps nor elides")));
    else if (need.height() > room.height() + 1)
        faults.add(QStringLiteral("%1 is %2 high for text that needs %3")
                       .arg(describeWidget(label))
                       .arg(room.height())
                       .arg(need.height()));
}

// A drop-down's shown choice is cut, not elided, by the style.
void addDropDownTextFaults(const QComboBox* combo, Faults& faults)
{
    if (combo->isEditable() || combo->currentText().isEmpty() || qobject_cast<const ElidedComboBox*>(combo))
        return;
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.currentText = combo->currentText();
    const QRect room = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    const int need = combo->fontMetrics().horizontalAdvance(combo->currentText());
    if (need > room.width())
        faults.add(QStringLiteral("%1 shows \"%2\" in %3 of the %4 it needs")
                       .arg(describeWidget(combo), combo->currentText().left(40))
                       .arg(room.width())
                       .arg(need));
}

// Pages, lists and text boxes scroll only up and down: nothing they show may
// need scrolling sideways, and the vertical bar must reach every control. A
// strip that cannot scroll up and down scrolls sideways instead.
void addScrollAreaFaults(const QAbstractScrollArea* area, const QWidget* root, Faults& faults)
{
    const bool strip = area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                       && area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
    const QScrollBar* across = area->horizontalScrollBar();
    const QScrollBar* down = area->verticalScrollBar();
    if (!strip && across->isVisibleTo(root))
        faults.add(QStringLiteral("%1 scrolls sideways: what it holds is %2 wider than it")
                       .arg(describeWidget(area))
                       .arg(across->maximum()));
    const QWidget* viewport = area->viewport();
    const auto* scrollArea = qobject_cast<const QScrollArea*>(area);
    const QWidget* page = scrollArea ? scrollArea->widget() : nullptr;
    if (page && !page->isVisibleTo(root))
        return;
    if (!strip && page && page->width() > viewport->width() + 1)
        faults.add(QStringLiteral("%1 is %2 wide in a viewport of %3")
                       .arg(describeWidget(page))
                       .arg(page->width())
                       .arg(viewport->width()));
    const int reachRight = viewport->width() + (strip && across->isVisibleTo(root) ? across->maximum() : 0);
    const int reachBottom = viewport->height() + (down->isVisibleTo(root) ? down->maximum() : 0);
    // Widgets within a scroll area of the page answer to that area; the
    // area itself answers to this one.
    for (const QWidget* widget : viewport->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(root) || widget->isWindow() || viewingScrollArea(widget) != area
            || !(isReachable(widget) || isLeaf(widget, root)))
            continue;
        const QRect placed = rectIn(widget, page ? page : viewport);
        if (placed.right() + 1 > reachRight + 1)
            faults.add(QStringLiteral("%1 ends at %2, past the right edge %3 of its scroll area")
                           .arg(describeWidget(widget))
                           .arg(placed.right() + 1)
                           .arg(reachRight));
        if (page && placed.bottom() + 1 > reachBottom + 1)
            faults.add(QStringLiteral("%1 ends at %2, below the %3 its scroll area reaches")
                           .arg(describeWidget(widget))
                           .arg(placed.bottom() + 1)
                           .arg(reachBottom));
    }
}

std::vector<std::string> faultsNow(QWidget* root)
{
    Faults faults;
    addOverlapFaults(root, root, faults);
    for (const QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(root) || widget->isWindow())
            continue;
        const auto* area = qobject_cast<const QAbstractScrollArea*>(widget);
        // A scroll area's viewport and bars are its own business.
        if (!qobject_cast<const QAbstractScrollArea*>(widget->parentWidget()))
            addPlacementFaults(widget, faults);
        if (area)
            addScrollAreaFaults(area, root, faults);
        else
            addOverlapFaults(widget, root, faults);
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            addButtonTextFaults(button, faults);
        else if (const auto* label = qobject_cast<const QLabel*>(widget))
            addLabelTextFaults(label, faults);
        else if (const auto* combo = qobject_cast<const QComboBox*>(widget))
            addDropDownTextFaults(combo, faults);
    }
    return faults.found();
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
    return viewingScrollArea(widget) != nullptr;
}

std::vector<std::string> layoutFaults(QWidget* root)
{
    std::vector<std::string> faults;
    static_cast<void>(pelmar_test::waitUntil([&] {
        faults = faultsNow(root);
        return faults.empty();
    }));
    return faults;
}

} // namespace pelmar_test
