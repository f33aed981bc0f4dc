#include "components/dialog_screen_fit.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <algorithm>

namespace {

// What a window's frame takes around a dialog at least: the borders and the
// title bar.
constexpr QMargins kAssumedFrame(8, 40, 8, 8);

QScreen* screenOf(const QDialog& dialog)
{
    const QWidget* window = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
    if (window && window->screen())
        return window->screen();
    if (dialog.screen())
        return dialog.screen();
    return QGuiApplication::primaryScreen();
}

// The frame Qt knows, but never less than a title bar: before the window
// system has drawn a frame Qt knows none, or a thin border.
QMargins frameOf(const QDialog& dialog)
{
    const QRect frame = dialog.frameGeometry();
    const QRect inside = dialog.geometry();
    return QMargins(std::max(inside.left() - frame.left(), kAssumedFrame.left()),
                    std::max(inside.top() - frame.top(), kAssumedFrame.top()),
                    std::max(frame.right() - inside.right(), kAssumedFrame.right()),
                    std::max(frame.bottom() - inside.bottom(), kAssumedFrame.bottom()));
}

class DialogScreenFit : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !event->spontaneous() && watched->isWidgetType()) {
            auto* dialog = qobject_cast<QDialog*>(watched);
            if (dialog && dialog->isWindow())
                fitDialogToScreen(*dialog);
        }
        return false;
    }
};

} // namespace

void fitDialogToScreen(QDialog& dialog)
{
    const QScreen* screen = screenOf(dialog);
    if (!screen)
        return;
    const QRect room = screen->availableGeometry().marginsRemoved(frameOf(dialog));
    if (room.isEmpty())
        return;
    const QSize most = room.size();
    const QSize wanted = dialog.size();
    const bool tooLarge = wanted.width() > most.width() || wanted.height() > most.height();
    if (!tooLarge && room.contains(dialog.geometry()))
        return;
    // What the dialog asked for, or that it was placed, stays known to it:
    // a size it measures from its content (see dialog_kit) is measured
    // again, within the room.
    const bool resized = dialog.testAttribute(Qt::WA_Resized);
    const bool moved = dialog.testAttribute(Qt::WA_Moved);
    if (tooLarge)
        dialog.resize(wanted.boundedTo(most));
    QRect placed = dialog.geometry();
    // Qt centred it over its window at the size it had; centred again at
    // the size it has now.
    if (!moved && tooLarge) {
        const QWidget* window = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
        const QRect over = window && window->isVisible() ? window->frameGeometry() : screen->availableGeometry();
        placed.moveCenter(over.center());
    }
    placed.moveRight(std::min(placed.right(), room.right()));
    placed.moveLeft(std::max(placed.left(), room.left()));
    placed.moveBottom(std::min(placed.bottom(), room.bottom()));
    placed.moveTop(std::max(placed.top(), room.top()));
    const bool placedAnew = placed.topLeft() != dialog.pos();
    dialog.move(placed.topLeft());
    dialog.setAttribute(Qt::WA_Resized, resized);
    // A place of its own is kept as asked: a window manager (on Linux) would
    // otherwise place the dialog by its own rule, as tall as it now is.
    dialog.setAttribute(Qt::WA_Moved, moved || placedAnew);
}

void installDialogScreenFit()
{
    static QPointer<DialogScreenFit> rule;
    if (rule || !qApp)
        return;
    rule = new DialogScreenFit(qApp);
    qApp->installEventFilter(rule);
}
