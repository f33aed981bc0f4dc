#include "components/theme/focus_ring.h"

#include "components/rounded_panel.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>

#include <algorithm>
#include <vector>

namespace app_main {

namespace {

// The gap between the control and the ring, the ring's width, and the thin
// line of the opposite lightness round it, which keeps the ring in sight on
// any ground: a dark ring on the dark green slot board, a light one on a
// light card.
constexpr int kGap = 1;
constexpr int kWidth = 2;
constexpr int kHalo = 1;
constexpr int kBand = kWidth + kHalo;
constexpr int kMargin = kGap + kBand;
// The corners of the ring's outlines, with their round parts, end here.
constexpr int kCorner = kBand + 6;

class FocusRingFrame : public QWidget
{
public:
    FocusRingFrame()
    {
        setObjectName("keyboardFocusRing");
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

    void setColor(const QColor& color)
    {
        color_ = color;
        update();
    }

    QWidget* target() const { return target_; }

    // The colour drawn round the current control.
    QColor shownColor() const
    {
        // A surface drawn in its own fixed colours, whatever the appearance
        // (a dark page, a white card), names the ring's colour that shows
        // on it.
        for (const QWidget* w = target_; w; w = w->parentWidget()) {
            const QVariant own = w->property(kFocusRingColorProperty);
            if (own.isValid())
                return own.value<QColor>();
        }
        return color_;
    }

    void follow(QWidget* target)
    {
        if (target_ == target)
            return;
        if (target_)
            target_->removeEventFilter(this);
        target_ = target;
        if (!target_ || !target_->parentWidget()) {
            hide();
            return;
        }
        target_->installEventFilter(this);
        if (parentWidget() != target_->parentWidget())
            setParent(target_->parentWidget());
        place();
        // The new control may stand on a surface with a ring colour of its own.
        update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == target_) {
            switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::ZOrderChange:
                place();
                break;
            case QEvent::ParentChange:
                if (target_->parentWidget() && parentWidget() != target_->parentWidget())
                    setParent(target_->parentWidget());
                place();
                break;
            default:
                break;
            }
        }
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QColor ring = shownColor();
        const QColor halo = ring.lightness() < 128 ? QColor(Qt::white) : QColor(Qt::black);
        // The ring moves with every key that moves the focus: its corners
        // are drawn once per colour and its sides stretched from them.
        const QString key = QStringLiteral("keyboardFocusRing:%1:%2").arg(ring.rgba()).arg(halo.rgba());
        rounded_panel::drawOutline(painter, rect(), kCorner, key, [&](QPainter& p, const QRectF& shape) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(halo, kHalo));
            const qreal haloInset = kHalo / 2.0;
            p.drawRoundedRect(shape.adjusted(haloInset, haloInset, -haloInset, -haloInset), 7, 7);
            p.setPen(QPen(ring, kWidth));
            const qreal inset = kHalo + kWidth / 2.0;
            p.drawRoundedRect(shape.adjusted(inset, inset, -inset, -inset), 6, 6);
        });
    }

private:
    void place()
    {
        if (!target_ || !parentWidget() || !target_->isVisible() || target_->width() <= 0 || target_->height() <= 0) {
            hide();
            return;
        }
        // Where the control touches its parent's edge the ring comes in over
        // the control's own edge rather than be cut off.
        const QRect around =
            target_->geometry().adjusted(-kMargin, -kMargin, kMargin, kMargin).intersected(parentWidget()->rect());
        setGeometry(around);
        // Only the ring is ours: the control shows through the middle, and
        // no background a page's style sheet gives widgets fills it.
        const QRect outer(QPoint(0, 0), around.size());
        setMask(QRegion(outer).subtracted(QRegion(outer.adjusted(kBand, kBand, -kBand, -kBand))));
        show();
        raise();
    }

    QPointer<QWidget> target_;
    QColor color_;
};

// Watches the focus of the whole application, and whether the keyboard or
// the mouse was used last: while the keyboard is in use the focused control
// always shows its ring, wherever the focus came from (a dialog opened by a
// key, the focus given back when a dialog closes or when the window system
// activates the window, a field focused after an action); a click takes it
// away until a key is pressed again.
class FocusRing : public QObject
{
public:
    explicit FocusRing(QObject* parent) : QObject(parent)
    {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
        qApp->installEventFilter(this);
    }

    void setColor(const QColor& color)
    {
        color_ = color;
        for (const QPointer<FocusRingFrame>& frame : frames_)
            if (frame)
                frame->setColor(color);
    }

    QWidget* shown() const { return frame_ && frame_->isVisible() ? frame_.data() : nullptr; }

    void useKeyboard()
    {
        keyboard_ = true;
        follow(QApplication::focusWidget());
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (!keyboard_)
                useKeyboard();
            break;
        case QEvent::FocusIn:
            // The focus moved by Tab, Shift+Tab or a shortcut, however it
            // was asked for.
            switch (static_cast<QFocusEvent*>(event)->reason()) {
            case Qt::TabFocusReason:
            case Qt::BacktabFocusReason:
            case Qt::ShortcutFocusReason:
                keyboard_ = true;
                break;
            default:
                break;
            }
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (keyboard_) {
                keyboard_ = false;
                follow(QApplication::focusWidget());
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    void follow(QWidget* now)
    {
        // A widget that takes no focus by keys or clicks is no control (a
        // page given the focus while it shows): no ring round the window.
        const bool keyboard = now && !now->isWindow() && keyboard_ && now->focusPolicy() != Qt::NoFocus;
        if (!keyboard) {
            if (frame_)
                frame_->follow(nullptr);
            return;
        }
        FocusRingFrame* next = frameFor(now->parentWidget());
        if (frame_ && frame_ != next)
            frame_->follow(nullptr);
        frame_ = next;
        frame_->follow(now);
    }

    // The ring for a control of `parent`. Moved to another parent a ring
    // is restyled and its parent re-laid: the focus goes back and forth
    // between a few parents (a slot tile and the product field at every
    // switch of bills), so each of the last few keeps a ring of its own.
    FocusRingFrame* frameFor(QWidget* parent)
    {
        constexpr std::size_t kKept = 4;
        std::erase_if(frames_, [](const QPointer<FocusRingFrame>& frame) { return frame.isNull(); });
        auto same = std::find_if(frames_.begin(), frames_.end(), [parent](const QPointer<FocusRingFrame>& frame) {
            return frame->parentWidget() == parent;
        });
        QPointer<FocusRingFrame> frame;
        if (same != frames_.end()) {
            frame = *same;
            frames_.erase(same);
        } else if (frames_.size() < kKept) {
            // Owned by the control's parent from here on; a new one is made
            // when that parent goes.
            frame = new FocusRingFrame;
            frame->setColor(color_);
        } else {
            frame = frames_.front();
            frames_.erase(frames_.begin());
        }
        // The most recent last.
        frames_.push_back(frame);
        return frame;
    }

    QPointer<FocusRingFrame> frame_;
    std::vector<QPointer<FocusRingFrame>> frames_;
    QColor color_;
    // No click has come yet.
    bool keyboard_ = true;
};

QPointer<FocusRing>& ring()
{
    static QPointer<FocusRing> instance;
    return instance;
}

} // namespace

void installFocusRing(const QColor& color)
{
    if (!ring())
        ring() = new FocusRing(qApp);
    ring()->setColor(color);
}

void countKeyboardInUseFromStart()
{
    if (ring())
        ring()->useKeyboard();
}

QWidget* shownFocusRing()
{
    return ring() ? ring()->shown() : nullptr;
}

} // namespace app_main
