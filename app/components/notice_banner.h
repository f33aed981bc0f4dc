#pragma once

#include "services/remote_config.h"

#include <QColor>
#include <QFrame>

class QLabel;
class QPushButton;
class QToolButton;

// The colours and icon of a remote notice by its severity, compared in
// lower case; anything unknown is "info".
struct NoticePalette
{
    enum class Icon { Megaphone, Warning, Success, Critical };

    QColor background;
    // Icon, texts and buttons.
    QColor foreground;
    QColor border;
    Icon icon = Icon::Megaphone;

    static NoticePalette forSeverity(const std::string& severity);
};

// The notice the backend asks the mode chooser to show. It hides itself when
// the notice cannot show or the user has dismissed it; the dismissed id is
// kept in the preferences, so it stays hidden at later starts while the
// backend sends the same id. A dismissal that cannot be stored hides it for
// this run and says it may show again.
class RemoteNoticeBanner : public QFrame
{
    Q_OBJECT
public:
    static constexpr const char* kDismissalNotSavedMessage =
        "Notice hidden for now. It could not be saved and may show again at the next start.";

    explicit RemoteNoticeBanner(const RemoteNoticeConfig& notice, QWidget* parent = nullptr);

    // A notice with another id is shown again unless that one was dismissed.
    void setNotice(const RemoteNoticeConfig& notice);
    const RemoteNoticeConfig& notice() const { return notice_; }

    bool isDismissed() const { return dismissed_; }
    // Whether it has something to show (it may still sit on a hidden page).
    bool showsNotice() const;

private:
    void loadDismissedState();
    void rebuild();
    void dismiss();
    void openAction();

    RemoteNoticeConfig notice_;
    bool dismissed_ = false;

    QLabel* icon_;
    QLabel* title_;
    QLabel* message_;
    QPushButton* actionButton_;
    QToolButton* dismissButton_;
};
