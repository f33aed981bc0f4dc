#pragma once

class QWidget;

namespace billing_dashboard_screen {

// Shows a full page above the dashboard; on its own (as in tests, where the
// dashboard stands in no navigator) the page opens as a window of the
// dashboard's size that deletes itself when closed.
void showFullPage(QWidget* dashboard, QWidget* page);

// Takes a page shown by showFullPage away again.
void closeFullPage(QWidget* page);

} // namespace billing_dashboard_screen
