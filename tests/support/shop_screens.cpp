/*
 * Builds the JSON that lays out the shop screens for the offscreen platform, and later finds each
 * one among the application's screens. The two sides share only the screen name, so both get it
 * from one helper.
 */
#include "support/shop_screens.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QString>

#include <vector>

namespace pelmar_test {

namespace {

QString screenName(const ShopScreen& screen)
{
    return QStringLiteral("shop-%1").arg(QString::fromLatin1(screen.name));
}

} // namespace

QByteArray offscreenScreensConfiguration()
{
    // The platform's own first screen, as it is without settings.
    QJsonArray screens{QJsonObject{{"name", ""}, {"x", 0}, {"y", 0}, {"width", 800}, {"height", 800}}};
    // Each screen starts where the one before it ends, so none overlap: a 1366-wide screen placed
    // at 800 puts the next at 2166.
    int x = 800;
    std::vector<ShopScreen> shops(kShopScreens.begin(), kShopScreens.end());
    shops.push_back(kNetbookScreen);
    for (const ShopScreen& screen : shops) {
        screens.append(QJsonObject{{"name", screenName(screen)},
                                   {"x", x},
                                   {"y", 0},
                                   {"width", screen.width},
                                   {"height", screen.availableHeight}});
        x += screen.width;
    }
    return QJsonDocument(QJsonObject{{"screens", screens}}).toJson(QJsonDocument::Compact);
}

// Matches by name, not size, so equal-sized screens stay distinct. Qt owns the result; callers
// must not delete it.
QScreen* shopScreen(const ShopScreen& screen)
{
    for (QScreen* candidate : QGuiApplication::screens())
        if (candidate->name() == screenName(screen))
            return candidate;
    return nullptr;
}

} // namespace pelmar_test
