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
    // Overlays drawn inside a window stand directly on it.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        if (auto* child = window->findChild<QWidget*>(objectName, Qt::FindDirectChildrenOnly); child && child->isVisible())
            return child;
    }
    return nullptr;
}

QString shownText(const QString& text)
{
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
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
