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

QWidget* buildMessage(QWidget* anchor, const QString& text)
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
    auto* label = new QLabel(text, view);
    label->setObjectName("overlayMessageText");
    label->setWordWrap(true);
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(label, 1);

    const QRect frame(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    const int width = qMax(240, frame.width() - 24);
    view->setFixedWidth(width);
    view->adjustSize();
    const QPoint end(frame.left() + (frame.width() - width) / 2, frame.top() + 12);
    view->move(end - QPoint(0, 12));
    view->show();
    auto* slide = new QPropertyAnimation(view, "pos", view);
    slide->setDuration(kSlideMs);
    slide->setStartValue(end - QPoint(0, 12));
    slide->setEndValue(end);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
    return view;
}

} // namespace

void showOverlayMessage(QWidget* context, const QString& message)
{
    const QString text = message.trimmed();
    if (text.isEmpty())
        return;
    if (QWidget* old = currentMessage())
        old->close();
    currentMessage() = nullptr;

    QWidget* anchor = applicationWindow(context);
    if (!anchor || !anchor->isVisible()) {
        showSnackBar(context, text);
        return;
    }
    QWidget* view = buildMessage(anchor, text);
    currentMessage() = view;
    QPointer<QWidget> mine(view);
    QTimer::singleShot(kDisplayMs, view, [mine] {
        // A late timer of a replaced message must not remove the newer one.
        if (mine && currentMessage() == mine) {
            mine->close();
            currentMessage() = nullptr;
        }
    });
}

QString currentOverlayMessage()
{
    QWidget* view = currentMessage();
    if (!view)
        return {};
    auto* label = view->findChild<QLabel*>("overlayMessageText");
    return label ? label->text() : QString();
}
