/*
 * Builds the styled frame that log entries and groups derive from, with an empty column they fill
 * in their own constructors after this one has run.
 */
#include "screens/billing_dashboard/logs/log_entry_box.h"

#include "components/tap_target.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"

#include <QVBoxLayout>

namespace billing_logs {

LogEntryBox::LogEntryBox(const char* objectName, std::function<void()> onTap, QWidget* parent) : QFrame(parent)
{
    setObjectName(QString::fromLatin1(objectName));
    setAttribute(Qt::WA_StyledBackground);
    if (onTap) {
        setCursor(Qt::PointingHandCursor);
        TapTarget::attach(this, std::move(onTap));
    }
    // The selector is made from the object name, so the name must be set first. The second rule is
    // needed because a QLabel is itself a QFrame.
    setStyleSheet(QStringLiteral("QFrame#%1 { %2 } QFrame#%1 QLabel { background: transparent; border: none; }")
                      .arg(this->objectName(), billing_dashboard_screen::auditEntryStyle()));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(12, 10, 12, 10);
    column_->setSpacing(4);
}

} // namespace billing_logs
