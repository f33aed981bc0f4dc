/*
 * Shows a modal sheet as a frameless dialog that covers its parent window, dims it and keeps a
 * rounded panel at the bottom edge. The panel stacks a drag handle, an optional header, a
 * scrolling body and an optional footer, which callers hand over before opening the sheet. Moves
 * and resizes of the parent window, and drags of the handle, all end in one placement step that
 * derives the panel's rectangle from the dialog size, the sizing mode and the current drag offset.
 * A click outside the panel or a long enough drag down rejects the dialog, which then deletes
 * itself.
 */
#include "screens/billing_dashboard/core/dashboard_bottom_sheet.h"

#include "screens/billing_dashboard/core/dashboard_theme.h"
#include "services/shell/appearance_service.h"

#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace billing_dashboard_screen {
namespace {

// Black at alpha 138 of 255, about 54%, so the window underneath stays visible but dimmed.
const QColor kSheetBarrier(0, 0, 0, 138);
constexpr int kHandleWidth = 36;
constexpr int kHandleHeight = 4;

// Height a part needs at this width. Parts whose height depends on width, such as wrapped labels,
// are asked for it; their size hint alone could be wrong here. A null or hidden part takes no
// room.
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
    setModal(true);
    // Without a translucent window the half-transparent barrier would be painted over an opaque
    // background and hide the parent window.
    setAttribute(Qt::WA_TranslucentBackground);

    panel_ = new QFrame(this);
    // applyColors() selects the panel, handle and scroll area by their object names, so a renamed
    // one loses its styling unless the style sheet changes too.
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
    // The stretch gives the scroll area all the spare height, so a body taller than the panel
    // allows scrolls while header and footer stay in view.
    panelLayout_->addWidget(scrollArea_, 1);

    if (window_) {
        // Lets eventFilter() see the window move and resize. followWindow() also places the panel,
        // so this must come after the panel, its layout and the scroll area exist.
        window_->installEventFilter(this);
        followWindow();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        setGeometry(screen->availableGeometry());
    }
    applyColors();
    connect(&AppearanceService::instance(), &AppearanceService::changed, this, [this] { applyColors(); });
}

DashboardBottomSheet::~DashboardBottomSheet() = default;

// Inserted just before the scroll area, so it lands under the handle even when the footer was set
// first. The first header stays; later ones and null are ignored.
void DashboardBottomSheet::setHeader(QWidget* header)
{
    if (header_ || !header)
        return;
    header_ = header;
    panelLayout_->insertWidget(panelLayout_->indexOf(scrollArea_), header_);
}

// Only the first body is taken, and the scroll area then owns it.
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

// Rounded down: a dialog 901 high with a fraction of 0.5 allows 450.
int DashboardBottomSheet::maxPanelHeight() const
{
    return int(height() * heightFraction_);
}

// Call it once, on a sheet created with new. Accepting and rejecting both emit finished;
// deleteLater() waits for the event loop, so the sheet still exists while onClosed runs.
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
    // The first arg() call fills %1 to %3 together; each later one fills the lowest marker left,
    // so red, green, blue and alpha must keep this order.
    panel_->setStyleSheet(
        QStringLiteral("#sheetPanel { background-color: %1; border: 1px solid %2; border-bottom: none;"
                       " border-top-left-radius: 18px; border-top-right-radius: 18px; }"
                       "#sheetPanel QLabel { color: %3; background: transparent; border: none; }"
                       "#sheetDragHandle { background-color: rgba(%4, %5, %6, %7); border-radius: 2px; }"
                       "#sheetScrollArea { background: transparent; border: none; }"
                       "#sheetScrollArea QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }"
                       "#sheetScrollArea QScrollBar::handle:vertical { background: %2; border-radius: 4px;"
                       " min-height: 32px; }"
                       "#sheetScrollArea QScrollBar::add-line:vertical, #sheetScrollArea QScrollBar::sub-line:vertical"
                       " { height: 0; }"
                       "#sheetScrollArea QScrollBar::add-page:vertical, #sheetScrollArea QScrollBar::sub-page:vertical"
                       " { background: transparent; }")
            .arg(cssColor(c.surface), cssColor(c.sectionBorder), cssColor(c.text))
            .arg(handle.red())
            .arg(handle.green())
            .arg(handle.blue())
            .arg(handle.alphaF(), 0, 'f', 2));
}

void DashboardBottomSheet::followWindow()
{
    if (window_)
        setGeometry(window_->geometry());
    // Called explicitly because a pure move changes no size and so brings no resizeEvent().
    placePanel();
}

// Adds up margins, handle, visible parts and one spacing before each part. With no frame or
// header, a body of 200 needs 10 + 16 + 4 + 12 + 200 = 242; a header of 40 adds 52.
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
    // Measures the body itself, as the scroll area's own size hint does not follow the full
    // content.
    total += spacing + partHeight(scrollArea_->widget(), innerWidth);
    return total;
}

void DashboardBottomSheet::placePanel()
{
    const int panelWidth = std::min(width(), kMaxWidth);
    const int limit = maxPanelHeight();
    const int panelHeight =
        sizing_ == Sizing::FixedFraction ? limit : std::min(desiredPanelHeight(panelWidth), limit);
    // Centred and resting on the bottom edge. In a dialog 800 high a panel of 242 starts at 558;
    // dragged by 30 it starts at 588, sliding past the edge at unchanged size.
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
    // A sheet takes the keyboard as it opens, so Escape reaches it even where
    // no window manager hands a new window the focus (plain X servers,
    // remote sessions): otherwise the keys would still go to the window
    // underneath, which the sheet blocks.
    activateWindow();
    // Leaves the focus alone when a field inside the sheet already has it.
    if (!focusWidget())
        setFocus(Qt::ActiveWindowFocusReason);
}

// True for the part of the panel above the scroll area: handle, header and the gaps around them.
// The scroll area's position is relative to the panel, so it is mapped to the dialog first.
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
        // Only remembered here; closing waits for the release to be outside too, so sliding onto
        // the panel cancels it.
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
    // Never negative, so the panel cannot be pulled above its resting place.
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
        // More than a quarter of the panel's height closes it: at 400 high, a drag of 100 springs
        // back and 101 closes.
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
    // Only reacts and passes the event on, so the window still handles its own move or resize.
    if (watched == window_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        followWindow();
    return QDialog::eventFilter(watched, event);
}

} // namespace billing_dashboard_screen
