/*
 * Holds the page navigator with a home page at its bottom, keeps the theme in step with
 * AppearanceService, and filters the events of the window it sits in. A back navigation from the
 * home and a close of the window lead to the same question, the first through the pop guard, the
 * second through eventFilter(). Once the exit is confirmed, exitConfirmed_ lets the close pass.
 */
#include "main/root_view.h"

#include "components/navigation/app_navigator.h"
#include "components/navigation/app_home_restart.h"
#include "components/theme/app_theme.h"
#include "components/theme/focus_ring.h"
#include "main/start_up_router.h"
#include "services/shell/appearance_service.h"

#include <QCloseEvent>
#include <QLocale>
#include <QVBoxLayout>

PelmarApp::PelmarApp(QWidget* parent) : QWidget(parent), navigator_(new AppNavigator(this))
{
    setObjectName("rootView");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(navigator_);

    // The first theme is set at once; later changes fade.
    applyAppearance(false);
    connect(&AppearanceService::instance(), &AppearanceService::changed, this, [this] { applyAppearance(true); });
    app_main::countKeyboardInUseFromStart();

    app_main::registerAppHome(this, [this] { restartToAppHome(); });
    showNewHome();
    guardWindow();
}

PelmarApp::~PelmarApp()
{
    // When the view is itself the top-level window, the filter sits on this object and goes with
    // it.
    if (guardedWindow_ && guardedWindow_ != this)
        guardedWindow_->removeEventFilter(this);
}

AppHome* PelmarApp::home() const
{
    return qobject_cast<AppHome*>(navigator_->pageAt(0));
}

void PelmarApp::restartToAppHome()
{
    showNewHome();
}

void PelmarApp::showNewHome()
{
    auto* home = new AppHome;
    navigator_->replaceAll(home);
    // The callback holds a weak pointer, so a call after this home is deleted does nothing.
    QPointer<AppHome> guarded(home);
    navigator_->setPopGuard(home, [guarded] {
        if (guarded && guarded->guard())
            guarded->guard()->handlePopAttempt();
    });
}

void PelmarApp::exitApplication(QWidget* context)
{
    if (!context)
        return;
    QWidget* window = context->window();
    // The root around the context is marked before close(), because close() sends the Close event
    // that eventFilter() would otherwise answer with a second question.
    for (QWidget* w = context; w; w = w->parentWidget()) {
        if (auto* root = qobject_cast<PelmarApp*>(w)) {
            root->exitConfirmed_ = true;
            break;
        }
    }
    window->close();
}

bool PelmarApp::event(QEvent* event)
{
    // The host puts the view into its window after the entry has returned.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        guardWindow();
    return QWidget::event(event);
}

void PelmarApp::guardWindow()
{
    // Without a parent, window() is the view itself; after reparenting it is the host's window,
    // and the filter moves there.
    QWidget* window = this->window();
    if (window == guardedWindow_)
        return;
    if (guardedWindow_)
        guardedWindow_->removeEventFilter(this);
    guardedWindow_ = window;
    window->installEventFilter(this);
}

bool PelmarApp::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != guardedWindow_ || event->type() != QEvent::Close || exitConfirmed_)
        return QWidget::eventFilter(watched, event);
    event->ignore();
    // A second close while the question is open (the window system's close
    // button pressed again) must not stack a second question.
    if (askingExit_)
        return true;
    askingExit_ = true;
    // The question runs its own event loop, in which this view can be deleted, so no member is
    // touched before self is checked.
    QPointer<PelmarApp> self(this);
    const bool exit = RootExitGuard::confirmExit(this);
    if (!self)
        return true;
    askingExit_ = false;
    if (!exit)
        return true;
    exitConfirmed_ = true;
    // Let the window take this very close.
    event->accept();
    return false;
}

void PelmarApp::applyAppearance(bool animate)
{
    const bool light = AppearanceService::instance().isLightMode();
    if (animate)
        app_main::fadeToPelmarTheme(this, light, kThemeChangeMs);
    else
        app_main::applyPelmarTheme(light);
}
