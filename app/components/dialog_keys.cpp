#include "components/dialog_keys.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

// A button that Enter presses: push and tool buttons (a checkable one is a
// segment of a choice) and the dashboard's own chips; not the controls that
// hold an on/off state of their own.
bool pressesOnEnter(const QAbstractButton& button)
{
    if (qobject_cast<const QPushButton*>(&button) || qobject_cast<const QToolButton*>(&button))
        return true;
    return !qobject_cast<const QCheckBox*>(&button) && !qobject_cast<const QRadioButton*>(&button)
           && !button.isCheckable();
}

bool insideDialog(const QWidget* widget)
{
    for (const QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<const QDialog*>(w))
            return true;
    }
    return false;
}

// The dialog's controls that Tab reaches, in Tab order.
QList<QWidget*> tabChain(QDialog& dialog)
{
    QList<QWidget*> chain;
    for (QWidget* w = dialog.nextInFocusChain(); w && w != &dialog; w = w->nextInFocusChain()) {
        if (dialog.isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(&dialog))
            chain.append(w);
    }
    return chain;
}

bool isTextField(const QWidget* widget)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return !edit->isReadOnly();
    const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget);
    return spin && !spin->isReadOnly();
}

// The button Enter in a text field presses: the one made default, else the
// first "auto default" push button in Tab order, which Qt makes default as
// the dialog shows.
QPushButton* primaryButton(const QList<QWidget*>& chain)
{
    QPushButton* firstAutoDefault = nullptr;
    for (QWidget* w : chain) {
        if (auto* button = qobject_cast<QPushButton*>(w)) {
            if (button->isDefault())
                return button;
            if (!firstAutoDefault && button->autoDefault())
                firstAutoDefault = button;
        }
    }
    return firstAutoDefault;
}

// Where the focus starts in a dialog that did not choose: in its first text
// field, else on its primary button. Qt would put it on the first control in
// Tab order, which is often a Cancel or a chip, and Enter now presses the
// focused button.
void placeFirstFocus(QDialog& dialog)
{
    if (dialog.focusWidget())
        return;
    const QList<QWidget*> chain = tabChain(dialog);
    for (QWidget* w : chain) {
        if (isTextField(w)) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    if (QPushButton* primary = primaryButton(chain))
        primary->setFocus(Qt::OtherFocusReason);
}

class DialogKeys : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            // Sheets drawn inside their window place their focus themselves.
            if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isWindow() && !event->spontaneous())
                placeFirstFocus(*dialog);
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || !button->hasFocus())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (!isPlainEnter(*key) || !pressesOnEnter(*button) || !insideDialog(button))
            return false;
        key->accept();
        // A held key presses once: the next dialog it would answer is not
        // the one the cashier looked at.
        if (!key->isAutoRepeat() && button->isEnabled())
            button->click();
        return true;
    }
};

} // namespace

bool isPlainEnter(const QKeyEvent& key)
{
    if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter)
        return false;
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    return modifiers == Qt::NoModifier;
}

void installDialogKeys()
{
    static QPointer<DialogKeys> rule;
    if (rule || !qApp)
        return;
    rule = new DialogKeys(qApp);
    qApp->installEventFilter(rule);
}
