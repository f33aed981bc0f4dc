/*
 * Builds a plain text entry in the dashboard's colours, owned by the given parent and fixed in
 * height, so longer notes scroll inside it.
 */
#include "screens/billing_dashboard/returns/note_field.h"

#include "screens/billing_dashboard/shared/dashboard_theme.h"

#include <QPlainTextEdit>

namespace billing_returns {

QPlainTextEdit* makeNoteField(QWidget* parent, const char* objectName)
{
    using billing_dashboard_screen::cssColor;
    const billing_dashboard_screen::DashboardColors c = billing_dashboard_screen::dashboardColors();
    auto* note = new QPlainTextEdit(parent);
    note->setObjectName(QString::fromLatin1(objectName));
    // Tab moves on to the next widget instead of typing a tab into the note.
    note->setTabChangesFocus(true);
    note->setStyleSheet(QStringLiteral("QPlainTextEdit { background-color: %1; color: %2; border: 1px solid %3;"
                                       " border-radius: 8px; padding: 4px 6px; selection-background-color: %4; }"
                                       "QPlainTextEdit:focus { border: 2px solid %4; }")
                            .arg(cssColor(c.surfaceAlt), cssColor(c.text), cssColor(c.slotBorder),
                                 cssColor(c.accentStrong)));
    // Measured from the field's own font: a line spacing of 18 gives 2 × 18 + 22 = 58.
    note->setFixedHeight(note->fontMetrics().lineSpacing() * 2 + 22);
    return note;
}

} // namespace billing_returns
