/*
 * Shows and closes full pages through the AppNavigator found from the given widget, or as plain
 * windows where there is none.
 */
#include "screens/billing_dashboard/controller/full_page.h"

#include "components/navigation/app_navigator.h"

#include <QWidget>

namespace billing_dashboard_screen {

void showFullPage(QWidget* dashboard, QWidget* page)
{
    if (AppNavigator* navigator = AppNavigator::of(dashboard)) {
        navigator->push(page);
        return;
    }
    page->setAttribute(Qt::WA_DeleteOnClose);
    page->resize(dashboard->window()->size());
    page->show();
}

void closeFullPage(QWidget* page)
{
    AppNavigator* navigator = AppNavigator::of(page);
    // pop() takes away the current page, so it is used only when that is this one.
    if (navigator && navigator->currentPage() == page)
        navigator->pop();
    else
        page->close();
}

} // namespace billing_dashboard_screen
