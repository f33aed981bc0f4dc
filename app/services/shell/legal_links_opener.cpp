#include "core/legal_links.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

// Anything else (a file, a custom scheme) would hand local or unknown
// content to another program.
bool isWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

} // namespace

bool LegalLinks::openInBrowser(std::string_view address)
{
    const QUrl url(QString::fromUtf8(address.data(), qsizetype(address.size())), QUrl::StrictMode);
    return isWebAddress(url) && QDesktopServices::openUrl(url);
}
