/*
 * Describes the dashboard's pages in a table and builds the widget for a page index. The products
 * and stock pages are thin wrappers: a function collects store data and hooks into an inputs
 * object, the constructor feeds it to a section widget, and refresh() collects it again for the
 * same section. The inputs are gathered at one moment, so refresh() must follow a change of the
 * dashboard's state. Apart from the home page's print actions, the callbacks made here hold the
 * dashboard by plain reference, so it has to outlive their use.
 */
#include "screens/billing_dashboard/controller/dashboard_pages.h"


#include "components/overlay_message.h"
#include "screens/billing_dashboard/catalogue/products_section.h"
#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "screens/billing_dashboard/shared/business_preset_card.h"
#include "screens/billing_dashboard/controller/dashboard_logs_page.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/logic/business_presets.h"
#include "screens/billing_dashboard/shared/logic/slot_operations_logic.h"
#include "screens/billing_dashboard/shared/view_kit.h"
#include "screens/billing_dashboard/home/billing_home_page.h"
#include "screens/billing_dashboard/parties/parties_page.h"
#include "screens/billing_dashboard/controller/dashboard_reports_page.h"
#include "screens/billing_dashboard/stock/stock_section.h"
#include "components/report_printing.h"
#include "services/printer_service/printer_service.h"
#include "screens/billing_dashboard/tokens/tokens_section.h"
#include "screens/token/token_printer.h"
#include "services/shell/appearance_service.h"
#include "models/billing_formatters.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>

#include <algorithm>
#include <array>
#include <type_traits>

using namespace billing_dashboard_screen;

namespace {

// The position in this table is the page index, because dashboardPage() looks entries up by
// subscript. Keep each entry's first number equal to its position: buildEmptyPage() forms an
// object name from it. The array length is tied to kPageCount, so a new page needs both changed.
// Home, Bills and Tokens carry no permission key.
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

// The size is passed along because a string_view need not end in a null character.
QString text(std::string_view value)
{
    return QString::fromUtf8(value.data(), qsizetype(value.size()));
}

// A page of a part of billing mode that this build does not hold: its title
// on the kit's empty state, on the canvas.
QWidget* buildEmptyPage(const DashboardPageInfo& page, QWidget* parent)
{
    // buildDashboardPage() comes here only for an index outside 0 to 7. Since dashboardPage()
    // answers such an index with the reports entry, index 9 gives a page titled "Reports &
    // Expenses" and named dashboardPage7.
    auto* body = new QWidget(parent);
    body->setObjectName(QStringLiteral("dashboardPage%1").arg(page.index));
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(16, 16, 16, 16);
    auto* empty = new InlineEmptyState(page.icon, text(page.desktopLabel),
                                       QStringLiteral("This page is not available in this build yet."), body);
    layout->addWidget(empty);
    // The stretch takes the spare height, which keeps the empty state at the top.
    layout->addStretch(1);
    return body;
}

// The billing home's print and transfer actions: the dashboard's own. The page
// may outlive a rebuild of the dashboard's pages, never the dashboard; the
// guard keeps a late tap harmless all the same.
billing_home::BillingHomePrintActions homePrintActions(BillingDashboardScreen& dashboard)
{
    QPointer<BillingDashboardScreen> screen(&dashboard);
    // Wraps an action on the dashboard into a callback without arguments that does nothing once
    // the dashboard is gone. Each wrapper holds its own copy of the guard and of the action.
    const auto action = [screen](auto run) {
        return [screen, run] {
            if (screen)
                run(*screen);
        };
    };
    // The values fill the struct by position, so their order must match its fields: estimate,
    // billing token, KOT, GTC draft, then the GTC save with false and with true. The futures of
    // the print calls are dropped here, since the print methods tell the user the outcome
    // themselves.
    return {action([](BillingDashboardScreen& s) { s.printSelectedEstimate(); }),
            action([](BillingDashboardScreen& s) { s.printSelectedBillingToken(); }),
            action([](BillingDashboardScreen& s) { s.printSelectedKot(); }),
            action([](BillingDashboardScreen& s) { s.printSelectedGtcDraft(); }),
            action([](BillingDashboardScreen& s) { s.saveSelectedGtc(false); }),
            action([](BillingDashboardScreen& s) { s.saveSelectedGtc(true); })};
}

} // namespace

const DashboardPageInfo& dashboardPage(int index)
{
    // Index 7 has no check of its own: it takes the same way out as an invalid index. So 7, 8 and
    // -1 all give the reports entry, and the subscript below only sees 0 to 6. The negative check
    // must come before the cast, which would turn -1 into a huge number.
    if (index < 0 || index > 6)
        return kPages[7];
    return kPages[std::size_t(index)];
}

// Picks the page by index and returns a new widget under the given parent. Pages 0, 1, 3, 4, 5 and
// 7 get the dashboard itself, while parties and tokens get a Calls object with just the functions
// they need. No permission is checked here, so a caller has to apply the page's permissionKey
// itself.
QWidget* buildDashboardPage(BillingDashboardScreen& dashboard, int index, QWidget* parent)
{
    if (index == 0)
        return new BillingHomePage(dashboard, homePrintActions(dashboard), parent);
    if (index == 1)
        return buildDashboardBillsPage(dashboard, parent);
    if (index == 2) {
        billing_parties::PartiesPage::Calls calls;
        // The store and the index go in by address, unlike the inputs objects of the products and
        // stock pages, so what they point to must stay in place while the page uses it.
        calls.store = &dashboard.store();
        calls.index = &dashboard.index();
        calls.guideMode = dashboard.guideMode();
        calls.showGuide = [&dashboard](const GuideInfo& info) { dashboard.showGuide(info); };
        // Unlike showGuide, this one passes a result back to the page.
        calls.showGuideIfEnabled = [&dashboard](const GuideInfo& info) { return dashboard.showGuideIfEnabled(info); };
        calls.requireStaffPermission = [&dashboard](std::string_view permission, const QString& actionText) {
            return dashboard.requireStaffPermission(permission, actionText);
        };
        calls.openPartyList = [&dashboard](std::string_view partyType) { dashboard.openPartyList(partyType); };
        calls.openAddPartyDialog = [&dashboard](std::string_view partyType) { dashboard.openAddPartyDialog(partyType); };
        return new billing_parties::PartiesPage(std::move(calls), parent);
    }
    if (index == 3)
        return new DashboardProductsPage(dashboard, parent);
    if (index == 4)
        return new DashboardStockPage(dashboard, parent);
    if (index == 5)
        return new DashboardLogsPage(dashboard, parent);
    if (index == 6) {
        TokensSection::Calls calls;
        calls.printer = TokenPrinter::shared();
        calls.guideMode = dashboard.guideMode();
        calls.showGuide = [&dashboard](const GuideInfo& info) { dashboard.showGuide(info); };
        // The tokens page asks for admin access, whereas parties, products and stock ask for a
        // named staff permission.
        calls.requireAccess = [&dashboard](const QString& actionText) { return dashboard.requireAdminAccess(actionText); };
        return new TokensSection(std::move(calls), parent);
    }
    if (index == 7)
        return billing_reports::buildDashboardReportsPage(dashboard, parent);
    return buildEmptyPage(dashboardPage(index), parent);
}

// --- Products ----------------------------------------------------------------

namespace {

ProductsSectionInputs productsSectionInputs(BillingDashboardScreen& dashboard)
{
    ProductsSectionInputs inputs;
    // Copies the store's list element by element, so the section's list can change without
    // touching the store's. Changes reach the store through the three hooks below.
    inputs.products.assign(dashboard.store().products->begin(), dashboard.store().products->end());
    inputs.businessPreset = dashboard.businessPreset();
    inputs.guideMode = dashboard.guideMode();
    inputs.showGuide = [&dashboard](const GuideInfo& info) { dashboard.showGuide(info); };
    inputs.saveBusinessPreset = [&dashboard](const std::string& key) { dashboard.saveBusinessPreset(key); };
    inputs.requireStaffPermission = [&dashboard](std::string_view key, const QString& actionText) {
        // Products and stock both pass false as the third argument, while the parties page leaves
        // it at its default. Keep that difference when merging these hooks.
        return dashboard.requireStaffPermission(key, actionText, false);
    };
    inputs.upsertProduct = [&dashboard](const BillingProduct& product) { return dashboard.upsertProduct(product); };
    inputs.deleteProduct = [&dashboard](const std::string& id) { return dashboard.deleteProduct(id); };
    inputs.replaceProducts = [&dashboard](ProductsSectionInputs::Products products) {
        // The list was received by value and is moved on, which spares a second copy of the whole
        // catalogue.
        return dashboard.replaceBillingProducts(std::move(products));
    };
    return inputs;
}

} // namespace

DashboardProductsPage::DashboardProductsPage(BillingDashboardScreen& dashboard, QWidget* parent)
    : QWidget(parent), dashboard_(dashboard)
{
    setObjectName("dashboardPage3");
    // The section is a child of this page, so Qt deletes it with the page and section_ needs no
    // cleanup.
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
    // The section widget itself is kept and only its inputs are replaced, so pointers from
    // section() stay valid across a refresh.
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
    // The section gets suppliers only. Parties of other types are left out, and the store's order
    // is kept.
    for (const BillingRecordPtr<BillingParty>& party : *store.parties) {
        if (party->type == BillingPartyType::supplier)
            inputs.suppliers.push_back(party);
    }
    inputs.guideMode = dashboard.guideMode();
    inputs.showGuide = [&dashboard](const GuideInfo& info) { dashboard.showGuide(info); };
    inputs.requireStaffPermission = [&dashboard](std::string_view key, const QString& actionText) {
        return dashboard.requireStaffPermission(key, actionText, false);
    };
    // The print hooks keep this copy of the profile. Printer settings changed later reach stock
    // and ledger prints only after the next refresh().
    const BillingPrintProfile profile = dashboard.printerSettings().printProfile();
    inputs.printStockReport = [&dashboard, profile](const std::string& rangeLabel,
                                                    const std::vector<BillingStockPrintRow>& rows,
                                                    const std::string& title) {
        return printBillingStockReport(PrinterService::instance(), &dashboard, profile, rangeLabel, rows, title);
    };
    inputs.printLedger = [&dashboard, profile](const billing_stock::ProductLedgerPrint& ledger, const std::string& title,
                                               const std::string& debitLabel, const std::string& creditLabel) {
        // Joins two sources: name, closing text, period and rows come from the ledger, while the
        // title and the column labels are the arguments of this call.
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
    section_->setInputs(stockSectionInputs(dashboard_));
}
