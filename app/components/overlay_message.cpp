#include "components/overlay_message.h"

#include "components/line_icons.h"
#include "components/snack_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int kDisplayMs = 2600;
constexpr int kSlideMs = 160;

QPointer<QWidget>& currentMessage()
{
    static QPointer<QWidget> message;
    return message;
}

// The main window under any chain of dialogs, so the message outlives the
// dialog that showed it.
QWidget* applicationWindow(QWidget* context)
{
    QWidget* window = context ? context->window() : nullptr;
    while (window && window->parentWidget())
        window = window->parentWidget()->window();
    return window;
}

QWidget* buildMessage(QWidget* anchor)
{
    // A frameless tool-tip window stays above modal dialogs, which are
    // windows of their own.
    auto* view = new QWidget(anchor, Qt::ToolTip | Qt::FramelessWindowHint);
    view->setObjectName("overlayMessage");
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    view->setAttribute(Qt::WA_ShowWithoutActivating);
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setAttribute(Qt::WA_StyledBackground);
    view->setStyleSheet("#overlayMessage { background: #263238; border-radius: 8px; }"
                        "#overlayMessageText { color: white; font-weight: bold; }");
    auto* layout = new QHBoxLayout(view);
    layout->setContentsMargins(14, 10, 14, 10);
    auto* icon = new QLabel(view);
    icon->setPixmap(lineIconPixmap(LineIcon::Info, Qt::white, 18));
    auto* label = new QLabel(view);
    label->setObjectName("overlayMessageText");
    label->setWordWrap(true);
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(label, 1);
    auto* timer = new QTimer(view);
    timer->setObjectName("overlayMessageTimer");
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, view, [view] {
        view->close();
        if (currentMessage() == view)
            currentMessage() = nullptr;
    });
    return view;
}

// Puts `text` in the message, slides it in at the top of `anchor` and starts
// its time anew.
void showMessage(QWidget* view, QWidget* anchor, const QString& text)
{
    view->findChild<QLabel*>("overlayMessageText")->setText(text);
    const QRect frame(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    const int width = qMax(240, frame.width() - 24);
    view->setFixedWidth(width);
    view->adjustSize();
    const QPoint end(frame.left() + (frame.width() - width) / 2, frame.top() + 12);
    if (auto* old = view->findChild<QPropertyAnimation*>())
        delete old;
    view->move(end - QPoint(0, 12));
    view->show();
    view->raise();
    auto* slide = new QPropertyAnimation(view, "pos", view);
    slide->setDuration(kSlideMs);
    slide->setStartValue(end - QPoint(0, 12));
    slide->setEndValue(end);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
    view->findChild<QTimer*>("overlayMessageTimer")->start(kDisplayMs);
}

} // namespace

void showOverlayMessage(QWidget* context, const QString& message)
{
    const QString text = message.trimmed();
    if (text.isEmpty())
        return;
    QWidget* anchor = applicationWindow(context);
    QWidget* view = currentMessage();
    // A new message in the window of the one shown takes its place: the
    // same little window, so a cashier's second refused code in a row
    // makes and removes no window.
    if (view && view->parentWidget() != anchor) {
        view->close();
        view = nullptr;
    }
    currentMessage() = nullptr;
    if (!anchor || !anchor->isVisible()) {
        if (view)
            view->close();
        showSnackBar(context, text);
        return;
    }
    if (!view)
        view = buildMessage(anchor);
    currentMessage() = view;
    showMessage(view, anchor, text);
}

QString currentOverlayMessage()
{
    QWidget* view = currentMessage();
    if (!view)
        return {};
    auto* label = view->findChild<QLabel*>("overlayMessageText");
    return label ? label->text() : QString();
}
