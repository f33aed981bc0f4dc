#include "components/told_failure.h"

#include "components/snack_bar.h"
#include "services/shell/unexpected_failure.h"

#include <QTimer>

QString stoppedActionMessage(const std::string& action, const std::exception_ptr& error)
{
    return QString::fromStdString(action + " could not be finished: " + unexpected_failure::reason(error));
}

void tellStoppedAction(QWidget* context, const std::string& action, const std::exception_ptr& error)
{
    unexpected_failure::writeLine(action, error);
    if (!context)
        return;
    // Told from the event loop: a continuation attached to a future that
    // has already ended runs at once, maybe while its widget is still being
    // built, before it stands in the window the user sees.
    const QString message = stoppedActionMessage(action, error);
    QTimer::singleShot(0, context, [context, message] { showSnackBar(context, message); });
}
