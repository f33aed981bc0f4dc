/*
 * Decides which screen a start shows and keeps that screen from being popped without a question.
 * resolveStartupState() chains the platform step, the store lookup and the PIN check. AppHome
 * shows a waiting page while its watcher follows that chain, then swaps in the matching screen or
 * an error page. Each page goes in through showScreen(), which wraps it in a new RootExitGuard.
 * The setup screens receive a callback that asks for a new home, and that home runs the whole
 * chain again.
 */
#include "main/start_up_router.h"

#include "components/key_rules.h"
#include "components/progress_ring.h"
#include "components/navigation/app_home_restart.h"
#include "main/app_start_up_qt.h"
#include "main/mode_chooser_screen.h"
#include "main/root_view.h"
#include "screens/pin_setup_screen.h"
#include "screens/store_setup_screen.h"
#include "services/shell/security_service.h"
#include "services/shell/store_service.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <exception>

namespace app_main {

QFuture<StartupState> resolveStartupState()
{
    QObject* uiThread = QCoreApplication::instance();
    // The first continuation returns a future itself, so unwrap() is needed for the next one to
    // receive the plain bool. Both run in the application object's thread. An exception in one
    // step skips the later ones and comes out of the returned future.
    return platformStartupFuture()
        .then(uiThread, [] { return StoreService::hasStore(); })
        .unwrap()
        .then(uiThread, [](bool hasStore) {
            // The store comes first: without one the PIN state is not asked for.
            if (!hasStore)
                return StartupState::needsStoreSetup;
            return SecurityService::isSetupComplete() ? StartupState::ready : StartupState::needsPinSetup;
        });
}

} // namespace app_main

// ---- exit guard ----

RootExitGuard::RootExitGuard(QWidget* child, QWidget* parent) : QWidget(parent), child_(child)
{
    setObjectName("rootExitGuard");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child_);
}

void RootExitGuard::handlePopAttempt()
{
    // The question runs its own event loop, in which this guard can be deleted or its page
    // replaced. A late Exit then closes nothing, because self is null or the guard is no longer
    // visible.
    QPointer<RootExitGuard> self(this);
    const bool exit = confirmExit(this);
    if (exit && self && self->isVisible())
        PelmarApp::exitApplication(self);
}

bool RootExitGuard::confirmExit(QWidget* context)
{
    QDialog dialog(context ? context->window() : nullptr);
    dialog.setObjectName("exitConfirmDialog");
    dialog.setWindowTitle(QStringLiteral("Exit Pelmar?"));
    dialog.setModal(true);
    dialog.setMinimumWidth(360);

    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(10);
    auto* title = new QLabel(QStringLiteral("Exit Pelmar?"), &dialog);
    title->setObjectName("exitConfirmTitle");
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    title->setFont(titleFont);
    auto* text = new QLabel(QStringLiteral("Press Exit to close the app."), &dialog);
    text->setObjectName("exitConfirmMessage");
    text->setWordWrap(true);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    cancel->setObjectName("exitCancelButton");
    cancel->setProperty("variant", "text");
    // Keeps Cancel from taking over the default role when it gets the focus, so Exit stays the
    // default button.
    cancel->setAutoDefault(false);
    auto* exit = new QPushButton(QStringLiteral("Exit"), &dialog);
    exit->setObjectName("exitConfirmButton");
    exit->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(exit);

    layout->addWidget(title);
    layout->addWidget(text);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(exit, &QPushButton::clicked, &dialog, &QDialog::accept);
    return dialog.exec() == QDialog::Accepted;
}

// ---- root home ----

AppHome::AppHome(QWidget* parent) : QWidget(parent), layout_(new QStackedLayout(this))
{
    setObjectName("appHome");
    layout_->setContentsMargins(0, 0, 0, 0);
    showScreen(makeWaitingPage());

    // Connected before setFuture(), so that a future which has already finished still reports
    // here.
    connect(&watcher_, &QFutureWatcherBase::finished, this, [this] { showResolution(watcher_.future()); });
    watcher_.setFuture(app_main::resolveStartupState());
}

AppHome::~AppHome()
{
    // A lookup still running must not report into a page that is gone.
    watcher_.disconnect(this);
}

QWidget* AppHome::screen() const
{
    return guard_ ? guard_->child() : nullptr;
}

void AppHome::showResolution(QFuture<app_main::StartupState> future)
{
    resolved_ = true;
    // A resolution that ended without a value leads to the store setup, like
    // a PC without a store.
    app_main::StartupState state = app_main::StartupState::needsStoreSetup;
    try {
        // A finished future without a result was either cancelled or holds an exception.
        // waitForFinished() does not block at this point; it rethrows a stored exception into the
        // handlers below, and otherwise the state stays needsStoreSetup.
        if (future.resultCount() > 0)
            state = future.result();
        else
            future.waitForFinished();
    } catch (const std::exception& error) {
        showScreen(makeErrorPage(QString::fromUtf8(error.what())));
        return;
    } catch (...) {
        showScreen(makeErrorPage(QStringLiteral("unknown error")));
        return;
    }
    showScreen(makeScreen(state));
}

void AppHome::showScreen(QWidget* screen)
{
    // The old guard stays in place until the new one is current, since the focus test below has to
    // ask whether the old page held the focus.
    RootExitGuard* old = guard_;
    guard_ = new RootExitGuard(screen, this);
    layout_->addWidget(guard_);
    layout_->setCurrentWidget(guard_);
    // The screen that follows the waiting page (or the one it replaces)
    // takes the keys where they were, on its first control.
    QWidget* focused = window()->focusWidget();
    // The focus moves only when no control outside the replaced page has it. During construction
    // the home is not visible yet, so the waiting page takes no focus.
    if (isVisible() && (!focused || focused == this || (old && old->isAncestorOf(focused))))
        focusFirstControl(guard_);
    // Leaving the layout does not delete the widget, which remains a child of this page. guard_
    // already points at the new guard, so the pending deletion does not clear it.
    if (old) {
        layout_->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
}

QWidget* AppHome::makeWaitingPage()
{
    auto* page = new QWidget;
    page->setObjectName("startupWaitingPage");
    auto* layout = new QVBoxLayout(page);
    auto* ring = new ProgressRing(page, 36);
    ring->setObjectName("startupProgress");
    layout->addStretch(1);
    layout->addWidget(ring, 0, Qt::AlignCenter);
    layout->addStretch(1);
    return page;
}

QWidget* AppHome::makeErrorPage(const QString& message)
{
    auto* page = new QWidget;
    page->setObjectName("startupErrorPage");
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(32, 32, 32, 32);
    auto* text = new QLabel(QStringLiteral("Error: ") + message, page);
    text->setObjectName("startupErrorText");
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(text);
    return page;
}

QWidget* AppHome::makeScreen(app_main::StartupState state)
{
    // A setup screen can hold on to the callback, so it checks that this home still exists before
    // using it.
    QPointer<AppHome> self(this);
    const auto restart = [self] {
        if (self)
            self->restart();
    };
    switch (state) {
    case app_main::StartupState::ready:
        return new StartupScreen;
    case app_main::StartupState::needsPinSetup:
        return new PinSetupScreen(restart);
    case app_main::StartupState::needsStoreSetup:
        // The store setup is made after the switch, so that a value outside the enumeration still
        // yields a screen.
        break;
    }
    return new StoreSetupScreen(restart);
}

// Nothing is resolved again in place. The request goes to the handler that PelmarApp registered,
// which replaces this home, so no work on this object should follow the call.
void AppHome::restart()
{
    app_main::restartToAppHome(this);
}
