#include "screens/billing_dashboard/shared/dashboard_bottom_sheet.h"

#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "services/shell/appearance_service.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace billing_dashboard_screen {
namespace {

const QColor kSheetBarrier(0, 0, 0, 138);
constexpr int kHandleWidth = 36;
constexpr int kHandleHeight = 4;

int partHeight(const QWidget* part, int width)
{
    if (!part || part->isHidden())
        return 0;
    if (part->hasHeightForWidth())
        return part->heightForWidth(width);
    return part->sizeHint().height();
}

} // namespace

DashboardBottomSheet::DashboardBottomSheet(QWidget* context, double heightFraction, Sizing sizing)
    : QDialog(context ? context->window() : nullptr, Qt::Dialog | Qt::FramelessWindowHint),
      window_(context ? context->window() : nullptr),
      heightFraction_(std::clamp(heightFraction, 0.1, 1.0)),
      sizing_(sizing)
{
    setObjectName("dashboardBottomSheet");
    if (window_) {
        // Drawn inside the window, over its contents: no window of its own.
        setWindowFlags(Qt::Widget);
        // The dialogs' styled background would hide the window; the sheet
        // paints its own dimming.
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    } else {
        setModal(true);
        setAttribute(Qt::WA_TranslucentBackground);
    }

    panel_ = new QFrame(this);
    panel_->setObjectName("sheetPanel");
    panel_->setAttribute(Qt::WA_StyledBackground);
    panelLayout_ = new QVBoxLayout(panel_);
    panelLayout_->setContentsMargins(20, 10, 20, 16);
    panelLayout_->setSpacing(12);

    handle_ = new QWidget(panel_);
    handle_->setObjectName("sheetDragHandle");
    handle_->setAttribute(Qt::WA_StyledBackground);
    handle_->setFixedSize(kHandleWidth, kHandleHeight);
    handle_->setCursor(Qt::OpenHandCursor);
    panelLayout_->addWidget(handle_, 0, Qt::AlignHCenter);

    scrollArea_ = new QScrollArea(panel_);
    scrollArea_->setObjectName("sheetScrollArea");
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setWidgetResizable(true);
    scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea_->viewport()->setAutoFillBackground(false);
    panelLayout_->addWidget(scrollArea_, 1);

    if (window_) {
        window_->installEventFilter(this);
        followWindow();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        setGeometry(screen->availableGeometry());
    }
    applyColors();
    connect(&AppearanceService::instance(), &AppearanceService::changed, this, [this] { applyColors(); });
}

DashboardBottomSheet::~DashboardBottomSheet()
{
    if (covering_)
        qApp->removeEventFilter(this);
}

void DashboardBottomSheet::setHeader(QWidget* header)
{
    if (header_ || !header)
        return;
    header_ = header;
    panelLayout_->insertWidget(panelLayout_->indexOf(scrollArea_), header_);
}

void DashboardBottomSheet::setBody(QWidget* body)
{
    if (!body || scrollArea_->widget())
        return;
    scrollArea_->setWidget(body);
    // The scroll area paints its widget's background by default; the panel
    // colour must show through.
    body->setAutoFillBackground(false);
}

void DashboardBottomSheet::setFooter(QWidget* footer)
{
    if (footer_ || !footer)
        return;
    footer_ = footer;
    panelLayout_->addWidget(footer_);
}

int DashboardBottomSheet::maxPanelHeight() const
{
    return int(height() * heightFraction_);
}

void DashboardBottomSheet::openSheet(std::function<void()> onClosed)
{
    connect(this, &QDialog::finished, this, [this, onClosed = std::move(onClosed)] {
        deleteLater();
        if (onClosed)
            onClosed();
    });
    open();
}

void DashboardBottomSheet::applyColors()
{
    const DashboardColors c = dashboardColors();
    QColor handle = c.mutedText;
    handle.setAlphaF(0.55);
    panel_->setStyleSheet(
        QStringLiteral("#sheetPanel { background-color: %1; border: 1px solid %2; border-bottom: none;"
                       " border-top-left-radius: 18px; border-top-right-radius: 18px; }"
                       "#sheetPanel QLabel { color: %3; background: transparent; border: none; }"
                       "#sheetDragHandle { background-color: rgba(%4, %5, %6, %7); border-radius: 2px; }"
                       "#sheetScrollArea { background: transparent; border: none; }")
            .arg(cssColor(c.surface), cssColor(c.sectionBorder), cssColor(c.text))
            .arg(handle.red())
            .arg(handle.green())
            .arg(handle.blue())
            .arg(handle.alphaF(), 0, 'f', 2)
        + thinScrollBarRules(QStringLiteral("#sheetScrollArea"), c.sectionBorder));
}

void DashboardBottomSheet::followWindow()
{
    if (window_)
        setGeometry(window_->rect());
    placePanel();
}

int DashboardBottomSheet::desiredPanelHeight(int panelWidth) const
{
    // The panel's border (from its style sheet) takes room inside it too.
    const int frame = panel_->frameWidth();
    const QMargins m = panelLayout_->contentsMargins();
    const int innerWidth = std::max(0, panelWidth - m.left() - m.right() - 2 * frame);
    const int spacing = panelLayout_->spacing();
    int total = m.top() + m.bottom() + 2 * frame + kHandleHeight;
    for (const QWidget* part : {header_, footer_}) {
        if (part && !part->isHidden())
            total += spacing + partHeight(part, innerWidth);
    }
    total += spacing + partHeight(scrollArea_->widget(), innerWidth);
    return total;
}

void DashboardBottomSheet::placePanel()
{
    const int panelWidth = std::min(width(), kMaxWidth);
    const int limit = maxPanelHeight();
    const int panelHeight =
        sizing_ == Sizing::FixedFraction ? limit : std::min(desiredPanelHeight(panelWidth), limit);
    panel_->setGeometry((width() - panelWidth) / 2, height() - panelHeight + dragOffset_, panelWidth, panelHeight);
}

void DashboardBottomSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kSheetBarrier);
}

void DashboardBottomSheet::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    placePanel();
}

void DashboardBottomSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    followWindow();
    const QList<QWidget*> stops = tabChain();
    if (std::any_of(stops.begin(), stops.end(), [this](const QWidget* stop) { return scrollArea_->isAncestorOf(stop); }))
        // Tab passes the frame that scrolls the body, and a click in its
        // blank space leaves the keys with the control that had them.
        scrollArea_->setFocusPolicy(Qt::NoFocus);
    if (isWindow()) {
        // A sheet with a window of its own takes the keyboard as it opens, so
        // Escape reaches it even where no window manager hands a new window
        // the focus.
        activateWindow();
        if (!focusWidget())
            setFocus(Qt::ActiveWindowFocusReason);
        return;
    }
    raise();
    if (!covering_) {
        covering_ = true;
        QWidget* before = window_->focusWidget();
        focusAfter_ = before && before != this && !isAncestorOf(before) ? before : nullptr;
        qApp->installEventFilter(this);
    }
    // The keys go to the sheet at once, so Escape closes it and nothing
    // typed reaches the window underneath. A control the sheet focused while
    // hidden keeps it.
    QWidget* wanted = focusWidget();
    if (!wanted || !isAncestorOf(wanted) || !wanted->isVisibleTo(this))
        wanted = firstStop();
    wanted->setFocus(Qt::ActiveWindowFocusReason);
}

QWidget* DashboardBottomSheet::firstStop()
{
    // The first control Tab reaches, never the sheet itself: an outline
    // round the whole panel does nothing for the keys. Escape on the control
    // still reaches the sheet, which closes. A sheet without controls keeps
    // the keys itself.
    const QList<QWidget*> chain = tabChain();
    return chain.isEmpty() ? static_cast<QWidget*>(this) : chain.first();
}

void DashboardBottomSheet::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    release();
}

void DashboardBottomSheet::release()
{
    if (!covering_)
        return;
    covering_ = false;
    qApp->removeEventFilter(this);
    QWidget* focused = QApplication::focusWidget();
    if (focusAfter_ && focusAfter_->isVisible() && (!focused || focused == this || isAncestorOf(focused)))
        focusAfter_->setFocus(Qt::OtherFocusReason);
}

bool DashboardBottomSheet::isUnderneath(const QObject* object) const
{
    const auto* widget = qobject_cast<const QWidget*>(object);
    if (!widget || !window_ || widget->window() != window_ || widget == this || isAncestorOf(widget))
        return false;
    if (widget == window_)
        return true;
    // The window's children are stacked in their order: what was raised
    // above the sheet after it opened stays usable.
    const QWidget* layer = widget;
    while (layer->parentWidget() != window_)
        layer = layer->parentWidget();
    const QObjectList& layers = window_->children();
    return layers.indexOf(layer) < layers.indexOf(this);
}

bool DashboardBottomSheet::claimsShortcut(const QKeyEvent& key) const
{
    const QKeySequence pressed(key.keyCombination());
    for (const QShortcut* shortcut : findChildren<QShortcut*>())
        if (shortcut->isEnabled() && shortcut->key() == pressed)
            return true;
    for (const QAction* action : findChildren<QAction*>())
        if (action->isEnabled() && action->shortcuts().contains(pressed))
            return true;
    return false;
}

QList<QWidget*> DashboardBottomSheet::tabChain() const
{
    const auto deepestProxy = [](QWidget* widget) {
        while (widget->focusProxy())
            widget = widget->focusProxy();
        return widget;
    };
    QList<QWidget*> chain;
    for (QWidget* widget = nextInFocusChain(); widget && widget != this; widget = widget->nextInFocusChain()) {
        if (!isAncestorOf(widget) || !(widget->focusPolicy() & Qt::TabFocus) || !widget->isEnabled()
            || !widget->isVisibleTo(this))
            continue;
        QWidget* target = deepestProxy(widget);
        if (!chain.contains(target))
            chain.append(target);
    }
    // A scroll area that holds controls is no stop of its own: an outline
    // round the whole page it scrolls says nothing, and the focus moving
    // among its controls scrolls it. Its first control comes in its place,
    // so the sheet opens on that control. One that holds none stays, so its
    // arrows can scroll what it shows.
    const QList<QWidget*> stops = chain;
    chain.removeIf([&stops](QWidget* widget) {
        const auto* area = qobject_cast<QScrollArea*>(widget);
        return area && std::any_of(stops.begin(), stops.end(),
                                   [area](const QWidget* stop) { return area->isAncestorOf(stop); });
    });
    return chain;
}

bool DashboardBottomSheet::focusNextPrevChild(bool next)
{
    if (!covering_)
        return QDialog::focusNextPrevChild(next);
    // Tab goes round the sheet's own controls, never into the window
    // underneath.
    const QList<QWidget*> chain = tabChain();
    if (chain.isEmpty())
        return true;
    const int count = int(chain.size());
    const int at = int(chain.indexOf(QApplication::focusWidget()));
    const int to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : -1) + count) % count;
    chain.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void DashboardBottomSheet::keyPressEvent(QKeyEvent* event)
{
    QDialog::keyPressEvent(event);
    // What the sheet's controls leave goes no further: the window underneath
    // is not theirs.
    event->accept();
}

void DashboardBottomSheet::wheelEvent(QWheelEvent* event)
{
    event->accept();
}

void DashboardBottomSheet::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
}

bool DashboardBottomSheet::inDragArea(const QPoint& point) const
{
    const QRect panel = panel_->geometry();
    if (!panel.contains(point))
        return false;
    const int scrollTop = panel_->mapTo(this, scrollArea_->geometry().topLeft()).y();
    return point.y() < scrollTop;
}

void DashboardBottomSheet::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (!panel_->geometry().contains(at)) {
        press_ = Press::Outside;
    } else if (inDragArea(at)) {
        press_ = Press::Handle;
        pressY_ = at.y();
        dragOffset_ = 0;
    } else {
        press_ = Press::None;
    }
    event->accept();
}

void DashboardBottomSheet::mouseMoveEvent(QMouseEvent* event)
{
    if (press_ != Press::Handle)
        return;
    dragOffset_ = std::max(0, event->position().toPoint().y() - pressY_);
    placePanel();
}

void DashboardBottomSheet::mouseReleaseEvent(QMouseEvent* event)
{
    const Press press = press_;
    press_ = Press::None;
    if (press == Press::Outside && !panel_->geometry().contains(event->position().toPoint())) {
        reject();
        return;
    }
    if (press == Press::Handle) {
        const bool farEnough = dragOffset_ > panel_->height() / 4;
        dragOffset_ = 0;
        if (farEnough) {
            reject();
            return;
        }
        placePanel();
    }
}

bool DashboardBottomSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        followWindow();
    if (!covering_)
        return QDialog::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    if (type == QEvent::FocusIn && isUnderneath(watched)) {
        // Something underneath took the focus (a page that rebuilt behind
        // the sheet): it gets it once the sheet closes, the sheet keeps it
        // now.
        focusAfter_ = static_cast<QWidget*>(watched);
        QTimer::singleShot(0, this, [this] {
            QWidget* focused = QApplication::focusWidget();
            if (!covering_ || !focused || !isUnderneath(focused))
                return;
            // The control inside that had it last, else the first one.
            QWidget* inside = focusWidget();
            if (!inside || !isAncestorOf(inside) || !inside->isVisible())
                inside = firstStop();
            inside->setFocus(Qt::OtherFocusReason);
        });
        return false;
    }
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const auto* widget = qobject_cast<const QWidget*>(watched);
    if (widget && (widget == this || isAncestorOf(widget))) {
        // The window's shortcuts (pages, backup, printer) stay quiet while
        // the sheet is open; the key goes to the focused control.
        if (type == QEvent::ShortcutOverride && !claimsShortcut(*key))
            event->accept();
        return false;
    }
    if (!isUnderneath(watched))
        return QDialog::eventFilter(watched, event);
    if (type == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    if (type == QEvent::KeyPress && key->key() == Qt::Key_Escape)
        reject();
    return true;
}

} // namespace billing_dashboard_screen
