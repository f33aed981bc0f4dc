/*
 * Maps a page index to its labels and to its widget, and implements the home, products and stock
 * pages. The home page pulls the dashboard's state in refresh(), chooses one of three
 * arrangements, feeds the board now shown and rewrites the bill area; taps go out to the
 * dashboard, while strip steps and a window width crossing the desktop limit lead back into
 * refresh(). The products and stock pages each wrap one section and replace its whole inputs value
 * on refresh(). The pages and their callbacks hold the dashboard by reference, so it must outlive
 * them.
 */
#include "screens/billing_dashboard/core/dashboard_pages.h"


#include "components/overlay_message.h"
#include "screens/billing_dashboard/catalogue/products_section.h"
#include "screens/billing_dashboard/core/billing_dashboard_screen.h"
#include "screens/billing_dashboard/core/business_preset_card.h"
#include "screens/billing_dashboard/core/dashboard_theme.h"
#include "screens/billing_dashboard/core/logic/business_presets.h"
#include "screens/billing_dashboard/core/logic/slot_operations_logic.h"
#include "screens/billing_dashboard/core/view_kit.h"
#include "screens/billing_dashboard/home/slot_board.h"
#include "screens/billing_dashboard/parties/parties_page.h"
#include "screens/billing_dashboard/home/slot_side_rail.h"
#include "screens/billing_dashboard/stock/stock_section.h"
#include "components/report_printing.h"
#include "services/printer_service/printer_service.h"
#include "screens/billing_dashboard/tokens/tokens_section.h"
#include "screens/token/token_printer.h"
#include "services/shell/appearance_service.h"
#include "utils/billing_formatters.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>

#include <algorithm>
#include <array>
#include <type_traits>

using namespace billing_dashboard_screen;

namespace {

// Rows must stand in index order, because dashboardPage() looks them up by position and not by the
// index field. The array takes its length from kPageCount: a row too many does not compile, but a
// missing one would leave a default entry with empty labels at the end.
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

// Taken by the bill column beside the desktop board. On a page 1180 wide the board is left 1180 -
// 380 - 24 (outer margins) - 12 (spacing) = 764 pixels.
constexpr int kBillAreaWidth = 380;

// The length is passed along because a string_view need not end in a null character.
QString text(std::string_view value)
{
    return QString::fromUtf8(value.data(), qsizetype(value.size()));
}

// A page of a part of billing mode that this build does not hold: its title
// on the kit's empty state, on the canvas.
QWidget* buildEmptyPage(const DashboardPageInfo& page, QWidget* parent)
{
    auto* body = new QWidget(parent);
    // The name comes from the table row and not from the index asked for: a request for page 9
    // resolves to the reports row and is named "dashboardPage7".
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
    // Index 7 needs no case of its own: it fails the same test as -1 or 12 and gets the last row.
    // The test also keeps a negative index from turning into a huge one in the cast below.
    if (index < 0 || index > 6)
        return kPages[7];
    return kPages[std::size_t(index)];
}

// An index without a branch of its own ends in the empty page, where dashboardPage() also settles
// values out of range, so the caller gets a widget for whatever number it passes. The first match
// returns, and the new widget belongs to the given parent.
QWidget* buildDashboardPage(BillingDashboardScreen& dashboard, int index, QWidget* parent)
{
    if (index == 0)
        return new DashboardHomePage(dashboard, parent);
    if (index == 2)
        return new billing_parties::PartiesPage(dashboard, parent);
    if (index == 3)
        return new DashboardProductsPage(dashboard, parent);
    if (index == 4)
        return new DashboardStockPage(dashboard, parent);
    if (index == 6) {
        TokensSection::Calls calls;
        calls.printer = TokenPrinter::shared();
        // Guide mode is read once, while the page is being built; the callbacks below go back to
        // the dashboard each time they run.
        calls.guideMode = dashboard.guideMode();
        calls.showGuide = [&dashboard](const GuideInfo& info) { dashboard.showGuide(info); };
        calls.requireAccess = [&dashboard](const QString& actionText) { return dashboard.requireAdminAccess(actionText); };
        return new TokensSection(std::move(calls), parent);
    }
    return buildEmptyPage(dashboardPage(index), parent);
}

// --- Billing home ------------------------------------------------------------

DashboardHomePage::DashboardHomePage(BillingDashboardScreen& dashboard, QWidget* parent)
    : QWidget(parent), dashboard_(dashboard)
{
    setObjectName("dashboardPage0");

    // One board per layout, only one of them shown: a board keeps whatever it
    // has built, and a hidden one must not hold the page at its size.
    compactBoard_ = new SlotBoard(this);
    compactBoard_->setObjectName("homeCompactSlotBoard");
    // Created without a parent because setWidget() below hands it to the scroll area, which owns
    // it from then on.
    desktopBoard_ = new SlotBoard;
    desktopBoard_->setObjectName("homeDesktopSlotBoard");
    // Many slots on a short window scroll rather than push the window taller.
    desktopScroll_ = new QScrollArea(this);
    desktopScroll_->setObjectName("homeDesktopSlotScroll");
    desktopScroll_->setWidget(desktopBoard_);
    // Lets the board follow the width of the viewport. With the horizontal bar switched off, a
    // board kept at its own size could be cut off at the right with no way to reach the rest.
    desktopScroll_->setWidgetResizable(true);
    desktopScroll_->setFrameShape(QFrame::NoFrame);
    desktopScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Keeps its own object name "slotSideRail": its look is styled by it.
    rail_ = new SlotSideRail(this);
    // The boards and the rail are different classes with signals of the same names, so the lambda
    // is generic and takes the class for the signal pointers from its argument: a SlotBoard* gives
    // Source = SlotBoard. The rail thus behaves like the boards on a tap, a long press or a step.
    const auto connectSlots = [this](auto* source) {
        using Source = std::remove_pointer_t<decltype(source)>;
        connect(source, &Source::slotTapped, this, [this](int slot) { dashboard_.selectSlot(slot); });
        connect(source, &Source::slotLongPressed, this, [this](int slot) { dashboard_.renameSlot(slot); });
        connect(source, &Source::stepRequested, this, &DashboardHomePage::scrollReverseLSlots);
    };
    connectSlots(compactBoard_);
    connectSlots(desktopBoard_);
    connectSlots(rail_);

    // HOOK(billing home): the bill of the selected slot, with item entry and
    // checkout, takes this area once the billing home is built; until then it
    // shows what the slot holds and the slot actions of its checkout bar.
    billColumn_ = new QWidget(this);
    billColumn_->setObjectName("homeBillColumn");
    // This layout only puts space around the framed bill area. placeAreas() changes its margins,
    // so the gap to the board and the rail lies outside the card's border.
    auto* columnLayout = new QVBoxLayout(billColumn_);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    billArea_ = new QFrame(billColumn_);
    billArea_->setObjectName("homeBillArea");
    columnLayout->addWidget(billArea_);
    auto* billLayout = new QVBoxLayout(billArea_);
    billLayout->setContentsMargins(16, 14, 16, 16);
    billLayout->setSpacing(6);
    billTitle_ = new QLabel(billArea_);
    billTitle_->setObjectName("homeBillTitle");
    QFont titleFont = billTitle_->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    titleFont.setWeight(QFont::DemiBold);
    billTitle_->setFont(titleFont);
    billNote_ = new QLabel(billArea_);
    billNote_->setObjectName("homeBillNote");
    billNote_->setWordWrap(true);
    billLayout->addWidget(billTitle_);
    billLayout->addWidget(billNote_);
    billLayout->addStretch(1);

    slotActions_ = new QWidget(billArea_);
    slotActions_->setObjectName("homeSlotActions");
    auto* actionsRow = new QHBoxLayout(slotActions_);
    actionsRow->setContentsMargins(0, 0, 0, 0);
    actionsRow->setSpacing(8);
    mergeButton_ = new QPushButton(QStringLiteral("Merge"), slotActions_);
    mergeButton_->setObjectName("homeMergeButton");
    shiftButton_ = new QPushButton(QStringLiteral("Shift"), slotActions_);
    shiftButton_->setObjectName("homeShiftButton");
    // The empty space has stretch 1 and each button 2, so a narrow row is shared about 1:2:2. Once
    // the buttons reach their 180 pixel limit the space takes the rest, which keeps them at the
    // right-hand end.
    actionsRow->addStretch(1);
    for (QPushButton* button : {mergeButton_, shiftButton_}) {
        button->setCursor(Qt::PointingHandCursor);
        button->setAutoDefault(false);
        button->setMinimumHeight(36);
        button->setMaximumWidth(180);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        actionsRow->addWidget(button, 2);
    }
    connect(mergeButton_, &QPushButton::clicked, this, [this] { runSlotOperation(true); });
    connect(shiftButton_, &QPushButton::clicked, this, [this] { runSlotOperation(false); });
    billLayout->addWidget(slotActions_);

    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(12, 12, 12, 12);

    connect(&AppearanceService::instance(), &AppearanceService::changed, this, &DashboardHomePage::applyColors);
    applyColors();
    // Comes last because it touches the widgets made above. arrangement_ is still empty here, so
    // this first call is sure to fill the grid, which has held no widget until now.
    refresh();
}

// Measures the whole dashboard and not this page, so anything standing beside the page does not
// shift the limit. A width of 1180 gives the desktop board, 1179 the compact one.
bool DashboardHomePage::wantsDesktopBoard() const
{
    return dashboard_.width() >= kDesktopBoardWidth;
}

// Reads the state afresh on each call and gives it to the board now shown. The hidden board keeps
// its older inputs; that does no harm, because a change of layout goes through here as well and
// feeds it as it appears.
void DashboardHomePage::refresh()
{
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
    // The slot count may have shrunk since the last step, so the stored start is limited again
    // without being changed. A start of 6 with 8 slots becomes 4. With 3 slots the inner max()
    // gives an upper limit of 0 instead of -1, since std::clamp must not get a limit below its
    // lower one.
    inputs.stripStart = std::clamp(stripStart_, 0, std::max(0, inputs.slotCount - 4));
    inputs.direction = stripDirection_;
    inputs.computeFigures();

    // Five slots bring the rail, four do not, and the page then uses the plain compact arrangement
    // even though inputs.reverseL stays true. This test and kRailMinimumSlotCount express the same
    // limit and have to change together.
    const bool withRail = inputs.reverseL && inputs.slotCount > 4;
    placeAreas(desktop ? Arrangement::Desktop : withRail ? Arrangement::CompactReverseL : Arrangement::Compact);
    (desktop ? desktopBoard_ : compactBoard_)->setInputs(inputs);
    if (withRail)
        rail_->setInputs(inputs, kRailMinimumSlotCount);
    refreshBillArea();
}

void DashboardHomePage::refreshBillArea()
{
    const int slot = dashboard_.selectedSlot();
    billTitle_->setText(QString::fromStdString(dashboard_.slotLabel(slot)));
    // The iterator is compared with end() from a second call and read further down, so drafts()
    // has to return a reference to one lasting map and not a copy. A slot with no entry and a slot
    // with an empty draft read the same to the user.
    const auto found = dashboard_.drafts().find(slot);
    if (found == dashboard_.drafts().end() || found->second.isEmpty()) {
        billNote_->setText(QStringLiteral("No items on this bill yet."));
    } else {
        const billing_home::BillDraft& draft = found->second;
        const int items = draft.itemCount();
        billNote_->setText(QStringLiteral("%1 %2 - %3")
                               .arg(items)
                               .arg(items == 1 ? QStringLiteral("item") : QStringLiteral("items"))
                               .arg(QString::fromStdString(billing_formatters::formatRupees(draft.total()))));
    }
    // The transfer slot's checkout bar offers neither action.
    slotActions_->setVisible(slot != kTransferSlot);
}

// Serves both buttons. The guide comes first, so it can explain the action even on an empty bill,
// and when it is shown that click does nothing more. Next an empty bill is turned away, and only
// then is the dashboard asked to merge or shift.
void DashboardHomePage::runSlotOperation(bool merge)
{
    const std::string term = businessPresetSlotTerm(dashboard_.businessPreset());
    // The term follows the business preset. In the shift text a single arg() call fills both %1
    // marks with it.
    const GuideInfo guide =
        merge ? GuideInfo{QStringLiteral("Merge Slot"),
                          QStringLiteral("Combines the current bill into another active %1.")
                              .arg(QString::fromStdString(term)),
                          {}}
              : GuideInfo{QStringLiteral("Shift Slot"),
                          QStringLiteral("Moves the current active bill from one %1 to another empty %1.")
                              .arg(QString::fromStdString(term)),
                          {}};
    if (dashboard_.showGuideIfEnabled(guide))
        return;
    if (!slotHoldsLines(dashboard_.drafts(), dashboard_.selectedSlot())) {
        showOverlayMessage(this, QStringLiteral("Add at least one item first."));
        return;
    }
    if (merge)
        dashboard_.mergeSelectedSlot();
    else
        dashboard_.shiftSelectedSlot();
}

// Moves the start of the strip by the given step and stops at either end. With 10 slots the last
// start is 6, so a step of 3 from 5 lands on 6.
void DashboardHomePage::scrollReverseLSlots(int step)
{
    if (step == 0)
        return;
    const int next = std::clamp(stripStart_ + step, 0, std::max(0, dashboard_.slotCount() - 4));
    // At an end nothing moves, so the stored direction stays as it was and no refresh is spent.
    if (next == stripStart_)
        return;
    stripStart_ = next;
    // Zero was turned away above, so a step below 1 is a negative one here.
    stripDirection_ = step < 1 ? -1 : 1;
    refresh();
}

void DashboardHomePage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only crossing the desktop limit needs a refresh: going from 1200 to 1100 switches the
    // layout, going on to 1000 leaves it to the grid. An arrangement_ that is still empty counts
    // as not desktop.
    if (wantsDesktopBoard() != (arrangement_ == Arrangement::Desktop))
        refresh();
}

// Moves the areas between the cells of one grid. It returns at once when the arrangement is
// unchanged, so refresh() can call it every time without disturbing the layout.
void DashboardHomePage::placeAreas(Arrangement arrangement)
{
    if (arrangement_ == arrangement)
        return;
    arrangement_ = arrangement;
    // Each area is taken out first, because the arrangements put the same widgets into different
    // cells. removeWidget() neither hides nor deletes a widget, hence the visibility calls below,
    // and it ignores one that is not in the grid, as on the first call. The casts give the braced
    // list a single element type.
    for (QWidget* widget : {static_cast<QWidget*>(compactBoard_), static_cast<QWidget*>(desktopScroll_),
                            static_cast<QWidget*>(rail_), billColumn_})
        grid_->removeWidget(widget);
    const bool desktop = arrangement == Arrangement::Desktop;
    const bool reverseL = arrangement == Arrangement::CompactReverseL;
    compactBoard_->setVisible(!desktop);
    desktopScroll_->setVisible(desktop);
    rail_->setVisible(reverseL);
    // The cast holds because the constructor gives billColumn_ a QVBoxLayout; another kind of
    // layout there would break it.
    auto* columnLayout = static_cast<QVBoxLayout*>(billColumn_->layout());
    if (desktop) {
        // The desktop board beside a bill column of fixed width.
        grid_->setSpacing(12);
        grid_->addWidget(desktopScroll_, 0, 0);
        grid_->addWidget(billColumn_, 0, 1);
        // This sets both the minimum and the maximum width, so the compact branch has to reset
        // both, or the bill would stay 380 pixels wide there.
        billColumn_->setFixedWidth(kBillAreaWidth);
        columnLayout->setContentsMargins(0, 0, 0, 0);
        // Stretch factors stay with the grid after its widgets are removed, so each branch sets
        // both rows. Without the zero, row 1 would keep its compact stretch and take height from
        // the board although it is empty.
        grid_->setRowStretch(0, 1);
        grid_->setRowStretch(1, 0);
        grid_->setColumnStretch(0, 1);
        return;
    }
    // The compact card across the top, the bill under it; in the reverse-L
    // layout the rail hangs from the card's bottom-right corner with no gap,
    // and the bill keeps its distance from both by its own margins.
    billColumn_->setMinimumWidth(0);
    billColumn_->setMaximumWidth(QWIDGETSIZE_MAX);
    grid_->setHorizontalSpacing(0);
    grid_->setVerticalSpacing(reverseL ? 0 : 12);
    grid_->addWidget(compactBoard_, 0, 0, 1, 2);
    if (reverseL) {
        grid_->addWidget(billColumn_, 1, 0);
        grid_->addWidget(rail_, 1, 1);
        columnLayout->setContentsMargins(0, 12, 12, 0);
    } else {
        // The rail is hidden here, so the bill takes both columns, as the board above it does.
        grid_->addWidget(billColumn_, 1, 0, 1, 2);
        columnLayout->setContentsMargins(0, 0, 0, 0);
    }
    grid_->setRowStretch(0, 0);
    // Spare height goes to the bill, while the board's row keeps to the height it needs. In the
    // same way column 0 takes the spare width and leaves the rail its own.
    grid_->setRowStretch(1, 1);
    grid_->setColumnStretch(0, 1);
}

// Runs once during construction and again whenever the appearance service reports a change. The
// colours are written into the style sheet text, so they do not follow a new theme by themselves.
void DashboardHomePage::applyColors()
{
    const DashboardColors colors = dashboardColors();
    // The second selector reaches through the viewport to the board, so the page's canvas shows
    // behind the slots and not a background of their own.
    desktopScroll_->setStyleSheet(QStringLiteral("QScrollArea#homeDesktopSlotScroll, QScrollArea#homeDesktopSlotScroll "
                                                 "> QWidget > QWidget { background: transparent; }"));
    const QString card = QStringLiteral("QFrame#%1 { background-color: %2; border: 1px solid %3; border-radius: 12px; }");
    // Each text is filled by its own arg() call before the two are joined, so %1 is the object
    // name in the first and the text colour in the second. The QPushButton rules reach Merge and
    // Shift because both sit inside this frame.
    billArea_->setStyleSheet(
        card.arg(billArea_->objectName(), cssColor(colors.surface), cssColor(colors.sectionBorder))
        + QStringLiteral("QLabel#homeBillTitle { color: %1; background: transparent; }"
                         "QLabel#homeBillNote { color: %2; background: transparent; }"
                         "QPushButton { background-color: %3; color: %1; border: 1px solid %4; border-radius: 10px;"
                         " padding: 6px 14px; font-weight: bold; }"
                         "QPushButton:hover { border-color: %5; }")
              .arg(cssColor(colors.text), cssColor(colors.mutedText), cssColor(colors.surfaceAlt),
                   cssColor(colors.slotBorder), cssColor(colors.accentStrong)));
}

// --- Products ----------------------------------------------------------------

namespace {

ProductsSectionInputs productsSectionInputs(BillingDashboardScreen& dashboard)
{
    ProductsSectionInputs inputs;
    // Copies the elements into the section's own list. The store's products pointer is
    // dereferenced without a test, so it must be set before the page is built or refreshed.
    inputs.products.assign(dashboard.store().products->begin(), dashboard.store().products->end());
    inputs.businessPreset = dashboard.businessPreset();
    inputs.guideMode = dashboard.guideMode();
    inputs.showGuide = [&dashboard](const GuideInfo& info) { dashboard.showGuide(info); };
    inputs.saveBusinessPreset = [&dashboard](const std::string& key) { dashboard.saveBusinessPreset(key); };
    inputs.requireStaffPermission = [&dashboard](std::string_view key, const QString& actionText) {
        return dashboard.requireStaffPermission(key, actionText, false);
    };
    inputs.upsertProduct = [&dashboard](const BillingProduct& product) { return dashboard.upsertProduct(product); };
    inputs.deleteProduct = [&dashboard](const std::string& id) { return dashboard.deleteProduct(id); };
    // The list arrives by value and is moved on, which spares a second copy of the whole
    // catalogue.
    inputs.replaceProducts = [&dashboard](ProductsSectionInputs::Products products) {
        return dashboard.replaceBillingProducts(std::move(products));
    };
    return inputs;
}

} // namespace

DashboardProductsPage::DashboardProductsPage(BillingDashboardScreen& dashboard, QWidget* parent)
    : QWidget(parent), dashboard_(dashboard)
{
    setObjectName("dashboardPage3");
    section_ = new ProductsSection(productsSectionInputs(dashboard_), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(section_);
}

BusinessPresetCard* DashboardProductsPage::presetCard() const
{
    return section_->presetCard();
}

void DashboardProductsPage::refresh()
{
    // The callbacks are replaced along with the data, so a new input needs adding only in the
    // helper to reach both construction and refresh.
    section_->setInputs(productsSectionInputs(dashboard_));
}

// --- Stock ---------------------------------------------------------------------

namespace {

StockSectionInputs stockSectionInputs(BillingDashboardScreen& dashboard)
{
    const BillingStoreSnapshot& store = dashboard.store();
    StockSectionInputs inputs;
    inputs.records.products = store.products;
    inputs.records.bills = store.bills;
    inputs.records.salesReturns = store.salesReturns;
    inputs.records.purchases = store.purchases;
    inputs.records.purchaseReturns = store.purchaseReturns;
    inputs.records.gtcTransfers = store.gtcTransfers;
    inputs.records.drafts = dashboard.drafts();
    inputs.records.activeDate = dashboard.activeBillingDate();
    // Keeps the suppliers in the order of the store and skips parties of any other type. Both the
    // list and its entries are dereferenced, so neither may be null.
    for (const BillingRecordPtr<BillingParty>& party : *store.parties) {
        if (party->type == BillingPartyType::supplier)
            inputs.suppliers.push_back(party);
    }
    inputs.guideMode = dashboard.guideMode();
    inputs.showGuide = [&dashboard](const GuideInfo& info) { dashboard.showGuide(info); };
    inputs.requireStaffPermission = [&dashboard](std::string_view key, const QString& actionText) {
        return dashboard.requireStaffPermission(key, actionText, false);
    };
    // Read once here and captured by value in both print callbacks. A change in the printer
    // settings therefore reaches the prints with the next refresh() of the page.
    const BillingPrintProfile profile = dashboard.printerSettings().printProfile();
    inputs.printStockReport = [&dashboard, profile](const std::string& rangeLabel,
                                                    const std::vector<BillingStockPrintRow>& rows,
                                                    const std::string& title) {
        return printBillingStockReport(PrinterService::instance(), &dashboard, profile, rangeLabel, rows, title);
    };
    inputs.printLedger = [&dashboard, profile](const billing_stock::ProductLedgerPrint& ledger, const std::string& title,
                                               const std::string& debitLabel, const std::string& creditLabel) {
        // The section's ledger is carried over field by field, with the title and the two column
        // labels added from the arguments. Named initialisers must follow the order in which the
        // target type declares its members, or this does not compile.
        return printBillingLedger(PrinterService::instance(), &dashboard, profile,
                                  {.name = ledger.name,
                                   .closingText = ledger.closingText,
                                   .periodLabel = ledger.periodLabel,
                                   .rows = ledger.rows,
                                   .title = title,
                                   .debitLabel = debitLabel,
                                   .creditLabel = creditLabel});
    };
    inputs.openPurchaseEntry = [&dashboard] { dashboard.openPurchaseEntry(); };
    return inputs;
}

} // namespace

DashboardStockPage::DashboardStockPage(BillingDashboardScreen& dashboard, QWidget* parent)
    : QWidget(parent), dashboard_(dashboard)
{
    setObjectName("dashboardPage4");
    section_ = new StockSection(stockSectionInputs(dashboard_), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(section_);
}

void DashboardStockPage::refresh()
{
    // Drafts are part of these inputs, so a change to an open bill calls for a refresh just as a
    // change in the store does.
    section_->setInputs(stockSectionInputs(dashboard_));
}
