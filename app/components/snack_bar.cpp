#include "components/snack_bar.h"

#include "components/text_lines.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

constexpr const char* kSnackBarName = "snackBar";

// Keeps the bar at the bottom centre of its window when the window resizes.
class SnackBar : public QWidget
{
public:
    SnackBar(QWidget* window, const QString& message) : QWidget(window), message_(message)
    {
        setObjectName(kSnackBarName);
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet("#snackBar { background: #323232; border-radius: 6px; }"
                      "#snackBarText { color: white; }");
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(16, 12, 16, 12);
        // A path has no blank to break at, and a label that cannot break
        // grows past the bar.
        label_ = new QLabel(text_lines::breakableRuns(message, kLongestRun), this);
        label_->setObjectName("snackBarText");
        label_->setWordWrap(true);
        layout->addWidget(label_);
        window->installEventFilter(this);
        place();
    }

    QString text() const { return message_; }

    void place()
    {
        QWidget* window = parentWidget();
        const int width = qMin(560, window->width() - 32);
        setFixedWidth(qMax(200, width));
        adjustSize();
        move((window->width() - this->width()) / 2, window->height() - height() - 24);
        raise();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            place();
        return false;
    }

private:
    static constexpr int kLongestRun = 32;
    QString message_;
    QLabel* label_;
};

QWidget* hostWindow(QWidget* context)
{
    return context ? context->window() : nullptr;
}

} // namespace

void showSnackBar(QWidget* context, const QString& message, int durationMs)
{
    QWidget* window = hostWindow(context);
    if (!window)
        return;
    for (QWidget* old : window->findChildren<QWidget*>(kSnackBarName, Qt::FindDirectChildrenOnly)) {
        old->hide();
        old->deleteLater();
    }
    auto* bar = new SnackBar(window, message);
    bar->show();
    QPointer<QWidget> guard(bar);
    QTimer::singleShot(durationMs, bar, [guard] {
        if (guard) {
            guard->hide();
            guard->deleteLater();
        }
    });
}

QString currentSnackBarText(QWidget* context)
{
    QWidget* window = hostWindow(context);
    if (!window)
        return {};
    const auto bars = window->findChildren<QWidget*>(kSnackBarName, Qt::FindDirectChildrenOnly);
    for (auto it = bars.crbegin(); it != bars.crend(); ++it) {
        // Replaced bars are hidden at once but stay children until the event
        // loop deletes them.
        if (auto* bar = dynamic_cast<SnackBar*>(*it); bar && !bar->isHidden())
            return bar->text();
    }
    return {};
}
