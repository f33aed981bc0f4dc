#include "components/told_failure.h"

#include "components/snack_bar.h"
#include "services/shell/unexpected_failure.h"

QString stoppedActionMessage(const std::string& action, const std::exception_ptr& error)
{
    return QString::fromStdString(action + " could not be finished: " + unexpected_failure::reason(error));
}

void tellStoppedAction(QWidget* context, const std::string& action, const std::exception_ptr& error)
{
    unexpected_failure::writeLine(action, error);
    if (context)
        showSnackBar(context, stoppedActionMessage(action, error));
}
