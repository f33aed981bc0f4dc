#pragma once

#include <QString>

class QAction;
class QIcon;
class QLabel;
class QLineEdit;
class QWidget;

// What the app PIN dialogs share: their fields, icons and red error
// line, and where their notices go.
namespace pin_dialog_parts {

enum class FieldIcon { Lock, Mail, Password, Eye, EyeOff, Reset };

// Small line icons drawn here, so the dialogs look the same on every
// system whatever icon theme it has.
QIcon fieldIcon(FieldIcon kind);

// A field for a 4-digit PIN: lock icon, hidden text, at most 4 characters.
// Any character may be typed; the dialogs test the trimmed entry.
QLineEdit* makePinField(QWidget* parent, const QString& objectName, const QString& label);

// The store owner's e-mail field, with its mail icon.
QLineEdit* makeOwnerEmailField(QWidget* parent, const QString& objectName, const QString& text = QString());

// The store account password field: hidden text, lock icon and a show/hide
// toggle, returned through `toggle`.
QLineEdit* makeOwnerPasswordField(QWidget* parent, const QString& objectName, const QString& accessibleName,
                                  const QString& toggleName, QAction** toggle);

// Shows or hides the password and makes the toggle say what it will do next.
void setPasswordHidden(QLineEdit* field, QAction* toggle, bool hidden);

// A field with a caption above it, as the dialogs lay their fields out.
QWidget* captioned(QWidget* parent, const QString& caption, QWidget* field);

// The red error line; hidden while its text is empty.
QLabel* makeErrorLabel(QWidget* parent, const QString& objectName);
void setErrorText(QLabel* label, const QString& text);

// The dialog's heading, bold and a little larger.
QLabel* makeHeading(QWidget* parent, const QString& objectName, const QString& text);

// The window of the screen the dialog stands on, beneath any chain of
// dialogs: notices that outlive the dialog are shown there.
QWidget* screenBelow(QWidget* dialog);

} // namespace pin_dialog_parts
