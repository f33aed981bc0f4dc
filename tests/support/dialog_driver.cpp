#include "support/dialog_driver.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace pelmar_test {

QWidget* visibleTopLevel(const QString& objectName)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == objectName && widget->isVisible())
            return widget;
    return nullptr;
}

void whenShown(const QString& objectName, std::function<void(QWidget*)> drive, int triesLeft)
{
    QTimer::singleShot(triesLeft == 400 ? 0 : 10, [objectName, drive, triesLeft] {
        if (QWidget* dialog = visibleTopLevel(objectName)) {
            drive(dialog);
            return;
        }
        if (triesLeft > 0) {
            whenShown(objectName, drive, triesLeft - 1);
            return;
        }
        ADD_FAILURE() << objectName.toStdString() << " did not show";
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
                dialog->reject();
    });
}

} // namespace pelmar_test
