/*
 * Finds the tool button that a line edit created for an action and opens it to the Tab key.
 */
#include "components/field_button.h"

#include <QAction>
#include <QLineEdit>
#include <QToolButton>

QToolButton* letTabReachFieldButton(QLineEdit* field, QAction* action)
{
    for (QToolButton* button : field->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (button->defaultAction() == action) {
            button->setFocusPolicy(Qt::TabFocus);
            // An action named "clear" gives a button named "clearButton".
            if (!action->objectName().isEmpty())
                button->setObjectName(action->objectName() + QStringLiteral("Button"));
            return button;
        }
    }
    return nullptr;
}
