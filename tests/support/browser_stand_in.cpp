/*
 * Routes http and https addresses opened through `QDesktopServices` to this object's `open` slot
 * from construction until destruction.
 */
#include "support/browser_stand_in.h"

#include <QDesktopServices>

namespace pelmar_test {

BrowserStandIn::BrowserStandIn()
{
    QDesktopServices::setUrlHandler("http", this, "open");
    QDesktopServices::setUrlHandler("https", this, "open");
}

BrowserStandIn::~BrowserStandIn()
{
    QDesktopServices::unsetUrlHandler("http");
    QDesktopServices::unsetUrlHandler("https");
}

} // namespace pelmar_test
