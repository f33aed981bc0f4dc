#include "components/navigation/app_home_restart.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace app_main {

namespace {

struct AppHomeRegistration
{
    QPointer<QWidget> root;
    std::function<void()> rebuild;
};

AppHomeRegistration& appHome()
{
    static AppHomeRegistration registration;
    return registration;
}

} // namespace

void registerAppHome(QWidget* root, std::function<void()> rebuildHome)
{
    appHome() = {root, std::move(rebuildHome)};
}

void restartToAppHome(QWidget* context)
{
    const AppHomeRegistration& registration = appHome();
    QWidget* root = registration.root;
    if (!context || !root || !registration.rebuild)
        return;
    if (context != root && !root->isAncestorOf(context))
        return;
    // The caller is usually a screen that the rebuild deletes; it must finish
    // its own step first.
    QTimer::singleShot(0, root, [] {
        const AppHomeRegistration& current = appHome();
        if (current.root && current.rebuild)
            current.rebuild();
    });
}

} // namespace app_main
