#include "core/legal_links.h"

#include "components/snack_bar.h"

#include <QPointer>
#include <QWidget>

bool LegalLinks::open(QWidget* context, std::string_view address)
{
    // Opening may hand control to the desktop for a moment; the screen can
    // be gone by the time it answers.
    QPointer<QWidget> caller(context);
    const bool opened = openInBrowser(address);
    if (!opened && caller && caller->isVisible())
        showSnackBar(caller, QStringLiteral("Unable to open link right now."), 4000);
    return opened;
}
