#pragma once

#include "services/remote_config.h"

#include <QDialog>

#include <optional>

class QPushButton;

// Offers a newer build of the application. A required update has no
// "Later" and cannot be dismissed from outside; an optional one closes
// without an answer on Escape or the window's close button.
class UpdatePromptDialog : public QDialog
{
    Q_OBJECT
public:
    UpdatePromptDialog(QWidget* parent, const remote_config::UpdatePrompt& prompt);

    // True for "Download Update", false for "Later", none when dismissed.
    static std::optional<bool> ask(QWidget* parent, const remote_config::UpdatePrompt& prompt);

    std::optional<bool> answer() const { return answer_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void finish(bool answer);

    bool required_;
    std::optional<bool> answer_;
    bool answered_ = false;
};

// Offers the download of a newer Windows build at most once per run.
class PlayUpdateService
{
public:
    PlayUpdateService() = delete;

    // Does nothing when the update settings are off or a check already ran
    // in this process. Otherwise shows the prompt the settings call for (if
    // any) over `context` while its window is shown, and opens the download
    // address in the user's browser on "Download Update". Returns after the
    // prompt.
    static void checkAndPrompt(QWidget* context, const RemoteUpdateConfig& update);

private:
    static void checkWindowsUpdate(QWidget* context, const remote_config::UpdatePrompt& prompt);
};
