// Every dashboard page, in both appearances, at the window sizes of common
// shop screens: no control may reach past the part of the window that holds
// it, and no button may be narrower than its own text. With
// PELMAR_SCREENSHOT_DIR set, each page is also saved there as a PNG.

#include "components/theme/app_theme.h"
#include "screens/billing_dashboard/core/billing_dashboard_screen.h"
#include "support/dashboard_fixture.h"
#include "support/dialog_driver.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dashboard_layout_test {

using namespace pelmar_test;

namespace {

struct WindowSize
{
    const char* name;
    int width;
    int height;
};

// The window's inside when it fills each screen less a 40-pixel task bar
// and a 31-pixel title bar, at 100 %; and the 1280 x 720 window of a larger
// screen.
const WindowSize kSizes[] = {
    {"1024x768", 1024, 697},
    {"1280x720", 1280, 649},
    {"1366x768", 1366, 697},
    {"1920x1080", 1920, 1009},
    {"window-1280x720", 1280, 689},
};

BillingStoreSnapshot shopStore()
{
    const BillingDateTime now = BillingDateTime::now();
    const std::string today = now.toIsoString();
    BillingJson products = BillingJson::array();
    const char* categories[] = {"Tea & Coffee", "Snacks", "Cold Drinks", "Bakery", "Grocery Staples"};
    for (int i = 0; i < 40; ++i) {
        products.push_back({{"id", "p" + std::to_string(i)},
                            {"name", "Product number " + std::to_string(i) + (i % 7 == 0 ? " family pack" : "")},
                            {"category", categories[i % 5]},
                            {"barcode", i % 3 == 0 ? std::string() : "89012345" + std::to_string(1000 + i)},
                            {"salePrice", 10 + i * 7},
                            {"purchasePrice", 8 + i * 5},
                            {"counterStock", i % 6 == 0 ? 1 : 25 + i},
                            {"godownStock", i % 4 == 0 ? 0 : 100},
                            {"counterMinimumStock", 5},
                            {"godownMinimumStock", 10},
                            {"tokenEnabled", i % 2 == 0},
                            {"taxRate", i % 3 == 0 ? 5 : 18}});
    }
    BillingJson bills = BillingJson::array();
    for (int i = 0; i < 12; ++i) {
        const bool credit = i % 4 == 3;
        const double total = 120 + i * 35;
        bills.push_back({{"id", "b" + std::to_string(i)},
                         {"billNumber", i + 1},
                         {"slotNumber", 1 + i % 3},
                         {"createdAt", today},
                         {"items",
                          {{{"productId", "p" + std::to_string(i)},
                            {"productName", "Product number " + std::to_string(i)},
                            {"category", categories[i % 5]},
                            {"quantity", 2},
                            {"rate", total / 2}}}},
                         {"subtotal", total},
                         {"total", total},
                         {"status", credit ? "unpaid" : "paid"},
                         {"cashPaid", credit ? 0.0 : total},
                         {"partyId", credit ? "c1" : ""},
                         {"partyName", credit ? "Ramesh & Sons Traders" : ""}});
    }
    const BillingJson json = {
        {"products", products},
        {"parties",
         {{{"id", "c1"}, {"name", "Ramesh & Sons Traders"}, {"phone", "9876543210"}, {"type", "customer"}},
          {{"id", "s1"}, {"name", "Sri Lakshmi Wholesale Distributors"}, {"phone", "9123456780"}, {"type", "supplier"}}}},
        {"bills", bills},
        {"purchases",
         {{{"id", "pu1"},
           {"date", today},
           {"supplierId", "s1"},
           {"supplierName", "Sri Lakshmi Wholesale Distributors"},
           {"stockLocation", "godown"},
           {"invoiceNumber", "INV-2231"},
           {"paymentMode", "credit"},
           {"items", {{{"productId", "p1"}, {"productName", "Product number 1"}, {"quantity", 24}, {"rate", 13}}}}}}},
        {"drafts",
         {{{"id", "d1"},
           {"slotNumber", 1},
           {"updatedAt", today},
           {"discountType", "amount"},
           {"discountValue", 20},
           {"items",
            {{{"productId", "p2"}, {"productName", "Product number 2"}, {"quantity", 3}, {"rate", 24}},
             {{"productId", "p5"}, {"productName", "Product number 5 with a rather long name"}, {"quantity", 1},
              {"rate", 45}}}}}}},
        {"nextBillNumber", 13},
    };
    return BillingStoreSnapshot::fromJson(json);
}

QString describe(const QWidget* widget)
{
    QStringList path;
    for (const QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget())
        path.prepend(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
    QString text;
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        text = button->text();
    else if (const auto* label = qobject_cast<const QLabel*>(widget))
        text = label->text().left(40);
    return path.join('/') + (text.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(text));
}

// Whether the widget is shown through a scroll area's viewport, where being
// cut by the viewport is how scrolling works.
bool scrolls(const QWidget* widget)
{
    for (const QWidget* w = widget->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(w->parentWidget()); area && area->viewport() == w)
            return true;
    return false;
}

bool isControl(const QWidget* widget)
{
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLabel*>(widget)
           || qobject_cast<const QLineEdit*>(widget);
}

// Controls that reach past their parent, sibling controls that overlap,, and buttons narrower than their
// own size hint (their text would be cut).
std::vector<std::string> layoutFaults(QWidget* root)
{
    std::vector<std::string> faults;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(root) || widget->isWindow())
            continue;
        QWidget* parent = widget->parentWidget();
        if (!parent || scrolls(widget) || qobject_cast<QAbstractScrollArea*>(parent))
            continue;
        const QRect inside = parent->rect().adjusted(-1, -1, 1, 1);
        if (!inside.contains(widget->geometry()))
            faults.push_back(QStringLiteral("%1 at %2,%3 %4x%5 reaches past its parent of %6x%7")
                                 .arg(describe(widget))
                                 .arg(widget->x())
                                 .arg(widget->y())
                                 .arg(widget->width())
                                 .arg(widget->height())
                                 .arg(parent->width())
                                 .arg(parent->height())
                                 .toStdString());
        if (isControl(widget) && widget->height() + 1 < widget->minimumHeight())
            faults.push_back(QStringLiteral("%1 is squeezed to %2 of its least height %3")
                                 .arg(describe(widget))
                                 .arg(widget->height())
                                 .arg(widget->minimumHeight())
                                 .toStdString());
        if (isControl(widget)) {
            for (QObject* other : parent->children()) {
                auto* sibling = qobject_cast<QWidget*>(other);
                if (!sibling || sibling <= widget || !isControl(sibling) || !sibling->isVisibleTo(root))
                    continue;
                const QRect shared = widget->geometry().intersected(sibling->geometry());
                if (shared.width() > 1 && shared.height() > 1)
                    faults.push_back(QStringLiteral("%1 overlaps %2").arg(describe(widget), describe(sibling)).toStdString());
            }
        }
        if (auto* button = qobject_cast<QPushButton*>(widget); button && !button->text().isEmpty()) {
            // The text, and the icon beside it, within the room the button's
            // style leaves inside its padding.
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            option.icon = button->icon();
            option.iconSize = button->iconSize();
            const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            const int need = button->fontMetrics().horizontalAdvance(shownText(button->text()))
                             + (button->icon().isNull() ? 0 : button->iconSize().width() + 4);
            if (need > room.width() + 1)
                faults.push_back(QStringLiteral("%1 leaves %2 for text that needs %3")
                                     .arg(describe(button))
                                     .arg(room.width())
                                     .arg(need)
                                     .toStdString());
        } else if (auto* tool = qobject_cast<QToolButton*>(widget); tool && !tool->text().isEmpty()
                   && tool->toolButtonStyle() != Qt::ToolButtonIconOnly) {
            if (tool->width() + 1 < tool->sizeHint().width())
                faults.push_back(QStringLiteral("%1 is %2 wide, its text needs %3")
                                     .arg(describe(tool))
                                     .arg(tool->width())
                                     .arg(tool->sizeHint().width())
                                     .toStdString());
        }
    }
    return faults;
}

class DashboardLayoutTest : public DashboardFixture
{
};

TEST_F(DashboardLayoutTest, EveryPageFitsTheCommonWindowSizesInBothAppearances)
{
    seed(shopStore());
    const QString shots = qEnvironmentVariable("PELMAR_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        QDir().mkpath(shots);
    BillingDashboardScreen& screen = open(kSizes[0].width, kSizes[0].height);
    for (const bool light : {true, false}) {
        // As the running program has it: the application theme follows the
        // appearance.
        AppearanceService::instance().setLightMode(light);
        app_main::applyPelmarTheme(light);
        for (const WindowSize& size : kSizes) {
            screen.resize(size.width, size.height);
            EXPECT_EQ(screen.size(), QSize(size.width, size.height)) << size.name << ": the dashboard's least size fits";
            for (int page = 0; page < BillingDashboardScreen::kPageCount; ++page) {
                screen.selectBottomIndex(page);
                waitIdle();
                QTest::qWait(20);
                const std::string where = std::string(size.name) + (light ? " light" : " dark") + " page "
                                          + std::to_string(page);
                for (const std::string& fault : layoutFaults(&screen))
                    ADD_FAILURE() << where << ": " << fault;
                if (page == 3) {
                    // The category and search row is in sight whole.
                    QWidget* filters = screen.findChild<QWidget*>("productsFilterRow");
                    ASSERT_NE(filters, nullptr);
                    EXPECT_TRUE(filters->isVisible()) << where;
                    EXPECT_FALSE(scrolls(filters)) << where;
                    const QRect placed(filters->mapTo(&screen, QPoint(0, 0)), filters->size());
                    EXPECT_TRUE(screen.rect().contains(placed)) << where;
                }
                if (!shots.isEmpty())
                    screen.grab().save(QStringLiteral("%1/%2-%3-page%4.png")
                                           .arg(shots, QString::fromLatin1(size.name),
                                                light ? QStringLiteral("light") : QStringLiteral("dark"))
                                           .arg(page));
            }
        }
    }
}

} // namespace

} // namespace dashboard_layout_test
