#include "components/navigation/app_navigator.h"

#include "components/key_rules.h"
#include "components/room_bounded_stack.h"

#include <QApplication>
#include <QKeySequence>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

// No page makes the window larger than it is.
AppNavigator::AppNavigator(QWidget* parent) : QWidget(parent), stack_(new RoomBoundedStack(this))
{
    setObjectName("appNavigator");
    stack_->setObjectName("appNavigatorStack");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(stack_);

    auto* back = new QShortcut(QKeySequence::Back, this);
    back->setContext(Qt::WidgetWithChildrenShortcut);
    connect(back, &QShortcut::activated, this, [this] { maybePop(); });
}

AppNavigator::~AppNavigator() = default;

AppNavigator* AppNavigator::of(const QWidget* widget)
{
    // Pages are children of the navigator's stack.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QWidget* stack = w->parentWidget();
        auto* navigator = qobject_cast<AppNavigator*>(stack ? stack->parentWidget() : nullptr);
        if (navigator && navigator->holds(w))
            return navigator;
    }
    return nullptr;
}

void AppNavigator::push(QWidget* page, std::function<void()> onPopped)
{
    if (!page)
        return;
    addPage(page);
    entries_.push_back({page, std::move(onPopped), {}});
    showTop();
}

bool AppNavigator::pop()
{
    if (entries_.size() <= 1)
        return false;
    Entry top = std::move(entries_.back());
    entries_.pop_back();
    // The page below shows first, so the keys go back to the control that
    // opened the page; gone first, the page would throw them to whatever
    // comes next in Tab order.
    showTop();
    removePage(top.page);
    if (top.onPopped)
        top.onPopped();
    return true;
}

void AppNavigator::replaceAll(QWidget* page)
{
    std::vector<Entry> old = std::move(entries_);
    entries_.clear();
    if (page) {
        addPage(page);
        entries_.push_back({page, {}, {}});
    }
    showTop();
    for (auto it = old.rbegin(); it != old.rend(); ++it)
        removePage(it->page);
}

bool AppNavigator::maybePop()
{
    if (entries_.empty())
        return false;
    if (const std::function<void()> guard = entries_.back().popGuard) {
        guard();
        return false;
    }
    return pop();
}

void AppNavigator::setPopGuard(QWidget* page, std::function<void()> onPopRefused)
{
    for (Entry& entry : entries_) {
        if (entry.page == page)
            entry.popGuard = std::move(onPopRefused);
    }
}

QWidget* AppNavigator::currentPage() const
{
    return entries_.empty() ? nullptr : entries_.back().page.data();
}

QWidget* AppNavigator::pageAt(int index) const
{
    if (index < 0 || index >= depth())
        return nullptr;
    return entries_[std::size_t(index)].page.data();
}

bool AppNavigator::holds(const QWidget* page) const
{
    return page && std::any_of(entries_.begin(), entries_.end(), [page](const Entry& e) { return e.page == page; });
}

void AppNavigator::addPage(QWidget* page)
{
    // A page is a place of its own for the keys: a key held down as it shows
    // (the Enter that finished the page before) does nothing on it.
    page->setProperty(kKeyScopeProperty, true);
    stack_->addWidget(page);
}

void AppNavigator::removePage(QWidget* page)
{
    if (!page)
        return;
    stack_->removeWidget(page);
    page->hide();
    // The page may be the one whose handler is running.
    page->setParent(nullptr);
    page->deleteLater();
}

void AppNavigator::showTop()
{
    QWidget* top = currentPage();
    if (top) {
        // The stack hands the focus to the incoming page itself when the
        // page has none of its own yet: that is no control either.
        stack_->setCurrentWidget(top);
        QWidget* focused = window()->focusWidget();
        if (isVisible() && (!focused || focused == top || !top->isAncestorOf(focused)))
            focusFirstControl(top);
    }
    emit currentPageChanged(top);
}
