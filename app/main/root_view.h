#pragma once

#include <QPointer>
#include <QWidget>

class AppNavigator;
class AppHome;

// The root view the entry hands to the host window: the page navigation with
// the root home, the light and dark themes that follow AppearanceService, and
// the exit guard on the window. Closing the window asks "Exit Pelmar?" first.
class PelmarApp : public QWidget
{
    Q_OBJECT
public:
    // A theme change cross-fades over this long.
    static constexpr int kThemeChangeMs = 200;

    explicit PelmarApp(QWidget* parent = nullptr);
    ~PelmarApp() override;

    AppNavigator* navigator() const { return navigator_; }
    // The root home at the bottom of the navigation.
    AppHome* home() const;

    // Replaces the whole navigation by a new root home, which resolves the
    // start-up state again. The start-up glue calls it for
    // app_main::restartToAppHome.
    void restartToAppHome();

    // Closes the application window without asking again: the user has
    // already confirmed the exit.
    static void exitApplication(QWidget* context);

    // The window whose close is guarded; null while the view has none.
    QWidget* guardedWindow() const { return guardedWindow_; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyAppearance(bool animate);
    void guardWindow();
    void showNewHome();

    AppNavigator* navigator_;
    QPointer<QWidget> guardedWindow_;
    bool exitConfirmed_ = false;
    bool askingExit_ = false;
};
