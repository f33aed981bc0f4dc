#pragma once

#include <QFuture>
#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// The pieces the dashboard's small dialogs are built from, so they look
// alike and follow the dashboard's appearance. Internal to the billing
// dashboard's dialogs.
namespace billing_dashboard_screen::dialog_kit {

// The dialog style: surface ground, text colours by the labels' "slotRole"
// property ("title", "muted", "note", "caption"), fields and scroll bars.
QString dialogStyleSheet(const QString& dialogObjectName);

// Names the dialog, gives it its title and the dashboard dialog style, and
// returns its main column. The title shows at most two lines, the second
// ending in an ellipsis when a long name does not fit; its tooltip holds the
// whole title. The dialog fits its screen (fitToScreen).
QVBoxLayout* prepareDialog(QDialog& dialog, const char* objectName, const QString& title, int minimumWidth = 420);

// Each time the dialog opens it takes the height its content needs at its
// width (or the size it asked for), but no more than its screen leaves below
// a title bar, and no more than the screen's width; it then opens centred
// over its window as usual. Called on a shown dialog whose content changed,
// it fits it again at once and keeps it on the screen. A dialog whose
// content can be taller than a screen keeps that content in a scrolling body
// (addScrollingBody), which then scrolls.
void fitToScreen(QDialog& dialog);

// Puts `content` into a frameless area that scrolls down only and fills the
// rest of the dialog's column; the dialog's own surface shows through it.
QScrollArea* addScrollingBody(QWidget* dialog, QVBoxLayout* column, QWidget* content);

// role: "title", "muted", "note", "caption" or "" (plain); bold on request.
QLabel* label(QWidget* parent, const char* objectName, const QString& text, const char* role = "", bool bold = false);

QPushButton* textButton(QWidget* parent, const char* objectName, const QString& text);
QPushButton* filledButton(QWidget* parent, const char* objectName, const QString& text);
QPushButton* outlinedButton(QWidget* parent, const char* objectName, const QString& text);
// An outlined button for a "-" or "+" beside a quantity: narrow, with the
// room its sign needs.
QPushButton* stepButton(QWidget* parent, const char* objectName, const QString& sign);

// A labelled text field; with a prefix ("Rs ") the prefix shows inside the
// field's frame before the text.
QLineEdit* field(QWidget* parent, QVBoxLayout* column, const char* objectName, const QString& labelText,
                 const QString& prefix = QString());

// Puts a magnifier at the start of a search field.
void addSearchIcon(QLineEdit* field);

// The closing row of a form dialog: "Cancel" (rejects the dialog) and the
// filled save button, at the right; returns the save button.
QPushButton* addCancelAndSave(QDialog& dialog, QVBoxLayout* column, const char* cancelName, const char* saveName,
                              const QString& saveText);

// Closes a form once what it hands over is saved: while `saving` runs the
// form takes no input; once it is saved the form is accepted, and when the
// save was refused (a full disk) the form stays open with everything typed
// and says why: the failure's what(), which the dashboard's saves make the
// words it told the user.
void acceptOnceSaved(QDialog& dialog, QFuture<void> saving);

// One choice of chooseOne(): a full-width button, filled for the main one.
struct ChoiceButton
{
    const char* objectName;
    QString text;
    bool filled = false;
};

// A dialog that asks for one of a few choices: the title, one bold line
// (named `lineName`), one button per choice one under another, then
// "Cancel" (named `cancelName`). The index of the chosen button; none on
// Cancel or closing.
std::optional<std::size_t> chooseOne(QWidget* parent, const char* objectName, const QString& title,
                                     const char* lineName, const QString& line,
                                     const std::vector<ChoiceButton>& buttons, const char* cancelName);

QString qText(std::string_view text);

} // namespace billing_dashboard_screen::dialog_kit
