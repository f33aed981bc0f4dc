#pragma once

#include <QString>

class QIcon;
class QLabel;
class QLineEdit;
class QScrollArea;
class QWidget;

// What the admin dialogs share: the digits-only hidden PIN field and the
// small texts under fields.
namespace billing_dashboard_screen::admin_dialog_parts {

// A hidden field that takes digits only, shown as "•", with a lock icon.
QLineEdit* makeAdminPinField(QWidget* parent, const QString& objectName, const QString& label);

// Marks a field as in error (red border) or not.
void setFieldError(QLineEdit* field, bool error);

// A small muted line, such as the help under a field. It wraps at blanks;
// with `maxLines`, for text the user supplied, it also breaks a word too long
// for a line and ends the last of those lines in an ellipsis.
QLabel* makeNote(QWidget* parent, const QString& objectName, const QString& text, int maxLines = 0);

// A vertical scroll area without a frame around `content`, which is kept at
// most `maxWidth` wide. Its height follows the content up to `maxHeight`, so
// a short form shows without scrolling and a long one scrolls.
QScrollArea* makeScrollingColumn(QWidget* parent, QWidget* content, int maxWidth, int maxHeight);

// The verified-user icon (a shield with a tick) in the colour of text on a
// filled button.
QIcon verifiedUserIcon();

// "1234" and longer: at least four characters, each a digit 0 to 9.
bool isAdminPinEntry(const QString& text);

} // namespace billing_dashboard_screen::admin_dialog_parts
