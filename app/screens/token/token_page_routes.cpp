/*
 * Opens a page through the navigator found from the context widget, or as its own window when
 * there is none; the waiting form blocks in a nested event loop until the page is gone.
 */
#include "screens/token/token_page_routes.h"

#include "components/navigation/app_navigator.h"

#include <QEventLoop>
#include <QPointer>

#include <memory>

void pushPage(QWidget* context, QWidget* page, std::function<void()> onPopped)
{
    AppNavigator* navigator = AppNavigator::of(context);
    if (!navigator) {
        page->setAttribute(Qt::WA_DeleteOnClose);
        if (onPopped)
            QObject::connect(page, &QObject::destroyed, [onPopped] { onPopped(); });
        page->show();
        return;
    }
    navigator->push(page, std::move(onPopped));
}

void pushPageAndWait(QWidget* context, QWidget* page, std::function<void()> onPopped)
{
    QEventLoop loop;
    auto done = std::make_shared<bool>(false);
    QPointer<QEventLoop> loopGuard(&loop);
    // Can run on the pop and again on destruction, so it only sets a flag and quits a loop that
    // still exists.
    const auto finish = [done, loopGuard] {
        *done = true;
        if (loopGuard)
            loopGuard->quit();
    };
    // A page thrown away with the whole stack is never popped.
    QObject::connect(page, &QObject::destroyed, &loop, finish);
    pushPage(context, page, [done, onPopped, finish] {
        if (*done)
            return;
        if (onPopped)
            onPopped();
        finish();
    });
    // The page may be gone already, and a quit sent before exec would be lost.
    if (!*done)
        loop.exec();
    *done = true;
}
