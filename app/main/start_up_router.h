#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QPointer>
#include <QWidget>

class QStackedLayout;

// What the first screen of a start must be.
namespace app_main {

enum class StartupState
{
    needsStoreSetup,
    needsPinSetup,
    ready,
};

// Waits for the platform start-up step, then: no store on this PC → store
// setup; no app PIN yet → PIN setup; otherwise the mode chooser. Run on the
// UI thread; the store lookup may ask the backend. Fails only when a lookup
// throws.
QFuture<StartupState> resolveStartupState();

} // namespace app_main

// Wraps a root screen: a back navigation never pops it but asks whether to
// leave the application ("Exit Pelmar?"), and closes the window on Exit.
class RootExitGuard : public QWidget
{
    Q_OBJECT
public:
    explicit RootExitGuard(QWidget* child, QWidget* parent = nullptr);

    QWidget* child() const { return child_; }

    // A refused back navigation: asks, then closes the application window
    // when the user chose Exit and this screen is still shown.
    void handlePopAttempt();

    // The exit confirmation; true only for "Exit". Escape and the dialog's
    // close button count as Cancel.
    static bool confirmExit(QWidget* context);

private:
    QWidget* child_;
};

// The root page of the navigation: resolves the start-up state once, when
// it is made, and shows the matching first screen inside RootExitGuard. A
// fresh one (after a setup step) resolves again.
class AppHome : public QWidget
{
    Q_OBJECT
public:
    explicit AppHome(QWidget* parent = nullptr);
    ~AppHome() override;

    // The guard around what is shown now: the waiting page, the error page or
    // the first screen.
    RootExitGuard* guard() const { return guard_; }
    // The screen inside the guard.
    QWidget* screen() const;
    bool isResolved() const { return resolved_; }

private:
    void showResolution(QFuture<app_main::StartupState> future);
    void showScreen(QWidget* screen);
    QWidget* makeWaitingPage();
    QWidget* makeErrorPage(const QString& message);
    QWidget* makeScreen(app_main::StartupState state);
    void restart();

    QFutureWatcher<app_main::StartupState> watcher_;
    QStackedLayout* layout_;
    QPointer<RootExitGuard> guard_;
    bool resolved_ = false;
};
