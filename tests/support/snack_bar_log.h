#pragma once

#include "components/snack_bar.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QStringList>
#include <QWidget>

namespace pelmar_test {

// Every snack bar shown while it lives, in the order shown: a message that a
// later one replaced at once is still seen here.
class SnackBarLog : public QObject
{
public:
    SnackBarLog() { QApplication::instance()->installEventFilter(this); }
    ~SnackBarLog() override { QApplication::instance()->removeEventFilter(this); }
    SnackBarLog(const SnackBarLog&) = delete;
    SnackBarLog& operator=(const SnackBarLog&) = delete;

    const QStringList& texts() const { return texts_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()
            && watched->objectName() == QLatin1String("snackBar"))
            texts_ << currentSnackBarText(static_cast<QWidget*>(watched));
        return false;
    }

private:
    QStringList texts_;
};

} // namespace pelmar_test
