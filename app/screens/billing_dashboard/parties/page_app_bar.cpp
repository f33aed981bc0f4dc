/*
 * Builds a page's top bar as one horizontal row: the back button, the title, then the widgets
 * addAction appends later; the bar does no navigation itself but runs the callback it was given.
 */
#include "screens/billing_dashboard/parties/page_app_bar.h"

#include "screens/billing_dashboard/shared/dashboard_icons.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace billing_parties {

using namespace billing_dashboard_screen;

PageAppBar::PageAppBar(const QString& title, std::function<void()> onBack, QWidget* parent) : QFrame(parent)
{
    setObjectName("pageAppBar");
    setAttribute(Qt::WA_StyledBackground);
    const DashboardColors c = dashboardColors();
    setStyleSheet(QStringLiteral("QFrame#pageAppBar { background-color: %1; border-bottom: 1px solid %2; }"
                                 "QToolButton { border: none; background: transparent; color: %3; padding: 6px; }"
                                 "QToolButton:hover { background-color: %2; border-radius: 8px; }")
                      .arg(cssColor(c.surface), cssColor(c.sectionBorder), cssColor(c.text)));
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(8, 6, 12, 6);
    auto* back = new QToolButton(this);
    back->setObjectName("pageBackButton");
    back->setToolTip(QStringLiteral("Back"));
    back->setIcon(dashboardIconSet(DashboardIcon::ArrowBack, c.text, 22));
    back->setIconSize(QSize(22, 22));
    // The callback moves into the connection and lives as long as it does; with an empty one a
    // click does nothing.
    connect(back, &QToolButton::clicked, this, [onBack = std::move(onBack)] {
        if (onBack)
            onBack();
    });
    row_->addWidget(back);
    title_ = new QLabel(title, this);
    title_->setObjectName("pageAppBarTitle");
    title_->setStyleSheet(QStringLiteral("color: %1; font-size: 18px; font-weight: bold; background: transparent;")
                              .arg(cssColor(c.text)));
    // Stretch 1 gives the title the spare width, which pushes later actions to the right end.
    row_->addWidget(title_, 1);
}

void PageAppBar::addAction(QWidget* action)
{
    // The layout makes the widget a child of the bar, which then deletes it. Several actions stand
    // in the order they were added.
    row_->addWidget(action);
}

} // namespace billing_parties
