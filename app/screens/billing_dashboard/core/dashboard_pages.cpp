#include "screens/billing_dashboard/core/dashboard_pages.h"

#include "screens/billing_dashboard/core/billing_dashboard_screen.h"
#include "screens/billing_dashboard/core/dashboard_theme.h"
#include "screens/billing_dashboard/core/view_kit.h"
#include "screens/billing_dashboard/home/slot_board.h"
#include "services/shell/appearance_service.h"

#include <QBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QResizeEvent>

#include <algorithm>
#include <array>

using namespace billing_dashboard_screen;

namespace {

const std::array<DashboardPageInfo, BillingDashboardScreen::kPageCount> kPages = {{
    {0, "Home", "Billing", "", "", DashboardIcon::Home},
    {1, "Bills", "Bills & Returns", "", "", DashboardIcon::Receipt},
    {2, "Parties", "Parties & Ledgers", "viewParties", "open parties", DashboardIcon::People},
    {3, "Products", "Products", "viewProducts", "open products", DashboardIcon::Inventory},
    {4, "Stock", "Stock & Purchases", "viewStock", "open stock", DashboardIcon::Warehouse},
    {5, "Logs", "Logs", "viewLogs", "open logs", DashboardIcon::History},
    {6, "Tokens", "Tokens", "", "", DashboardIcon::Token},
    {7, "Reports", "Reports & Expenses", "viewReports", "open reports", DashboardIcon::Reports},
}};

constexpr int kBillAreaWidth = 380;

QString text(std::string_view value)
{
    return QString::fromUtf8(value.data(), qsizetype(value.size()));
}

// A page of a part of billing mode that this build does not hold: its title
// on the kit's empty state, on the canvas.
QWidget* buildEmptyPage(const DashboardPageInfo& page, QWidget* parent)
{
    auto* body = new QWidget(parent);
    body->setObjectName(QStringLiteral("dashboardPage%1").arg(page.index));
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(16, 16, 16, 16);
    auto* empty = new InlineEmptyState(page.icon, text(page.desktopLabel),
                                       QStringLiteral("This page is not available in this build yet."), body);
    layout->addWidget(empty);
    layout->addStretch(1);
    return body;
}

} // namespace

const DashboardPageInfo& dashboardPage(int index)
{
    if (index < 0 || index > 6)
        return kPages[7];
    return kPages[std::size_t(index)];
}

QWidget* buildDashboardPage(BillingDashboardScreen& dashboard, int index, QWidget* parent)
{
    if (index == 0)
        return new DashboardHomePage(dashboard, parent);
    return buildEmptyPage(dashboardPage(index), parent);
}

DashboardHomePage::DashboardHomePage(BillingDashboardScreen& dashboard, QWidget* parent)
    : QWidget(parent), dashboard_(dashboard)
{
    setObjectName("dashboardPage0");

    // One board per layout, only one of them shown: a board keeps whatever it
    // has built, and a hidden one must not hold the page at its size.
    compactBoard_ = new SlotBoard(this);
    compactBoard_->setObjectName("homeCompactSlotBoard");
    desktopBoard_ = new SlotBoard;
    desktopBoard_->setObjectName("homeDesktopSlotBoard");
    // Many slots on a short window scroll rather than push the window taller.
    desktopScroll_ = new QScrollArea(this);
    desktopScroll_->setObjectName("homeDesktopSlotScroll");
    desktopScroll_->setWidget(desktopBoard_);
    desktopScroll_->setWidgetResizable(true);
    desktopScroll_->setFrameShape(QFrame::NoFrame);
    desktopScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (SlotBoard* board : {compactBoard_, desktopBoard_}) {
        connect(board, &SlotBoard::slotTapped, this, [this](int slot) { dashboard_.selectSlot(slot); });
        connect(board, &SlotBoard::slotLongPressed, this, [this](int slot) { dashboard_.renameSlot(slot); });
        connect(board, &SlotBoard::stepRequested, this, &DashboardHomePage::scrollReverseLSlots);
    }

    // HOOK(billing home): the bill of the selected slot, with item entry and
    // checkout, takes this area once the billing home is built.
    billArea_ = new QFrame(this);
    billArea_->setObjectName("homeBillArea");
    auto* billLayout = new QVBoxLayout(billArea_);
    billLayout->setContentsMargins(16, 14, 16, 16);
    billLayout->setSpacing(6);
    billTitle_ = new QLabel(billArea_);
    billTitle_->setObjectName("homeBillTitle");
    QFont titleFont = billTitle_->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    titleFont.setWeight(QFont::DemiBold);
    billTitle_->setFont(titleFont);
    billNote_ = new QLabel(QStringLiteral("No items on this bill yet."), billArea_);
    billNote_->setObjectName("homeBillNote");
    billNote_->setWordWrap(true);
    billLayout->addWidget(billTitle_);
    billLayout->addWidget(billNote_);
    billLayout->addStretch(1);

    auto* layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    layout->addWidget(compactBoard_);
    layout->addWidget(desktopScroll_);
    layout->addWidget(billArea_);

    connect(&AppearanceService::instance(), &AppearanceService::changed, this, &DashboardHomePage::applyColors);
    applyColors();
    refresh();
}

bool DashboardHomePage::wantsDesktopBoard() const
{
    return dashboard_.width() >= kDesktopBoardWidth;
}

void DashboardHomePage::refresh()
{
    billTitle_->setText(QString::fromStdString(dashboard_.slotLabel(dashboard_.selectedSlot())));
    const bool desktop = wantsDesktopBoard();
    SlotBoardInputs inputs;
    inputs.slotCount = dashboard_.slotCount();
    inputs.selectedSlot = dashboard_.selectedSlot();
    inputs.slotLabels = dashboard_.slotNames();
    inputs.slotSections = dashboard_.slotSections();
    inputs.businessPreset = dashboard_.businessPreset();
    inputs.desktopLayout = desktop;
    inputs.reverseL = !desktop && dashboard_.verticalSlots();
    inputs.businessDate = dashboard_.activeBillingDate();
    inputs.dateClosed = dashboard_.isBusinessDateClosed(dashboard_.activeBillingDate());
    inputs.drafts = dashboard_.drafts();
    inputs.stripStart = std::clamp(stripStart_, 0, std::max(0, inputs.slotCount - 4));
    inputs.direction = stripDirection_;
    inputs.computeFigures();
    placeAreas(desktop);
    (desktop ? desktopBoard_ : compactBoard_)->setInputs(inputs);
}

void DashboardHomePage::scrollReverseLSlots(int step)
{
    if (step == 0)
        return;
    const int next = std::clamp(stripStart_ + step, 0, std::max(0, dashboard_.slotCount() - 4));
    if (next == stripStart_)
        return;
    stripStart_ = next;
    stripDirection_ = step < 1 ? -1 : 1;
    refresh();
}

void DashboardHomePage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (wantsDesktopBoard() != desktopLayout_)
        refresh();
}

void DashboardHomePage::placeAreas(bool desktop)
{
    desktopLayout_ = desktop;
    auto* layout = static_cast<QBoxLayout*>(this->layout());
    compactBoard_->setVisible(!desktop);
    desktopScroll_->setVisible(desktop);
    if (desktop) {
        // The desktop board beside a bill column of fixed width.
        layout->setDirection(QBoxLayout::LeftToRight);
        billArea_->setFixedWidth(kBillAreaWidth);
    } else {
        // The compact card at the top, the bill under it.
        layout->setDirection(QBoxLayout::TopToBottom);
        billArea_->setMinimumWidth(0);
        billArea_->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    layout->setStretchFactor(compactBoard_, 0);
    layout->setStretchFactor(desktopScroll_, 1);
    layout->setStretchFactor(billArea_, desktop ? 0 : 1);
}

void DashboardHomePage::applyColors()
{
    const DashboardColors colors = dashboardColors();
    desktopScroll_->setStyleSheet(QStringLiteral("QScrollArea#homeDesktopSlotScroll, QScrollArea#homeDesktopSlotScroll "
                                                 "> QWidget > QWidget { background: transparent; }"));
    const QString card = QStringLiteral("QFrame#%1 { background-color: %2; border: 1px solid %3; border-radius: 12px; }");
    billArea_->setStyleSheet(card.arg(billArea_->objectName(), cssColor(colors.surface), cssColor(colors.sectionBorder))
                             + QStringLiteral("QLabel#homeBillTitle { color: %1; background: transparent; }"
                                              "QLabel#homeBillNote { color: %2; background: transparent; }")
                                   .arg(cssColor(colors.text), cssColor(colors.mutedText)));
}
