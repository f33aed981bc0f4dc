#include "core/legal_links.h"
#include "support/browser_stand_in.h"
#include "components/snack_bar.h"

#include <QMainWindow>
#include <QObject>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using pelmar_test::BrowserStandIn;

// The service only answers; telling the user is the screen's part, so not
// even a failure on a shown window puts a snack bar up.
TEST(LegalLinksOpener, AnswersWhetherTheBrowserOpenedAndShowsNothing)
{
    BrowserStandIn browser;
    QMainWindow window;
    window.resize(800, 600);
    window.show();

    struct Case
    {
        const char* address;
        bool opens;
    };
    const Case cases[] = {
        {"https://pelmar.example/terms", true},
        {"file:///etc/passwd", false},
        {"https:///path-only", false},
        {"", false},
    };
    for (const Case& c : cases) {
        browser.opened.clear();
        EXPECT_EQ(LegalLinks::openInBrowser(c.address), c.opens) << c.address;
        EXPECT_EQ(browser.opened.size(), c.opens ? 1 : 0) << c.address;
        EXPECT_TRUE(currentSnackBarText(&window).isEmpty()) << c.address;
    }
}

} // namespace
