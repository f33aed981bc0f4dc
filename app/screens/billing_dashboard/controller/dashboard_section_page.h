#pragma once

#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"

#include <QBoxLayout>
#include <QString>
#include <QWidget>

namespace billing_dashboard_screen {

// A dashboard page that is one section filling it: object name
// dashboardPage<index>, the section built from `makeInputs(dashboard)` and
// given them afresh on every change of the dashboard's state.
template <class Section, class MakeInputs>
QWidget* buildSectionPage(BillingDashboardScreen& dashboard, int index, MakeInputs makeInputs, QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("dashboardPage%1").arg(index));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* section = new Section(makeInputs(dashboard), page);
    layout->addWidget(section);
    QObject::connect(&dashboard, &BillingDashboardScreen::stateChanged, section,
                     [section, &dashboard, makeInputs] { section->setInputs(makeInputs(dashboard)); });
    return page;
}

} // namespace billing_dashboard_screen
