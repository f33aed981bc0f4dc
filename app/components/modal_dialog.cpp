/*
 * Provides a modal dialog that ends only through its own result, and a yes/no question built on
 * it. Accepting and rejecting both pass through done, which lifts the block in closeEvent for as
 * long as the base class needs it. confirmYesNo builds the question, may place it below a control,
 * and waits for the answer.
 */
#include "components/modal_dialog.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

ModalDialog::ModalDialog(QWidget* parent) : QDialog(parent)
{
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

void ModalDialog::keyPressEvent(QKeyEvent* event)
{
    // Accepting the event swallows the key; passed on, it would make QDialog reject.
    if (event->key() == Qt::Key_Escape && !escapeCancels_) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ModalDialog::closeEvent(QCloseEvent* event)
{
    // Only the dialog's own actions may end it; a close from the window
    // system is refused.
    if (!closingByAction_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void ModalDialog::done(int result)
{
    // Set around the base call, so a close event raised on the way is let through, and cleared
    // again for the next time the dialog is shown.
    closingByAction_ = true;
    QDialog::done(result);
    closingByAction_ = false;
}

namespace {

// Puts the dialog centred just below the control when the control's window
// has room for it there; otherwise leaves it where it would open.
void placeBelow(QDialog& dialog, const QWidget& control)
{
    // The size must be settled first, as the placement below is computed from it.
    dialog.adjustSize();
    const QRect window = control.window()->geometry();
    const QPoint anchor = control.mapToGlobal(QPoint(control.width() / 2, control.height() + 12));
    QRect wanted(QPoint(anchor.x() - dialog.width() / 2, anchor.y()), dialog.size());
    if (wanted.bottom() > window.bottom() || wanted.width() > window.width())
        return;
    // The width check above keeps the upper bound from falling below the lower one. In a window
    // from 0 to 999, a dialog 360 wide that wants left 800 is moved to 640.
    wanted.moveLeft(std::clamp(wanted.left(), window.left(), window.right() - wanted.width() + 1));
    dialog.move(wanted.topLeft());
}

} // namespace

bool confirmYesNo(QWidget* parent, const QString& title, const QString& message, const QString& yesText,
                  const QString& noText, const QWidget* keepInSight, ConfirmStart start)
{
    ModalDialog dialog(parent);
    dialog.setObjectName("confirmDialog");
    dialog.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&dialog);
    auto* heading = new QLabel(title, &dialog);
    heading->setObjectName("confirmTitle");
    QFont font = heading->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.15);
    heading->setFont(font);
    auto* text = new QLabel(message, &dialog);
    text->setObjectName("confirmMessage");
    text->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* no = buttons->addButton(noText, QDialogButtonBox::RejectRole);
    no->setObjectName("confirmNoButton");
    QPushButton* yes = buttons->addButton(yesText, QDialogButtonBox::AcceptRole);
    yes->setObjectName("confirmYesButton");
    if (start == ConfirmStart::No) {
        // Without auto default, Yes does not become the default when it gets focus, so Enter still
        // answers No.
        yes->setAutoDefault(false);
        no->setDefault(true);
        no->setFocus(Qt::OtherFocusReason);
    } else {
        yes->setDefault(true);
    }
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(heading);
    layout->addWidget(text);
    layout->addWidget(buttons);
    dialog.setMinimumWidth(360);
    if (keepInSight && keepInSight->isVisible())
        placeBelow(dialog, *keepInSight);
    // Any result but Accepted counts as no.
    return dialog.exec() == QDialog::Accepted;
}
