#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

namespace pelmar_test {

// Stands in for the browser while it lives: every web address the program
// opens is kept in `opened`, and no test starts a browser.
class BrowserStandIn : public QObject
{
    Q_OBJECT

public:
    BrowserStandIn();
    ~BrowserStandIn() override;
    BrowserStandIn(const BrowserStandIn&) = delete;
    BrowserStandIn& operator=(const BrowserStandIn&) = delete;

    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }
};

} // namespace pelmar_test
