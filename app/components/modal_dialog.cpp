#include "components/modal_dialog.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ModalDialog::ModalDialog(QWidget* parent) : QDialog(parent)
{
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

void ModalDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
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
    closingByAction_ = true;
    QDialog::done(result);
    closingByAction_ = false;
}

bool confirmYesNo(QWidget* parent, const QString& title, const QString& message, const QString& yesText,
                  const QString& noText)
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
    yes->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(heading);
    layout->addWidget(text);
    layout->addWidget(buttons);
    dialog.setMinimumWidth(360);
    return dialog.exec() == QDialog::Accepted;
}
