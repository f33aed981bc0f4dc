#pragma once

#include <QDialog>

// A dialog for destructive or required steps: it has no close button and
// ignores Escape, so it ends only through its own actions.
class ModalDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ModalDialog(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    bool closingByAction_ = false;
};

// A Yes/No question that cannot be dismissed from outside; true for "Yes".
bool confirmYesNo(QWidget* parent, const QString& title, const QString& message,
                  const QString& yesText = QStringLiteral("Yes"), const QString& noText = QStringLiteral("No"));
