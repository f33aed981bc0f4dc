#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QStackedWidget;

// The page stack of the application window: the page on top is the one
// shown. Pages are owned by the navigator and deleted when they leave it.
class AppNavigator : public QWidget
{
    Q_OBJECT
public:
    explicit AppNavigator(QWidget* parent = nullptr);
    ~AppNavigator() override;

    // The navigator whose stack holds the widget (or one of its ancestors);
    // null when the widget stands in none.
    static AppNavigator* of(const QWidget* widget);

    // Shows the page above the current one. `onPopped` runs once the page has
    // been popped again (not when the whole stack is replaced).
    void push(QWidget* page, std::function<void()> onPopped = {});
    // Removes the top page; false, with nothing changed, when it is the only
    // one. The page is deleted from the event loop, so a page may pop itself
    // from one of its own handlers.
    bool pop();
    // Throws every page away and makes `page` the only one.
    void replaceAll(QWidget* page);

    // A back navigation (the system's Back keys, Alt+Left on a PC). A page with a
    // pop guard is never popped this way: its guard runs instead. Returns
    // whether a page was popped.
    bool maybePop();
    // Marks a page in the stack as one that back navigation cannot pop; the
    // guard runs on every refused attempt. An empty guard removes the mark.
    void setPopGuard(QWidget* page, std::function<void()> onPopRefused);

    int depth() const { return int(entries_.size()); }
    QWidget* currentPage() const;
    QWidget* pageAt(int index) const;
    bool holds(const QWidget* page) const;

signals:
    // After every push, pop and replacement, with the page now on top.
    void currentPageChanged(QWidget* page);

private:
    struct Entry
    {
        QPointer<QWidget> page;
        std::function<void()> onPopped;
        std::function<void()> popGuard;
    };

    void addPage(QWidget* page);
    void removePage(QWidget* page);
    void showTop();

    QStackedWidget* stack_;
    std::vector<Entry> entries_;
};
