#pragma once

#include <QString>

class QWidget;

// Style sheets that hold the rules of both appearances at once.
//
// A widget's style sheet set again restyles the widget and everything
// inside it, twice over, and the application's sheet set again restyles
// every widget once for each styled widget above it: with a few dozen
// nested sheets a change of appearance restyled each widget of the
// dashboard a dozen times or more. So a sheet whose colours follow the
// appearance is set once with both sets of rules: its own rules for the dark
// appearance as written, and the light appearance's rules after them, which
// apply only inside a window marked light (the property below). A change of
// appearance marks the windows and restyles each widget once; no sheet is
// set again.
//
// The light rules win over the dark ones inside a light window because each
// of their selectors is one attribute more specific and they come later;
// within each set the order of the rules stays as written. That holds when
// the two sheets differ only in their colours (and images), so each
// property the dark rules set is set again by the light ones. Sheets that
// differ in more than colours are set as the current appearance's sheet
// alone, and their widget sets them again when the appearance changes.
namespace app_main {

// Set on every window without a parent: true in the light appearance,
// false in the dark one. Dialogs, menus and tool tips take it from the
// window they belong to.
inline constexpr const char* kLightWindowProperty = "pelmarLight";

// The rules of `dark` followed by the rules of `light` keyed to light
// windows; an empty text when the two differ in more than colours and
// images.
QString appearanceRules(const QString& dark, const QString& light);

// Sets on `widget` the sheet of both appearances (appearanceRules), or, when
// the two differ in more than colours, the sheet of the current appearance;
// nothing when the widget already has it.
void setAppearanceStyleSheet(QWidget* widget, const QString& dark, const QString& light);

// The appearance the windows are marked with.
bool windowsLight();

// Marks every window with the appearance and restyles each widget once,
// when the mark changes. New windows are marked as they are first styled.
void markWindowsLight(bool light);

} // namespace app_main
