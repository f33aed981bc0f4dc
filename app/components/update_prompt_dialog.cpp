/*
 * Builds the modal update prompt, runs it and acts on the answer. PlayUpdateService claims a
 * prompt from the settings, asks through ask(), and opens the download address when the answer is
 * true. Both buttons end in finish(), the one place that sets an answer, so a dismissal leaves it
 * empty. For a required update the constructor, keyPressEvent and closeEvent each shut a way out
 * that would give no answer.
 */
#include "components/update_prompt_dialog.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

UpdatePromptDialog::UpdatePromptDialog(QWidget* parent, const remote_config::UpdatePrompt& prompt)
    : QDialog(parent), required_(prompt.required)
{
    setObjectName("updatePromptDialog");
    setModal(true);
    setWindowTitle(QString::fromStdString(prompt.title));
    // Naming the hints explicitly leaves the title bar without a close button.
    if (required_)
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setMinimumWidth(400);
    setMaximumWidth(560);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(12);

    auto* title = new QLabel(QString::fromStdString(prompt.title), this);
    title->setObjectName("updatePromptTitle");
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    title->setFont(titleFont);
    title->setWordWrap(true);

    auto* message = new QLabel(QString::fromStdString(prompt.message), this);
    message->setObjectName("updatePromptMessage");
    message->setWordWrap(true);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    if (!required_) {
        auto* later = new QPushButton(QStringLiteral("Later"), this);
        later->setObjectName("updateLaterButton");
        later->setProperty("variant", "text");
        // Enter keeps meaning "Download Update", the default button, even while this one has the
        // focus.
        later->setAutoDefault(false);
        connect(later, &QPushButton::clicked, this, [this] { finish(false); });
        buttons->addWidget(later);
    }
    auto* download = new QPushButton(QStringLiteral("Download Update"), this);
    download->setObjectName("updateDownloadButton");
    download->setDefault(true);
    connect(download, &QPushButton::clicked, this, [this] { finish(true); });
    buttons->addWidget(download);

    layout->addWidget(title);
    layout->addWidget(message);
    layout->addSpacing(6);
    layout->addLayout(buttons);
}

std::optional<bool> UpdatePromptDialog::ask(QWidget* parent, const remote_config::UpdatePrompt& prompt)
{
    // The dialog goes with its parent if the screen closes while it is open.
    QPointer<UpdatePromptDialog> dialog = new UpdatePromptDialog(parent, prompt);
    // exec() runs its own event loop, so the parent, and the dialog with it, can be deleted before
    // it returns; the QPointer is then null and the dialog must not be read or deleted again.
    dialog->exec();
    if (!dialog)
        return std::nullopt;
    const std::optional<bool> answer = dialog->answer();
    delete dialog;
    return answer;
}

void UpdatePromptDialog::keyPressEvent(QKeyEvent* event)
{
    // QDialog turns Escape into reject(), which would end exec() with no answer, so a required
    // prompt swallows the key here.
    if (required_ && event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void UpdatePromptDialog::closeEvent(QCloseEvent* event)
{
    // A required prompt refuses to close until finish() has run; an optional one closes with
    // answer_ still empty.
    if (required_ && !answered_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void UpdatePromptDialog::finish(bool answer)
{
    answer_ = answer;
    // Set before accept(), so that closeEvent no longer holds a required dialog back.
    answered_ = true;
    accept();
}

void PlayUpdateService::checkAndPrompt(QWidget* context, const RemoteUpdateConfig& update)
{
    // Claiming uses up the run's one check even when no prompt follows.
    const std::optional<remote_config::UpdatePrompt> prompt = remote_config::claimUpdatePrompt(update);
    if (prompt)
        checkWindowsUpdate(context, *prompt);
}

void PlayUpdateService::checkWindowsUpdate(QWidget* context, const remote_config::UpdatePrompt& prompt)
{
    // A screen that has been taken off the window (or never shown) asks
    // nothing; one that is only covered by a later page still does.
    if (!context || !context->window()->isVisible())
        return;
    // `context` may be gone once this returns and is not used again; `prompt` lives in the caller
    // and stays valid.
    const std::optional<bool> answer = UpdatePromptDialog::ask(context, prompt);
    // "Later", a dismissal and a dialog destroyed with its parent all count as no.
    if (answer.value_or(false)) {
        // The browser reports nothing back worth showing.
        QDesktopServices::openUrl(QUrl(QString::fromStdString(prompt.downloadUrl), QUrl::StrictMode));
    }
}
