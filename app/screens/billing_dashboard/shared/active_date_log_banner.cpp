/*
 * Shows a date range in a framed row with a calendar icon. The constructor builds and styles it
 * once; the range has no setter, so a new range needs a new banner.
 */
#include "screens/billing_dashboard/shared/active_date_log_banner.h"

#include "screens/billing_dashboard/shared/dashboard_icons.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"

#include <QHBoxLayout>
#include <QLabel>

namespace billing_logs {

using namespace billing_dashboard_screen;

ActiveDateLogBanner::ActiveDateLogBanner(const QString& rangeText, QWidget* parent) : QFrame(parent)
{
    setObjectName("activeDateLogBannerFrame");
    setAttribute(Qt::WA_StyledBackground);
    const DashboardColors c = dashboardColors();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);
    auto* icon = new QLabel(this);
    icon->setObjectName("activeDateLogBannerIcon");
    icon->setPixmap(dashboardIconPixmap(DashboardIcon::Calendar, c.accent, 18));
    text_ = new QLabel(QStringLiteral("Date range: %1").arg(rangeText), this);
    text_->setObjectName("activeDateLogBanner");
    // Plain text shows any markup characters in the range as they are.
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addWidget(text_, 1);
    // The selectors use object names because QLabel derives from QFrame: a bare QFrame rule would
    // put the border around the icon and text as well.
    setStyleSheet(QStringLiteral("QFrame#activeDateLogBannerFrame { background-color: %1; border: 1px solid %2;"
                                 " border-radius: 10px; }"
                                 "QLabel#activeDateLogBanner { color: %3; font-weight: bold; background: transparent;"
                                 " border: none; }"
                                 "QLabel#activeDateLogBannerIcon { background: transparent; border: none; }")
                      .arg(cssColor(c.surfaceAlt), cssColor(c.sectionBorder), cssColor(c.accent)));
}

// Includes the "Date range: " prefix, not just the range passed in.
QString ActiveDateLogBanner::text() const
{
    return text_->text();
}

} // namespace billing_logs
