/*
 * Runs a step-by-step guide as a child widget laid over a window: it dims the window, cuts a hole
 * around a target control and places a card with an arrow beside it. Each step change fills the
 * card at once, then starts a timed search for the target; its result moves the hole, and the
 * card, arrow and veil follow from that hole. Showing the widget opens the guide: the focused
 * control is remembered and an application-wide event filter starts diverting keys from the
 * covered window. Closing undoes both and emits closed(), which ends the nested event loop that
 * the static show() waits in.
 */
#include "components/guide_overlay.h"

#include "components/key_rules.h"
#include "components/theme/focus_ring.h"

#include <QApplication>
#include <QEventLoop>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace guide_overlay_detail {

// In an area 400 wide, a rectangle 100 wide at left 350 gets maxLeft 300 and moves to 300. One 500
// wide gets maxLeft 0, since 400 - 500 is raised to 0. The outer max keeps the clamp's upper bound
// from falling below its lower one.
QRectF clampRectToBounds(const QRectF& rect, const QSizeF& size)
{
    const double w = rect.width();
    const double h = rect.height();
    const double maxLeft = std::clamp(size.width() - w, 0.0, std::max(0.0, size.width()));
    const double maxTop = std::clamp(size.height() - h, 0.0, std::max(0.0, size.height()));
    const double left = std::clamp(rect.left(), 0.0, maxLeft);
    const double top = std::clamp(rect.top(), 0.0, maxTop);
    return {left, top, w, h};
}

QRectF holeFor(const std::optional<QRectF>& target, const QSizeF& size)
{
    if (target)
        return *target;
    return {(size.width() - kHoleSquare) / 2, (size.height() - kHoleSquare) / 2, kHoleSquare, kHoleSquare};
}

// For a height of 600 the limit is 330: a hole centred at 300 has its card below, one centred at
// exactly 330 has it above.
bool cardGoesBelow(const QRectF& hole, const QSizeF& size)
{
    return hole.center().y() < kCardBelowLimit * size.height();
}

// Maps the hole's centre from 0..width to -1..1: at 100 of 400 it gives -0.5, and at 390 it gives
// 0.95, cut to 0.9. A zero width returns the middle and avoids the division.
double arrowAlignment(const QRectF& hole, const QSizeF& size)
{
    if (size.width() <= 0)
        return 0;
    return std::clamp(hole.center().x() / size.width() * 2 - 1, -0.9, 0.9);
}

} // namespace guide_overlay_detail

namespace {

namespace overlay_detail = guide_overlay_detail;

// The overlay keeps its own colours in both appearances.
const QColor kBarrier(0, 0, 0, 138); // 54 %
// Painted on top of kBarrier, so the two add up outside the hole: about 0.46 * 0.30 = 14 % of the
// light is left there, against 46 % inside it.
const QColor kVeil(0, 0, 0, 179);    // 70 %

} // namespace

// Blocks in a nested event loop, so the caller's code after it waits while the rest of the
// application keeps running. With no steps or no context it returns at once and onFinish is not
// called.
void GuideOverlay::show(QWidget* context, const QList<GuideStep>& steps, std::function<void()> onFinish)
{
    if (steps.isEmpty() || !context)
        return;
    // The overlay dies with its window if the window goes first.
    QPointer<GuideOverlay> overlay = new GuideOverlay(context, steps, std::move(onFinish));
    QEventLoop loop;
    connect(overlay, &GuideOverlay::closed, &loop, &QEventLoop::quit);
    // If the window is destroyed while the guide is open, closed() is not emitted; without this
    // connection the loop would go on waiting for it.
    connect(overlay, &QObject::destroyed, &loop, &QEventLoop::quit);
    overlay->show();
    loop.exec(QEventLoop::DialogExec);
    // The QPointer is null when the window has already destroyed the overlay, and deleting null
    // does nothing.
    delete overlay;
}

GuideOverlay::GuideOverlay(QWidget* context, const QList<GuideStep>& steps, std::function<void()> onFinish)
    : QWidget(context ? context->window() : nullptr),
      steps_(steps),
      onFinish_(std::move(onFinish)),
      window_(context ? context->window() : nullptr)
{
    Q_ASSERT(!steps_.isEmpty());
    setObjectName("guideOverlay");
    // It takes the window's keys while it is open: a key held from before
    // it opened does nothing in it.
    setProperty(kKeyScopeProperty, true);
    setFocusPolicy(Qt::StrongFocus);
    // An explicitly hidden child stays hidden when its parent window is shown, so the guide opens
    // only on a call to show().
    hide();

    card_ = new QFrame(this);
    card_->setObjectName("guideCard");
    card_->setAttribute(Qt::WA_StyledBackground);
    // White in either appearance: the keyboard's ring round its buttons is
    // drawn dark.
    card_->setProperty(app_main::kFocusRingColorProperty, QColor(0x0d, 0x47, 0xa1));
    card_->setStyleSheet("#guideCard { background: #ffffff; border-radius: 12px; }"
                         "QLabel { color: #1f1f1f; background: transparent; }"
                         "#guideTitle { font-weight: bold; font-size: 16px; }"
                         "#guideStepCounter { color: #5f6368; }"
                         "#guideBackButton { background: transparent; color: #1565c0; border: none;"
                         " padding: 8px 12px; font-weight: bold; }"
                         "#guideBackButton:disabled { color: #9e9e9e; }"
                         "#guideNextButton { background: #1565c0; color: #ffffff; border: none;"
                         " border-radius: 6px; padding: 8px 20px; font-weight: bold; }"
                         "#guideBackButton:focus, #guideNextButton:focus { outline: none; }"
                         "#guideNextButton:focus { border: 2px solid #0d47a1; }");
    auto* layout = new QVBoxLayout(card_);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(8);
    title_ = new QLabel(card_);
    title_->setObjectName("guideTitle");
    // Word wrap makes the card's height depend on its width, which is why placeCard() asks for
    // heightForWidth().
    title_->setWordWrap(true);
    text_ = new QLabel(card_);
    text_->setObjectName("guideText");
    text_->setWordWrap(true);
    auto* row = new QHBoxLayout;
    counter_ = new QLabel(card_);
    counter_->setObjectName("guideStepCounter");
    backButton_ = new QPushButton(QStringLiteral("Back"), card_);
    backButton_->setObjectName("guideBackButton");
    backButton_->setAutoDefault(false);
    nextButton_ = new QPushButton(card_);
    nextButton_->setObjectName("guideNextButton");
    nextButton_->setDefault(true);
    row->addWidget(counter_);
    row->addStretch(1);
    row->addWidget(backButton_);
    row->addWidget(nextButton_);
    layout->addWidget(title_);
    layout->addWidget(text_);
    layout->addLayout(row);
    // Focus given to the overlay itself lands on Next.
    setFocusProxy(nextButton_);

    connect(backButton_, &QPushButton::clicked, this, &GuideOverlay::back);
    connect(nextButton_, &QPushButton::clicked, this, &GuideOverlay::next);

    if (window_) {
        // This filter is on the window from the start, apart from the application-wide one added
        // on opening, so the overlay follows the window's size even while closed.
        window_->installEventFilter(this);
        followWindow();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        setGeometry(screen->availableGeometry());
    }
    // open_ is still false here, so this fills the card without moving the focus; showEvent() can
    // then still record which control had it.
    showStep();
}

// Deleting an open guide does not go through end(): closed() is not emitted, the focus is not
// handed back and onFinish does not run.
GuideOverlay::~GuideOverlay()
{
    if (open_)
        qApp->removeEventFilter(this);
}

QRectF GuideOverlay::holeRect() const
{
    return overlay_detail::holeFor(targetRect_, size());
}

void GuideOverlay::next()
{
    if (index_ < stepCount() - 1) {
        ++index_;
        showStep();
        return;
    }
    // The guide is hidden and the focus handed back before the callback runs, so the callback can
    // open something else or move the focus itself. Under the static show(), it still runs before
    // that call returns, because the loop can only leave once this handler is done.
    end(true);
    if (onFinish_)
        onFinish_();
}

void GuideOverlay::back()
{
    if (index_ <= 0)
        return;
    --index_;
    showStep();
}

void GuideOverlay::dismiss()
{
    end(false);
}

// Common end for Done and Escape. Raising the generation first cancels a search still waiting on
// its timer, and a second call stops at the open_ check, so closed() is emitted once per opening.
void GuideOverlay::end(bool finished)
{
    ++searchGeneration_;
    if (!open_)
        return;
    // Must be cleared before the focus goes back: with the filter still active, the FocusIn of the
    // restored control would be taken for the covered window stealing the keyboard.
    open_ = false;
    finished_ = finished;
    qApp->removeEventFilter(this);
    hide();
    if (focusBefore_)
        focusBefore_->setFocus(Qt::OtherFocusReason);
    emit closed();
}

void GuideOverlay::showStep()
{
    const GuideStep& step = steps_.at(index_);
    title_->setText(step.title);
    text_->setText(step.text);
    counter_->setText(QStringLiteral("%1 / %2").arg(index_ + 1).arg(stepCount()));
    backButton_->setEnabled(index_ > 0);
    nextButton_->setText(index_ == stepCount() - 1 ? QStringLiteral("Done") : QStringLiteral("Next"));
    // Going back to the first step disables Back, which may have held the focus; the keyboard then
    // moves to Next.
    if (open_ && !card_->isAncestorOf(focusWidget()))
        nextButton_->setFocus(Qt::OtherFocusReason);
    // The previous hole stays until the new target is found.
    placeCard();
    update();
    resolveTargetWithRetry();
}

// Attempts run from 0 to kMaxTargetAttempts, so a target is tried up to 9 times, about 144 ms in
// all, before the hole falls back to the middle.
void GuideOverlay::resolveTargetWithRetry(int attempt)
{
    // A newer search makes older ones void: if Next is pressed while search 4 waits, the new one
    // is 5, and 4 returns when its timer fires. Retries take a new number too, so one chain at a
    // time stays alive.
    const int generation = ++searchGeneration_;
    // One try per frame: a target that was just shown gets its size once the
    // pending layout has run.
    QTimer::singleShot(kTargetRetryMs, this, [this, attempt, generation] {
        if (generation != searchGeneration_)
            return;
        QWidget* target = steps_.at(index_).target;
        // The overlay must be visible and sized as well, since the target is mapped into its
        // coordinates and clamped to its size.
        const bool measurable = isVisible() && width() > 0 && height() > 0 && target && target->isVisible()
                                && target->width() > 0 && target->height() > 0;
        if (!measurable) {
            if (attempt < kMaxTargetAttempts) {
                resolveTargetWithRetry(attempt + 1);
            } else {
                targetRect_.reset();
                placeCard();
                update();
            }
            return;
        }
        // Going through global coordinates works however deeply the target is nested in the
        // window.
        const QPointF topLeft = mapFromGlobal(target->mapToGlobal(QPoint(0, 0)));
        targetRect_ = overlay_detail::clampRectToBounds(QRectF(topLeft, QSizeF(target->size())), QSizeF(size()));
        placeCard();
        update();
    });
}

void GuideOverlay::followWindow()
{
    // A child of the window it covers, so its place is the window's inside.
    if (window_)
        setGeometry(window_->rect());
}

// Derives the card and arrow from the current hole and size, so it must run again whenever either
// changes. It sets arrowRect_ and arrowPointsUp_ for paintEvent(), and callers that change the
// hole follow it with update().
void GuideOverlay::placeCard()
{
    const QSizeF area(size());
    const QRectF hole = holeRect();
    const bool below = overlay_detail::cardGoesBelow(hole, area);
    const int columnWidth = std::max(0, width() - int(2 * overlay_detail::kSideMargin));
    const int cardHeight =
        card_->hasHeightForWidth() ? card_->heightForWidth(columnWidth) : card_->sizeHint().height();
    // Turns -1..1 into a left edge within the column. At width 400 the column is 360, and an
    // alignment of -0.5 gives 20 + 328 * 0.25 = 102.
    const double arrowLeft = overlay_detail::kSideMargin
        + (columnWidth - overlay_detail::kArrowSize) * (overlay_detail::arrowAlignment(hole, area) + 1) / 2;

    double cardTop = 0;
    if (below) {
        // With the hole's bottom at 100, the arrow box spans 112 to 144 and the card starts at
        // 144. The hole is painted 8 larger, so 4 of the gap stays visible.
        const double columnTop = hole.bottom() + overlay_detail::kCardGap;
        arrowRect_ = QRectF(arrowLeft, columnTop, overlay_detail::kArrowSize, overlay_detail::kArrowSize);
        cardTop = columnTop + overlay_detail::kArrowSize;
    } else {
        const double columnBottom = hole.top() - overlay_detail::kCardGap;
        arrowRect_ = QRectF(arrowLeft, columnBottom - overlay_detail::kArrowSize, overlay_detail::kArrowSize,
                            overlay_detail::kArrowSize);
        cardTop = arrowRect_.top() - cardHeight;
    }
    arrowPointsUp_ = below;
    card_->setGeometry(int(overlay_detail::kSideMargin), qRound(cardTop), columnWidth, cardHeight);
}

void GuideOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), kBarrier);

    // Outside the hole the veil darkens the barrier further; through the
    // hole the screen is seen under the barrier alone.
    QPainterPath veil;
    // With odd-even filling, the area covered by both the full rectangle and the rounded one
    // counts as outside, which leaves the hole unpainted.
    veil.setFillRule(Qt::OddEvenFill);
    veil.addRect(QRectF(rect()));
    const double growth = overlay_detail::kHoleGrowth;
    const QRectF hole = holeRect().adjusted(-growth, -growth, growth, growth);
    veil.addRoundedRect(hole, overlay_detail::kHoleRadius, overlay_detail::kHoleRadius);
    painter.fillPath(veil, kVeil);

    // The arrow sits against the card and points at the hole.
    const QRectF box = arrowRect_;
    // For the 32-pixel box both values are 12: the triangle is 24 wide and 12 high, with its base
    // on the edge that touches the card.
    const double half = box.width() * 0.375;
    const double depth = box.height() * 0.375;
    QPainterPath arrow;
    if (arrowPointsUp_) {
        arrow.moveTo(box.center().x() - half, box.bottom());
        arrow.lineTo(box.center().x(), box.bottom() - depth);
        arrow.lineTo(box.center().x() + half, box.bottom());
    } else {
        arrow.moveTo(box.center().x() - half, box.top());
        arrow.lineTo(box.center().x(), box.top() + depth);
        arrow.lineTo(box.center().x() + half, box.top());
    }
    arrow.closeSubpath();
    painter.fillPath(arrow, Qt::white);
}

void GuideOverlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Uses the last known target for now; the search below measures it again once the layout has
    // settled.
    placeCard();
    // The controls underneath have moved with the window.
    if (isVisible())
        resolveTargetWithRetry();
}

void GuideOverlay::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    followWindow();
    raise();
    // A window hidden and shown again can send another show event while the guide is open; the
    // check keeps the control remembered at the first opening.
    if (!open_) {
        open_ = true;
        finished_ = false;
        // Read before takeKeyboard(), which moves the focus to the card.
        focusBefore_ = window_ ? window_->focusWidget() : nullptr;
        // Keys meant for the covered window are taken while the guide is open.
        qApp->installEventFilter(this);
    }
    takeKeyboard();
    resolveTargetWithRetry();
}

// Also called through the event queue, so the guide may have closed or a card button may have
// gained the focus by the time it runs; both cases leave the focus alone.
void GuideOverlay::takeKeyboard()
{
    if (!open_ || !isVisible() || card_->isAncestorOf(QApplication::focusWidget()))
        return;
    nextButton_->setFocus(Qt::OtherFocusReason);
}

void GuideOverlay::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        dismiss();
    // No key goes on to the window underneath.
    event->accept();
}

void GuideOverlay::mousePressEvent(QMouseEvent* event)
{
    // A tap on the veil does nothing, and nothing underneath gets it.
    event->accept();
}

void GuideOverlay::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void GuideOverlay::wheelEvent(QWheelEvent* event)
{
    // An ignored wheel event would pass to the parent, which is the covered window, and could
    // scroll it.
    event->accept();
}

bool GuideOverlay::focusNextPrevChild(bool next)
{
    // Tab moves between the card's buttons only.
    QList<QWidget*> chain;
    if (backButton_->isEnabled())
        chain.append(backButton_);
    chain.append(nextButton_);
    // The added count keeps the index from going negative: Shift+Tab on Back gives (0 - 1 + 2) % 2
    // = 1, which is Next. With Back disabled the chain holds Next alone and the focus stays on it.
    const int at = int(chain.indexOf(focusWidget()));
    const int count = int(chain.size());
    const int to = at < 0 ? 0 : (at + (next ? 1 : -1) + count) % count;
    chain.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // Returning true tells Qt the move is done, so Tab does not go on into the covered window's
    // focus order.
    return true;
}

// True for the window and its widgets, but not for the overlay and its card. Widgets of other
// windows, such as a separate dialog, do not count, so their keys and focus stay untouched.
bool GuideOverlay::belongsToCoveredWindow(QObject* object) const
{
    auto* widget = qobject_cast<QWidget*>(object);
    return widget && window_ && widget->window() == window_ && widget != this && !isAncestorOf(widget);
}

// Returning true swallows an event and false lets it reach its receiver. Following the window
// comes before the open_ check because it is needed while closed too.
bool GuideOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        followWindow();
    if (!open_)
        return QWidget::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    if (type == QEvent::FocusIn && belongsToCoveredWindow(watched)) {
        // The screen underneath took the focus after the guide opened (a
        // page that focuses its field once loaded): the card keeps the
        // keyboard, and that control gets it back when the guide closes.
        focusBefore_ = static_cast<QWidget*>(watched);
        // Queued so the focus change under way finishes first; moving the focus from inside it
        // would nest one change in another.
        QMetaObject::invokeMethod(this, &GuideOverlay::takeKeyboard, Qt::QueuedConnection);
        return QWidget::eventFilter(watched, event);
    }
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return QWidget::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    const bool inside = widget && (widget == this || isAncestorOf(widget));
    if (inside) {
        // The card's keys are plain key presses: the window's shortcuts and
        // the pages' key tables underneath never see them.
        if (type == QEvent::ShortcutOverride)
            event->accept();
        return false;
    }
    if (!belongsToCoveredWindow(watched))
        return QWidget::eventFilter(watched, event);
    // Something underneath still holds the keyboard: its keys go nowhere,
    // except Escape, which closes the guide as it does on the card.
    if (type == QEvent::ShortcutOverride) {
        // Accepting the override keeps Qt from firing a matching shortcut; the key then arrives as
        // an ordinary KeyPress, which is where Escape is picked up below.
        event->accept();
        return true;
    }
    if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        dismiss();
    return true;
}
