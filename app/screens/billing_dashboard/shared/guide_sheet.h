#pragma once

#include "screens/billing_dashboard/shared/dashboard_bottom_sheet.h"

#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QPushButton;

namespace billing_dashboard_screen {

// What one guide sheet explains: a title, a one-line description and a few
// bullet lines (possibly none). Pages build them from constant texts.
struct GuideInfo
{
    QString title;
    QString description;
    QStringList bullets;

    bool operator==(const GuideInfo&) const = default;
};

// The sheet that explains an action while guide mode is on: help icon,
// bold title and muted description, one row per bullet led by a green
// check, and "Got it". As tall as its content, never more than
// kHeightFraction of the window; the header and bullets scroll when longer.
class GuideInfoSheet : public DashboardBottomSheet
{
    Q_OBJECT
public:
    static constexpr double kHeightFraction = 0.86;

    GuideInfoSheet(QWidget* context, const GuideInfo& info);

    const GuideInfo& info() const { return info_; }

protected:
    void applyColors() override;

private:
    GuideInfo info_;
    QLabel* icon_;
    QList<QLabel*> bulletIcons_;
    QPushButton* gotIt_;
};

// Opens the guide sheet over the window of `context` and returns at once;
// onClosed runs when the sheet has closed. Callers that must not wait simply
// pass nothing.
GuideInfoSheet* showGuideInfoSheet(QWidget* context, const GuideInfo& info, std::function<void()> onClosed = {});

} // namespace billing_dashboard_screen
