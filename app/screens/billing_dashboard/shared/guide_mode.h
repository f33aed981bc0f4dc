#pragma once

#include "screens/billing_dashboard/shared/guide_sheet.h"

#include <QFrame>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QLabel;

// The dashboard's side of guide mode: the stored flag, the guide texts of
// the app-bar actions and of the eight pages, the banner pages show while it
// is on, and the one-time introduction of its toggle.
namespace billing_dashboard_screen {

inline constexpr const char* kGuideModeKey = "billingGuideMode";
inline constexpr const char* kGuideToggleIntroShownKey = "billingGuideToggleIntroShown";

// Keys of the app-bar guides.
inline constexpr const char* kAlertsGuideKey = "alerts";
inline constexpr const char* kPrinterGuideKey = "printer";
inline constexpr const char* kBackupGuideKey = "backup";
inline constexpr const char* kAdminGuideKey = "admin";
inline constexpr const char* kDateGuideKey = "date";
inline constexpr const char* kSlotsGuideKey = "slots";

// The stored flag; false when absent or unreadable.
bool readGuideMode();
// Returns whether it was written.
bool writeGuideMode(bool on);
// The snack bar shown once the toggle has changed the mode.
QString guideModeChangedMessage(bool on);
// The snack bar when the mode could not be stored: it stays as it was.
inline constexpr const char* kGuideModeNotSavedMessage = "Guide Mode not saved. Please try again.";

// The guide of an app-bar action by its key; alertCount is used only by the
// alerts guide. An unknown key gives an empty guide.
GuideInfo appBarGuide(const QString& key, int alertCount = 0);
// "No active alerts are available right now." or "3 alerts currently need
// attention." (no "s" for 1).
QString alertsGuideCountLine(int alertCount);
// The guide of a page; any index other than 0 to 6 gets the reports guide.
GuideInfo bottomNavGuide(int index);

// Opens the guide sheet and returns at once.
void showGuide(QWidget* context, const GuideInfo& info);
// With guide mode on, shows the sheet and answers true: the caller then does
// nothing else. Off, shows nothing and answers false.
bool showGuideIfEnabled(bool guideMode, QWidget* context, const GuideInfo& info);

// The strip at the top of every page while guide mode is on. The whole strip
// is one tap target that runs the page's own explanation.
class GuideModeBanner : public QFrame
{
    Q_OBJECT
public:
    static constexpr const char* kText = "Guide Mode ON - tap buttons to learn, not execute.";

    explicit GuideModeBanner(std::function<void()> onTap, QWidget* parent = nullptr);

    // The text as drawn, cut with an ellipsis when the strip is too narrow.
    QString shownText() const;

signals:
    void tapped();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void elide();
    void activate();

    std::function<void()> onTap_;
    QLabel* text_;
};

// Points once per installation at the guide toggle of the app bar. Runs
// after the dashboard's first frame: unless the introduction was already
// shown, it waits for the toggle to be laid out (up to kLayoutWaits waits of
// kLayoutWaitMs, while the screen lives), shows the guide overlay on it and
// stores that it was shown. When the toggle is not on the screen (recovery
// screen) nothing is stored and it is tried again at the next opening. When
// the flag cannot be stored the introduction is not shown again in this run,
// only at the next start.
class GuideToggleIntro : public QObject
{
    Q_OBJECT
public:
    static constexpr int kLayoutWaits = 8;
    static constexpr int kLayoutWaitMs = 80;
    static constexpr const char* kTitle = "Guide Mode";
    static constexpr const char* kText =
        "Tap this help button to turn Guide Mode on. When it is on, buttons explain what they do instead of running "
        "the action. Turn it off when you want to use the app normally.";

    enum class Outcome
    {
        Shown,           // the overlay was shown and the flag stored
        ShownNotStored,  // the overlay was shown; the flag holds for this run only
        AlreadyShown,    // the flag was set before
        NoToggle,        // the toggle is not in the screen
        ScreenGone,      // the screen closed on the way
    };

    // findToggle answers the toggle now in the app bar, or null. done (when
    // given) receives the outcome.
    static void start(QWidget* screen, std::function<QWidget*()> findToggle,
                      std::function<void(Outcome)> done = {});

private:
    GuideToggleIntro(QWidget* screen, std::function<QWidget*()> findToggle, std::function<void(Outcome)> done);

    void run();
    void waitForLayout(int waitsDone);
    void afterLayout();
    void finish(Outcome outcome);
    bool toggleHasSize() const;

    QPointer<QWidget> screen_;
    std::function<QWidget*()> findToggle_;
    std::function<void(Outcome)> done_;
};

} // namespace billing_dashboard_screen
