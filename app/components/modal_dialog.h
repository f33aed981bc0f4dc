#pragma once

#include <QDialog>

// A dialog for destructive or required steps: it has no close button and
// refuses a close from the window system, so it ends only through its own
// actions. Escape is one of them: it answers as the dialog's cancel does
// (rejected), the same as pressing "No" or "Cancel". A dialog holding work
// that Escape (pressed to leave a field) must not throw away turns that off.
class ModalDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ModalDialog(QWidget* parent = nullptr);

    void setEscapeCancels(bool cancels) { escapeCancels_ = cancels; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    bool closingByAction_ = false;
    bool escapeCancels_ = true;
};

// Where the keys start in a question, and so what a stray Enter (or a
// scanner's) answers: "Yes", or "No" for a step that cannot be undone.
enum class ConfirmStart
{
    Yes,
    No,
};

// A Yes/No question that cannot be dismissed from outside; true for "Yes".
// With `keepInSight`, the question opens just below that control, where the
// window has room for it, instead of over the middle of the parent, so the
// control stays readable while the question is open.
bool confirmYesNo(QWidget* parent, const QString& title, const QString& message,
                  const QString& yesText = QStringLiteral("Yes"), const QString& noText = QStringLiteral("No"),
                  const QWidget* keepInSight = nullptr, ConfirmStart start = ConfirmStart::Yes);
