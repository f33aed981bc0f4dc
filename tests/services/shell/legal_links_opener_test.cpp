#include "core/legal_links.h"
#include "components/snack_bar.h"

#include <QDesktopServices>
#include <QMainWindow>
#include <QObject>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Stands in for the browser so the test launches nothing.
class BrowserStandIn : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }
};

// The service only answers; telling the user is the screen's part, so not
// even a failure on a shown window puts a snack bar up.
TEST(LegalLinksOpener, AnswersWhetherTheBrowserOpenedAndShowsNothing)
{
    BrowserStandIn browser;
    QDesktopServices::setUrlHandler("http", &browser, "open");
    QDesktopServices::setUrlHandler("https", &browser, "open");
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
    QDesktopServices::unsetUrlHandler("http");
    QDesktopServices::unsetUrlHandler("https");
}

} // namespace

#include "legal_links_opener_test.moc"
