#pragma once

#include "screens/billing_dashboard/shared/dashboard_icons.h"

#include <QString>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QToolButton;
class QPushButton;
class QFrame;
class QLayout;

// The shared look of token mode's pages: the dashboard's colour roles for the
// appearance in force, an app bar with a back arrow, pills and tinted boxes.
namespace token_page_kit {

using billing_dashboard_screen::DashboardIcon;

// The page's style sheet for the appearance now in force.
QString pageStyleSheet();
// Applies the style now and again whenever the appearance changes.
void followAppearance(QWidget* page);

// Icons keep one teal that reads on both appearances, so a page built in
// one appearance still looks right after a switch.
inline const QColor kIconColor{0x14, 0xB8, 0xA6};
// The text colour on filled buttons.
inline const QColor kOnAccent{Qt::white};
QIcon icon(DashboardIcon icon, const QColor& color);
QIcon icon(DashboardIcon icon);

// A bar with a back arrow, a title and room for actions at the right.
class AppBar : public QWidget
{
    Q_OBJECT
public:
    AppBar(const QString& title, const QString& backTooltip, std::function<void()> onBack, QWidget* parent = nullptr);

    void addAction(QWidget* action);
    QLabel* titleLabel() const { return title_; }
    QToolButton* backButton() const { return back_; }

private:
    QToolButton* back_;
    QLabel* title_;
    QHBoxLayout* actions_;
};

// "OPEN" in green or "CLOSED" in red.
QLabel* cyclePill(bool closed, QWidget* parent);
void setCyclePill(QLabel* pill, bool closed);
// A rounded box on the surface colour with a thin border.
QFrame* card(QWidget* parent, const QString& objectName = {});
// Empties a layout of rows. A row may hold the button whose click led
// here, so rows are taken out at once and deleted later.
void clearRows(QLayout* layout);
// Pops the page off its navigator.
void closePage(QWidget* page);

QString moneyText(double amount);

} // namespace token_page_kit
