/*
 * Runs the stock page: a fixed header with panel and location cards, health figures, dates and
 * search, and below it a body for either the stock report or the purchases. User actions change
 * panel_ or filter_ and then call rebuild, which derives the rows, purchases and totals from
 * inputs_ and writes them to the header and a new body. The rows kept from that pass also serve
 * the two print actions, so print follows what is listed. In guide mode an action shows its help
 * text instead of running. Permission checks, printing and purchase entry are callbacks supplied
 * in inputs_.
 */
#include "screens/billing_dashboard/stock/stock_section.h"

#include "components/field_button.h"
#include "components/snack_bar.h"
#include "screens/billing_dashboard/shared/product_category_filter_button.h"
#include "screens/billing_dashboard/shared/business_date_widgets.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/date_range_filter_card.h"
#include "screens/billing_dashboard/shared/view_kit.h"
#include "screens/billing_dashboard/shared/logic/product_category_search.h"
#include "screens/billing_dashboard/stock/purchase_action_card.h"
#include "screens/billing_dashboard/stock/purchase_history_report.h"
#include "screens/billing_dashboard/stock/stock_choice_card.h"
#include "screens/billing_dashboard/stock/stock_health_strip.h"
#include "screens/billing_dashboard/stock/stock_report_list.h"
#include "services/shell/appearance_service.h"
#include "models/billing_formatters.h"
#include "utils/fuzzy_search.h"
#include "models/stock_quantity.h"
#include "utils/text_utils.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QMetaObject>
#include <QScrollArea>

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>
#include <utility>

namespace billing_dashboard_screen {

namespace {

using billing_stock::StockReportRow;

// Fixed colours that carry a meaning on the cards and tiles, the same in every theme; the rest of
// the page reads dashboardColors.
const QColor kStockGreen(0x16, 0xA3, 0x4A);
const QColor kPurchaseOrange(0xEA, 0x58, 0x0C);
const QColor kAlertOrange(0xF9, 0x73, 0x16);
const QColor kStockDangerRed(0xDC, 0x26, 0x26);

QString stockQty(double quantity)
{
    return qs(stock_quantity::formatStockQty(quantity));
}

// Rounds to whole rupees for the narrow tiles and chips: 1234.56 becomes "Rs 1235".
QString rupeesWhole(double amount)
{
    return QStringLiteral("Rs ") + QString::number(amount, 'f', 0);
}

// The guide texts are shown by showGuide when the matching control is used in guide mode.
const GuideInfo kStockGuide{
    QStringLiteral("Stock Guide"),
    QStringLiteral("This screen manages counter stock, godown stock, purchases, alerts and printable stock reports."),
    {QStringLiteral("Counter stock decreases when bill items are added."),
     QStringLiteral("Godown stock moves to counter through GTC."),
     QStringLiteral("Purchase adds stock and can create supplier payable balance.")}};
const GuideInfo kPanelGuide{
    QStringLiteral("Stock / Purchase Switch"),
    QStringLiteral("Switches between stock report and purchase entry/history view."),
    {QStringLiteral("Stock shows counter/godown quantities and printable stock report."),
     QStringLiteral("Purchase is used to add stock from suppliers and review purchase history.")}};
const GuideInfo kLocationGuide{
    QStringLiteral("Counter / Godown Stock"),
    QStringLiteral("Switches which stock location is being reviewed."),
    {QStringLiteral("Counter stock is what is available for sales."), QStringLiteral("Godown stock is storage stock."),
     QStringLiteral("Use GTC from Billing Home to transfer godown stock to counter stock.")}};
const GuideInfo kDateGuide{
    QStringLiteral("Stock Date Filter"),
    QStringLiteral("Filters stock report and purchase history for a selected date range."),
    {QStringLiteral("Stock report calculates opening, received, sale and closing for the range."),
     QStringLiteral("Purchase history shows purchases inside the same selected date range."),
     QStringLiteral("Without filter it uses the active billing date.")}};
const GuideInfo kStockCategoryGuide{
    QStringLiteral("Stock Category Filter"),
    QStringLiteral("Filters stock report rows by product category."),
    {QStringLiteral("Use it when many products are available and you need only one category."),
     QStringLiteral("Printed stock report follows this category filter.")}};
const GuideInfo kHideZeroGuide{
    QStringLiteral("Hide Zero Stock"),
    QStringLiteral("Hides products with zero closing stock from the visible report."),
    {QStringLiteral("Useful when you want to focus only on available or negative stock."),
     QStringLiteral("This is only a view filter; it does not delete products.")}};
const GuideInfo kPurchaseGuide{
    QStringLiteral("Add Purchase"),
    QStringLiteral("Creates a supplier purchase bill and adds purchased quantity to selected stock location."),
    {QStringLiteral("Admin access is required because purchase affects stock and supplier accounts."),
     QStringLiteral("Choose supplier, purchased items, quantity, rates, payment mode and stock location."),
     QStringLiteral("Credit purchases appear in supplier payable ledger.")}};
const GuideInfo kPrintReportGuide{
    QStringLiteral("Print Stock Report"),
    QStringLiteral("Prints the visible stock report with opening, received, sale and closing quantities."),
    {QStringLiteral("The print follows selected date range, stock location, category and search filters."),
     QStringLiteral("Use it for daily counter/godown stock checking.")}};

// Built on each call, unlike the constants above, because the text names the product of the
// pressed row.
GuideInfo ledgerGuide(const std::string& productName)
{
    return {QStringLiteral("Product Stock Ledger"),
            QStringLiteral("Prints movement flow for %1 in the selected stock location.").arg(qs(productName)),
            {QStringLiteral("Ledger includes purchases, supplier returns, sales, customer returns, exchange sales and "
                            "GTC transfer movement."),
             QStringLiteral("Use it to audit why an item stock increased or decreased.")}};
}

} // namespace

// Gives code outside this file the page's own guide, which is otherwise hidden in the unnamed
// namespace.
GuideInfo stockPageGuide()
{
    return kStockGuide;
}

// Builds the parts that last as long as the page, then fills them. The header is made once and
// only updated later, while the body under it is replaced on each rebuild.
StockSection::StockSection(StockSectionInputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName("stockSection");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("stockScroll");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    content->setObjectName("stockContent");
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(16, 12, 16, 16);
    layout->setSpacing(12);
    buildHeader(layout);
    // The body has a layout of its own, so a new one lands in the same place, between the header
    // and the stretch that takes up spare height.
    bodyHolder_ = new QVBoxLayout;
    bodyHolder_->setSpacing(12);
    layout->addLayout(bodyHolder_);
    layout->addStretch(1);

    // A theme change needs both calls: applyColors restyles the lasting parts, and rebuild makes a
    // new body, since parts of it read their colours while they are built.
    connect(&AppearanceService::instance(), &AppearanceService::changed, this, [this] {
        applyColors();
        rebuild();
    });
    // Both calls use widgets made in buildHeader, and rebuild also needs bodyHolder_, so they come
    // after all of the building.
    applyColors();
    rebuild();
}

void StockSection::buildHeader(QVBoxLayout* layout)
{
    auto* heading = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Stock Section"), this);
    title->setObjectName("stockSectionTitle");
    QFont bold = title->font();
    bold.setWeight(QFont::Bold);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    title->setFont(bold);
    panelBadge_ = new QLabel(this);
    panelBadge_->setObjectName("stockPanelBadge");
    heading->addWidget(title);
    heading->addWidget(panelBadge_);
    heading->addStretch(1);
    layout->addLayout(heading);

    // Two cards side by side, green and orange, each asking for its switch.
    const auto addPair = [this, layout](bool filled, const QString& badge, const char* leftName,
                                        const char* rightName, std::function<void()> onLeft,
                                        std::function<void()> onRight) {
        auto* row = new QHBoxLayout;
        auto* left = new StockChoiceCard(kStockGreen, filled, badge, this);
        left->setObjectName(leftName);
        auto* right = new StockChoiceCard(kPurchaseOrange, filled, badge, this);
        right->setObjectName(rightName);
        row->addWidget(left);
        row->addWidget(right);
        layout->addLayout(row);
        // The cards do not change their own selected state; the callback changes the page's state,
        // and rebuild then marks the right card.
        connect(left, &QPushButton::clicked, this, std::move(onLeft));
        connect(right, &QPushButton::clicked, this, std::move(onRight));
        return std::pair{left, right};
    };
    // The panel cards are filled and carry the word "OPEN"; the location cards below pass an empty
    // badge and are only tinted.
    std::tie(stockChoice_, purchaseChoice_) =
        addPair(true, QStringLiteral("OPEN"), "stockPanelChoice", "purchasePanelChoice",
                [this] { selectPanel("stock"); }, [this] { selectPanel("purchase"); });
    std::tie(counterCard_, godownCard_) =
        addPair(false, QString(), "counterLocationCard", "godownLocationCard",
                [this] { selectLocation("counter"); }, [this] { selectLocation("godown"); });

    health_ = new StockHealthStrip(this);
    layout->addWidget(health_);

    dateCard_ = new DateRangeFilterCard(this);
    layout->addWidget(dateCard_);
    connect(dateCard_, &DateRangeFilterCard::pickFromRequested, this, &StockSection::pickFromDate);
    connect(dateCard_, &DateRangeFilterCard::pickToRequested, this, &StockSection::pickToDate);
    connect(dateCard_, &DateRangeFilterCard::clearRequested, this, &StockSection::clearFilter);

    // The field belongs to the header, not to the body, so it keeps its focus and cursor while
    // each keystroke rebuilds the page.
    searchField_ = new QLineEdit(this);
    searchField_->setObjectName("stockSearchField");
    searchField_->setMinimumHeight(38);
    // Starts without an icon; applyColors draws it in the theme's muted colour.
    clearSearch_ = searchField_->addAction(QIcon(), QLineEdit::TrailingPosition);
    clearSearch_->setObjectName("clearStockSearchAction");
    clearSearch_->setToolTip(QStringLiteral("Clear search"));
    letTabReachFieldButton(searchField_, clearSearch_);
    layout->addWidget(searchField_);
    // Clearing goes through the field, so textChanged updates the filter and the page just as
    // typing does.
    connect(clearSearch_, &QAction::triggered, searchField_, &QLineEdit::clear);
    // The search needs no guide: it only narrows what is shown.
    connect(searchField_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The text is stored as typed; searchQuery trims it where the page asks whether there is a
        // search.
        filter_.searchText = text.toStdString();
        rebuild();
    });
}

// New records arrive here. The open panel, location, dates and search stay as they are; rebuild
// drops the category if the new products no longer offer it.
void StockSection::setInputs(StockSectionInputs inputs)
{
    inputs_ = std::move(inputs);
    rebuild();
}

// Returns true when the action must stop because guide mode is on. Each action calls this before
// it changes anything, so exploring the page in guide mode alters no filter and prints nothing.
bool StockSection::showGuide(const GuideInfo& info)
{
    if (!inputs_.guideMode)
        return false;
    if (inputs_.showGuide)
        inputs_.showGuide(info);
    // Still true when no showGuide callback was given: the action stays blocked even if there is
    // nowhere to show the text.
    return true;
}

std::string StockSection::searchQuery() const
{
    return text_utils::trim(filter_.searchText);
}

// Tells the date card whether a filter is in force. A date counts on both panels.
bool StockSection::filterActive() const
{
    const bool search = !searchQuery().empty();
    if (filter_.fromDate || filter_.toDate)
        return true;
    // Category and the zero-stock switch act on the stock report alone, so on the purchase panel
    // only the search is left to count.
    if (panel_ == "purchase")
        return search;
    return filter_.category != billing_stock::kAllCategories || search || filter_.hideZeroStock;
}

void StockSection::selectPanel(const std::string& panel)
{
    if (showGuide(kPanelGuide))
        return;
    panel_ = panel;
    rebuild();
}

void StockSection::selectLocation(const std::string& location)
{
    if (showGuide(kLocationGuide))
        return;
    // The location is part of the filter, so the report rows, the purchase list and the printed
    // ledger all follow it.
    filter_.location = location;
    rebuild();
}

void StockSection::selectCategory(const QString& category)
{
    if (showGuide(kStockCategoryGuide))
        return;
    filter_.category = category.toStdString();
    rebuild();
}

void StockSection::setHideZeroStock(bool on)
{
    // The switch has already flipped on screen by now. Rebuilding makes a new one from filter_,
    // which puts it back to the setting that still applies.
    if (showGuide(kHideZeroGuide)) {
        rebuild();
        return;
    }
    filter_.hideZeroStock = on;
    rebuild();
}

void StockSection::setSearchText(const QString& text)
{
    // Goes through the field rather than the filter, so the two cannot differ. Setting the text it
    // already has emits no change and rebuilds nothing.
    searchField_->setText(text);
}

void StockSection::pickFromDate()
{
    if (showGuide(kDateGuide))
        return;
    // The picker opens on the current start date, or on the active billing date when none is set.
    const BillingDateTime initial = filter_.fromDate.value_or(inputs_.records.activeDate);
    const auto picked = inputs_.pickDate
                            ? inputs_.pickDate(this, QStringLiteral("Select stock report from date"), initial)
                            : showBillingDateFilterPicker(this, QStringLiteral("Select stock report from date"), initial);
    // No date means the picker was cancelled, and the filter stays as it was.
    if (!picked)
        return;
    filter_.fromDate = *picked;
    // Keeps the range in order by moving the other end. With an end of the 5th, picking a start on
    // the 10th makes the range the 10th to the 10th.
    if (filter_.toDate && *filter_.toDate < *picked)
        filter_.toDate = *picked;
    rebuild();
}

void StockSection::pickToDate()
{
    if (showGuide(kDateGuide))
        return;
    // Falls back from the end date to the start date and then to the active date, so the picker
    // opens close to the range being set.
    const BillingDateTime initial = filter_.toDate.value_or(filter_.fromDate.value_or(inputs_.records.activeDate));
    const auto picked = inputs_.pickDate
                            ? inputs_.pickDate(this, QStringLiteral("Select stock report to date"), initial)
                            : showBillingDateFilterPicker(this, QStringLiteral("Select stock report to date"), initial);
    if (!picked)
        return;
    filter_.toDate = *picked;
    // The same rule from the other side: with a start on the 10th, picking an end on the 5th pulls
    // the start back to the 5th.
    if (filter_.fromDate && *filter_.fromDate > *picked)
        filter_.fromDate = *picked;
    rebuild();
}

// Resets dates, category, zero-stock switch and search in one go; the open panel and the location
// are kept.
void StockSection::clearFilter()
{
    if (showGuide(kDateGuide))
        return;
    filter_.fromDate.reset();
    filter_.toDate.reset();
    filter_.category = std::string(billing_stock::kAllCategories);
    filter_.hideZeroStock = true;
    // Emptying the field rebuilds the page; rebuild anyway when it was empty.
    const bool hadText = !searchField_->text().isEmpty();
    // The other fields are reset before this line because clear emits textChanged at once, and the
    // rebuild it causes must already see them.
    searchField_->clear();
    if (!hadText)
        rebuild();
}

void StockSection::openPurchaseDialog()
{
    if (showGuide(kPurchaseGuide))
        return;
    // A purchase entry callback takes over the whole request; the checks below run only when there
    // is none.
    if (inputs_.openPurchaseEntry) {
        inputs_.openPurchaseEntry();
        return;
    }
    // The section may be destroyed while the permission callback runs. self is then null, and
    // testing it keeps the lines below from using members of a deleted object. A missing callback
    // counts as a refusal.
    QPointer<StockSection> self(this);
    if (!inputs_.requireStaffPermission
        || !inputs_.requireStaffPermission("addPurchase", QStringLiteral("create a purchase bill")) || !self)
        return;
    const auto& products = *inputs_.records.products;
    // A purchase needs at least one product whose stock is tracked, so a catalogue holding only
    // other products stops here with a hint.
    if (std::none_of(products.begin(), products.end(),
                     [](const auto& product) { return stock_quantity::isStockManagedProduct(*product); })) {
        showSnackBar(this, QStringLiteral("Add pack/stock products before adding purchase."));
        return;
    }
    if (inputs_.suppliers.empty()) {
        showSnackBar(this, QStringLiteral("Add a supplier in Parties first."));
        return;
    }
    showSnackBar(this, QStringLiteral("Purchase entry is not available in this build yet."));
}

void StockSection::printStockReport()
{
    if (showGuide(kPrintReportGuide))
        return;
    // Checked before permission, so nobody is asked to approve a print that has nothing in it.
    if (rows_.empty()) {
        showSnackBar(this, QStringLiteral("No stock rows to print."));
        return;
    }
    QPointer<StockSection> self(this);
    if (!inputs_.requireStaffPermission
        || !inputs_.requireStaffPermission("printStockReport", QStringLiteral("print stock report")) || !self)
        return;
    // Labels and rows are taken after the permission step, so they match each other and the page
    // as it stands when the job starts.
    const std::string label = billing_stock::stockLocationLabel(filter_.location);
    const std::string rangeLabel = billing_stock::stockRangeLabel(filter_, inputs_.records.activeDate);
    QFuture<bool> job = inputs_.printStockReport
                            ? inputs_.printStockReport(rangeLabel, billing_stock::stockPrintRows(rows_), label + " Report")
                            : QFuture<bool>();
    // Copied into the callbacks because the job can finish after this method has returned and
    // after the user has switched location; the message must name the report that was sent.
    const QString done = qs(label);
    // With this as the context the callbacks run in the section's thread and are dropped if the
    // section is gone. A false result and a job that ends in an exception give the same failure
    // message.
    job.then(this, [this, done](bool sent) {
        showSnackBar(this, sent ? done + QStringLiteral(" report sent to printer.")
                                : done + QStringLiteral(" report print failed."));
    }).onFailed(this, [this, done] { showSnackBar(this, done + QStringLiteral(" report print failed.")); });
}

// The index comes from the report list, which was filled with the same rows_, so it can be used
// here directly. An index outside the rows is ignored.
void StockSection::printProductLedger(int rowIndex)
{
    if (rowIndex < 0 || rowIndex >= int(rows_.size()))
        return;
    // A copy, not a reference: if the page rebuilds while permission is being asked, rows_ is
    // replaced and a reference would dangle.
    const StockReportRow row = rows_[std::size_t(rowIndex)];
    if (showGuide(ledgerGuide(row.product->name)))
        return;
    QPointer<StockSection> self(this);
    if (!inputs_.requireStaffPermission
        || !inputs_.requireStaffPermission("printStockReport", QStringLiteral("print product stock ledger")) || !self)
        return;
    // The ledger is worked out from the full records with the current filter, using the row for
    // its product and figures.
    const billing_stock::ProductLedgerPrint ledger = billing_stock::productLedgerPrint(inputs_.records, filter_, row);
    QFuture<bool> job = inputs_.printLedger ? inputs_.printLedger(ledger, "Product Stock Ledger", "Out", "In")
                                            : QFuture<bool>();
    const QString name = qs(row.product->name);
    job.then(this, [this, name](bool sent) {
        showSnackBar(this, sent ? name + QStringLiteral(" ledger sent to printer.")
                                : name + QStringLiteral(" ledger print failed."));
    }).onFailed(this, [this, name] { showSnackBar(this, name + QStringLiteral(" ledger print failed.")); });
}

// Brings the whole page in line with inputs_, panel_ and filter_. It recomputes everything and
// holds no partial updates, so a caller only has to change the state first and then call it. It
// runs on each keystroke of the search.
void StockSection::rebuild()
{
    using namespace billing_stock;
    const StockReportRecords& records = inputs_.records;
    // Any value other than "purchase" opens the stock panel, matching the test in filterActive.
    const bool stockPanel = panel_ != "purchase";
    // The filter is not passed in, so the two location cards and the "Total Qty" tile do not move
    // with search, category or dates.
    const StockLocationTotals totals = stockLocationTotals(records);

    // The category choices come from stock-managed products alone, so the filter does not offer a
    // category just because some other product has it.
    std::vector<BillingRecordPtr<BillingProduct>> stockProducts;
    for (const BillingRecordPtr<BillingProduct>& product : *records.products) {
        if (stock_quantity::isStockManagedProduct(*product))
            stockProducts.push_back(product);
    }
    categoryOptions_ = productCategoryOptions(stockProducts);
    // A category can vanish when the records change. It falls back to all categories before the
    // rows are computed; otherwise the report would be filtered by a choice the button no longer
    // lists.
    if (std::find(categoryOptions_.begin(), categoryOptions_.end(), filter_.category) == categoryOptions_.end())
        filter_.category = std::string(kAllCategories);

    // Kept as a member because printStockReport and printProductLedger work on exactly the rows
    // shown.
    rows_ = stockReportRows(records, filter_);
    const std::string label = stockLocationLabel(filter_.location);
    const StockReportSums sums = stockReportSums(rows_);
    const std::string rangeLabel = stockRangeLabel(filter_, records.activeDate);

    // Rows and purchases are both computed whichever panel is open, since each panel card shows
    // its own count.
    const StockPurchaseList purchaseList = stockPurchaseList(records, filter_);
    purchases_ = purchaseList.purchases;
    const double purchaseQty = purchaseList.quantity;
    const double purchaseTotal = purchaseList.total;
    const double purchaseDue = purchaseList.due;

    panelBadge_->setText(stockPanel ? QStringLiteral("Stock open") : QStringLiteral("Purchase open"));
    stockChoice_->setContent(QStringLiteral("Stock"),
                             {QStringLiteral("%1 items").arg(rows_.size()), QStringLiteral("Report and alerts")},
                             stockPanel);
    purchaseChoice_->setContent(QStringLiteral("Purchase"),
                                {QStringLiteral("%1 entries").arg(purchases_.size()), QStringLiteral("Add and history")},
                                !stockPanel);
    // There are two locations here: whatever is not the counter is treated as the godown.
    const bool counter = filter_.location == kCounterLocation;
    counterCard_->setContent(QStringLiteral("Counter Stock"), {QStringLiteral("Sale stock"), stockQty(totals.counter)},
                             counter);
    godownCard_->setContent(QStringLiteral("Godown Stock"), {QStringLiteral("Storage stock"), stockQty(totals.godown)},
                            !counter);

    const QString l = qs(label);
    if (stockPanel) {
        // An empty colour leaves a tile plain. The last two change with their count: two low rows
        // give a ringing bell in orange, none gives a quiet bell in green.
        health_->setState(
            l + QStringLiteral(" health"),
            {{QStringLiteral("Items"), QString::number(rows_.size()), DashboardIcon::Inventory, {}},
             {QStringLiteral("Total Qty"), stockQty(counter ? totals.counter : totals.godown), DashboardIcon::Warehouse, {}},
             {QStringLiteral("Alerts"), QString::number(sums.lowCount),
              sums.lowCount > 0 ? DashboardIcon::BellRinging : DashboardIcon::Bell,
              sums.lowCount > 0 ? kAlertOrange : kStockGreen},
             {QStringLiteral("Negative"), QString::number(sums.negativeCount),
              sums.negativeCount > 0 ? DashboardIcon::Warning : DashboardIcon::CheckCircle,
              sums.negativeCount > 0 ? kStockDangerRed : kStockGreen}});
    } else {
        // Only a due amount above zero turns red with a warning; zero or less shows the green
        // check.
        health_->setState(l + QStringLiteral(" purchase control"),
                          {{QStringLiteral("Purchases"), QString::number(purchases_.size()), DashboardIcon::Receipt, {}},
                           {QStringLiteral("Total"), rupeesWhole(purchaseTotal), DashboardIcon::PointOfSale, {}},
                           {QStringLiteral("Due"), rupeesWhole(purchaseDue),
                            purchaseDue > 0 ? DashboardIcon::Warning : DashboardIcon::CheckCircle,
                            purchaseDue > 0 ? kStockDangerRed : kStockGreen}});
    }

    QStringList chips;
    if (stockPanel) {
        // The transfer chip names the direction seen from the location: in at the counter, out at
        // the godown. Returns get a chip only when there are some.
        chips << QStringLiteral("Received ") + stockQty(sums.received)
              << (counter ? QStringLiteral("GTC In ") + stockQty(sums.gtcIn) : QStringLiteral("GTC Out ") + stockQty(sums.gtcOut));
        if (sums.returned > 0)
            chips << QStringLiteral("Return ") + stockQty(sums.returned);
        chips << QStringLiteral("Sale ") + stockQty(sums.sale);
    } else {
        chips << QStringLiteral("%1 purchases").arg(purchases_.size()) << QStringLiteral("Qty ") + stockQty(purchaseQty)
              << rupeesWhole(purchaseTotal);
    }
    // An end of the range that is not set shows its plain name, "From" or "To", in place of a
    // date.
    const auto dateLabel = [](const std::optional<BillingDateTime>& date, const QString& none) {
        return date ? qs(billing_formatters::formatDateOnly(*date)) : none;
    };
    dateCard_->setState(qs(rangeLabel), dateLabel(filter_.fromDate, QStringLiteral("From")),
                        dateLabel(filter_.toDate, QStringLiteral("To")), chips, filterActive());
    searchField_->setPlaceholderText(stockPanel ? QStringLiteral("Search stock item or category")
                                                : QStringLiteral("Search purchase by supplier or item"));
    // Uses the trimmed text, so a field holding only spaces shows no clear button.
    clearSearch_->setVisible(!searchQuery().empty());

    if (body_) {
        // A control of the old body may be the one whose signal led here, so
        // it goes later; out of the page at once, so nothing finds it.
        bodyHolder_->removeWidget(body_);
        body_->hide();
        body_->setParent(nullptr);
        body_->deleteLater();
    }
    // body_ must point to the new widget before the helpers run, because they use it as the parent
    // of what they create.
    body_ = new QWidget(this);
    body_->setObjectName("stockBody");
    auto* body = new QVBoxLayout(body_);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(12);
    if (stockPanel)
        rebuildStockBody(body);
    else
        rebuildPurchaseBody(body);
    // Added once it is filled, and the layout then moves it from this into the scrolled content.
    bodyHolder_->addWidget(body_);
}

// Fills the new body from rows_, categoryOptions_ and filter_, all of which rebuild has just
// brought up to date; it is not meant to be called by itself.
void StockSection::rebuildStockBody(QVBoxLayout* body)
{
    using namespace billing_stock;
    const std::string label = stockLocationLabel(filter_.location);
    const std::string banner = stockAlertBannerText(rows_, label);
    // An empty text means there is nothing to warn about, and the banner is left out entirely.
    if (!banner.empty()) {
        auto* alert = new QLabel(qs(banner), body_);
        alert->setObjectName("stockAlertBanner");
        alert->setWordWrap(true);
        // The banner keeps its dark amber colours in every theme.
        alert->setStyleSheet(QStringLiteral("QLabel#stockAlertBanner { background-color: #452F08; color: #FFE7B0;"
                                            " border: 1px solid #B45309; border-radius: 10px; padding: 10px 12px; }"));
        body->addWidget(alert);
    }

    auto* filters = new QHBoxLayout;
    auto* category = new ProductCategoryFilterButton(body_);
    category->setObjectName("stockCategoryFilter");
    QStringList options;
    for (const std::string& option : categoryOptions_)
        options << qs(option);
    // The state is set before the signal is connected, so filling the button cannot be taken for a
    // choice by the user.
    category->setState(options, qs(filter_.category));
    connect(category, &ProductCategoryFilterButton::categorySelected, this, &StockSection::selectCategory);
    auto* hideZero = new QCheckBox(QStringLiteral("Hide 0 stock"), body_);
    hideZero->setObjectName("hideZeroStockSwitch");
    // Checked before toggled is connected; the other way round, building the body would itself ask
    // for another rebuild.
    hideZero->setChecked(filter_.hideZeroStock);
    connect(hideZero, &QCheckBox::toggled, this, [this](bool on) {
        // Leave the switch's own signal before the page rebuilds around it.
        QMetaObject::invokeMethod(this, [this, on] { setHideZeroStock(on); }, Qt::QueuedConnection);
    });
    filters->addWidget(category);
    filters->addStretch(1);
    filters->addWidget(hideZero);
    body->addLayout(filters);

    auto* header = new QHBoxLayout;
    auto* heading = new QLabel(qs(label) + QStringLiteral(" Report"), body_);
    heading->setObjectName("stockReportHeading");
    QFont bold = heading->font();
    bold.setWeight(QFont::Bold);
    heading->setFont(bold);
    auto* print = new QPushButton(QStringLiteral("Print"), body_);
    print->setObjectName("printStockReportButton");
    print->setIcon(dashboardIconSet(DashboardIcon::Printer, dashboardColors().text, 18));
    // Mirrors the empty check in printStockReport, so the button is grey when there are no rows.
    print->setEnabled(!rows_.empty());
    const DashboardColors colors = dashboardColors();
    print->setStyleSheet(QStringLiteral("QPushButton#printStockReportButton { background: transparent; color: %1;"
                                        " border: 1px solid %2; border-radius: 8px; padding: 4px 12px; }"
                                        "QPushButton#printStockReportButton:disabled { color: %3; }")
                             .arg(cssColor(colors.text), cssColor(colors.sectionBorder), cssColor(colors.mutedText)));
    print->setAutoDefault(false);
    connect(print, &QPushButton::clicked, this, &StockSection::printStockReport);
    header->addWidget(heading, 1);
    header->addWidget(print);
    body->addLayout(header);

    // Two different empty cases: no products at all asks the user to add some, while products
    // without matching rows point to the filters. The first looks at the whole product list, not
    // just the stock-managed ones.
    if (inputs_.records.products->empty()) {
        auto* empty = new InlineEmptyState(DashboardIcon::Inventory, QStringLiteral("No stock items yet"),
                                           QStringLiteral("Add products first, then use Purchase to add stock."), body_);
        empty->setObjectName("stockEmptyState");
        body->addWidget(empty);
    } else if (rows_.empty()) {
        auto* empty = new InlineEmptyState(DashboardIcon::Inbox, QStringLiteral("No stock rows found"),
                                           QStringLiteral("Change category, date range, or zero-stock filter."), body_);
        empty->setObjectName("stockEmptyState");
        body->addWidget(empty);
    } else {
        auto* frame = new QFrame(body_);
        frame->setObjectName("stockReportFrame");
        const DashboardColors c = dashboardColors();
        frame->setStyleSheet(QStringLiteral("QFrame#stockReportFrame { background-color: %1; border: 1px solid %2;"
                                            " border-radius: 12px; }"
                                            "QLabel { color: %3; background: transparent; font-weight: bold; }")
                                 .arg(cssColor(c.surface), cssColor(c.sectionBorder), cssColor(c.mutedText)));
        auto* frameLayout = new QVBoxLayout(frame);
        frameLayout->setContentsMargins(0, 6, 0, 6);
        frameLayout->setSpacing(4);
        auto* heading = new QHBoxLayout;
        // The margins follow the painted rows: text starts at 14 on the left, and the closing
        // figures end 55 pixels from the right edge, beside the ledger icon. The 60 here puts
        // "Closing" above them.
        heading->setContentsMargins(14, 2, 60, 2);
        heading->addWidget(new QLabel(QStringLiteral("Item"), frame), 1);
        heading->addWidget(new QLabel(QStringLiteral("Closing"), frame));
        frameLayout->addLayout(heading);
        auto* list = new StockReportList(frame);
        // The list gets its own copy of the rows in the same order, so the index it reports fits
        // rows_ until the next rebuild, which replaces the list as well.
        list->setRows(rows_, filter_.location);
        connect(list, &StockReportList::ledgerRequested, this, &StockSection::printProductLedger);
        frameLayout->addWidget(list);
        body->addWidget(frame);
    }
}

void StockSection::rebuildPurchaseBody(QVBoxLayout* body)
{
    // Computed again from the same records and filter that rebuild used, so the card agrees with
    // the health tiles above it.
    const billing_stock::StockPurchaseList list = billing_stock::stockPurchaseList(inputs_.records, filter_);
    const QString label = qs(billing_stock::stockLocationLabel(filter_.location));
    // The card's button ends in openPurchaseDialog, so the guide and the checks there apply to it.
    body->addWidget(new PurchaseActionCard(label, list.purchases.size(), list.quantity, list.total, list.due,
                                           [this] { openPurchaseDialog(); }, body_));
    body->addWidget(new PurchaseHistoryReport(label, list.purchases, body_));
}

void StockSection::applyColors()
{
    const DashboardColors c = dashboardColors();
    // Set on the section, so it also reaches widgets made later: a new body's check box and report
    // heading pick up their colours without being styled again. All six colours go in with one arg
    // call, which fills each repeated %2 with the same text colour.
    setStyleSheet(QStringLiteral("QWidget#stockContent { background-color: %1; }"
                                 "QLabel#stockSectionTitle { color: %2; }"
                                 "QLabel#stockPanelBadge { color: %2; background-color: %3; border-radius: 9px;"
                                 " padding: 2px 8px; }"
                                 "QLineEdit#stockSearchField { background-color: %4; color: %2; border: 1px solid %5;"
                                 " border-radius: 10px; padding: 4px 10px; }"
                                 "QLineEdit#stockSearchField:focus { border-color: %6; }"
                                 "QCheckBox { color: %2; }"
                                 "QLabel#stockReportHeading { color: %2; }")
                      .arg(cssColor(c.canvas), cssColor(c.text), cssColor(c.surfaceAlt), cssColor(c.surface),
                           cssColor(c.sectionBorder), cssColor(c.accentStrong)));
    // An icon is a drawn pixmap that the style sheet cannot recolour, so it is drawn again for
    // each theme.
    clearSearch_->setIcon(QIcon(dashboardIconPixmap(DashboardIcon::Close, c.mutedText, 18)));
}

} // namespace billing_dashboard_screen
