#include "core/legal_links.h"

#include "components/snack_bar.h"

#include <QDesktopServices>
#include <QPointer>
#include <QUrl>
#include <QWidget>

namespace {

// Anything else (a file, a custom scheme) would hand local or unknown
// content to another program.
bool isWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

} // namespace

bool LegalLinks::open(QWidget* context, std::string_view address)
{
    QPointer<QWidget> caller(context);
    const QUrl url(QString::fromUtf8(address.data(), qsizetype(address.size())), QUrl::StrictMode);
    const bool opened = isWebAddress(url) && QDesktopServices::openUrl(url);
    if (!opened && caller && caller->isVisible())
        showSnackBar(caller, QStringLiteral("Unable to open link right now."), 4000);
    return opened;
}
