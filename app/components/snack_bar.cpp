#include "components/snack_bar.h"

#include "components/text_lines.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

constexpr const char* kSnackBarName = "snackBar";
// Between the bar and the window's bottom edge, or what it stands above.
constexpr int kBottomGap = 24;
constexpr int kGapAbove = 8;

// The widgets snack bars stand above while they show.
QList<QPointer<QWidget>>& keptClear()
{
    static QList<QPointer<QWidget>> widgets;
    return widgets;
}

// Those of `window`, shown now.
QList<QWidget*> keptClearIn(const QWidget* window)
{
    QList<QWidget*> shown;
    keptClear().removeIf([](const QPointer<QWidget>& widget) { return widget.isNull(); });
    for (const QPointer<QWidget>& widget : keptClear())
        if (widget->window() == window && widget->isVisible())
            shown.append(widget.data());
    return shown;
}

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
        int bottom = window->height() - kBottomGap;
        for (const QWidget* kept : keptClearIn(window))
            bottom = qMin(bottom, kept->mapTo(window, QPoint(0, 0)).y() - kGapAbove);
        move((window->width() - this->width()) / 2, qMax(0, bottom - height()));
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

// Places the snack bars shown on `window` again.
void placeSnackBars(QWidget* window)
{
    for (QWidget* child : window->findChildren<QWidget*>(kSnackBarName, Qt::FindDirectChildrenOnly))
        if (auto* bar = dynamic_cast<SnackBar*>(child); bar && bar->isVisible())
            bar->place();
}

// Watches a widget snack bars stand above, and the widgets round it up to
// its window: as it shows, hides or moves (a page that opens or goes, a
// layout above it that changes), the bars already shown move with it.
class KeptClearWatch : public QObject
{
public:
    explicit KeptClearWatch(QWidget* widget) : QObject(widget), widget_(widget) { watch(); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ParentChange:
            watch();
            [[fallthrough]];
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            placeSnackBars(widget_->window());
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Installing again moves the filter to the front; it runs once.
    void watch()
    {
        for (QWidget* widget = widget_; widget; widget = widget->isWindow() ? nullptr : widget->parentWidget())
            widget->installEventFilter(this);
    }

    QWidget* widget_;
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

void keepSnackBarsAbove(QWidget* widget)
{
    if (!widget || keptClear().contains(widget))
        return;
    keptClear().append(widget);
    new KeptClearWatch(widget);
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
