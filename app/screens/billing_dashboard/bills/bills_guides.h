#pragma once

#include "screens/billing_dashboard/shared/guide_sheet.h"

// The guide sheets of the bills page.
namespace billing_bills {

// "Bills Guide": the page banner's sheet.
billing_dashboard_screen::GuideInfo billsPageGuide();
// "Bills Date Filter": From, To and Clear.
billing_dashboard_screen::GuideInfo billsDateFilterGuide();
// "Swap Bill Payment": the row's swap button.
billing_dashboard_screen::GuideInfo paymentSwapGuide();

} // namespace billing_bills
