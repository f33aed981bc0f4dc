/*
 * Shows token count, total and quantity per item for one chosen scope, either a single date key or
 * all cycles, and sends the same figures to a printer. The selected scope is the state that drives
 * the page: picking one in the combo box stores it and rebuilds the combo, labels and rows from
 * the entries. Figures are computed from the entries on request and not cached, so the printout is
 * worked out afresh when the user asks for it. The constructor must create the widgets before its
 * first rebuild, which writes to them.
 */
#include "screens/token/daily_summary_screen.h"

#include "components/layout_frames.h"
#include "components/snack_bar.h"
#include "screens/token/logic/token_cycle_figures.h"
#include "screens/token/token_page_kit.h"
#include "screens/token/token_printer.h"
#include "utils/text_utils.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

using namespace token_page_kit;
namespace tc = token_cycles;

namespace {

// Hands the figure's label back through the value reference, so the caller's member points at it
// and rebuild() can set its text later. The label starts empty, and the tile's widget tree owns
// it.
QWidget* statTile(const QString& caption, QLabel*& value, const QString& objectName, QWidget* parent)
{
    QFrame* tile = card(parent);
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(12, 10, 12, 10);
    auto* label = new QLabel(caption, tile);
    label->setProperty("muted", true);
    value = new QLabel(tile);
    value->setObjectName(objectName);
    QFont bold = value->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    value->setFont(bold);
    column->addWidget(label);
    column->addWidget(value);
    return tile;
}

} // namespace

// A null printer selects the shared one. The default scope is computed from the member entries_,
// since the parameter has been moved from by then; entries_ must therefore be declared before
// selectedScope_ in the class.
DailySummaryScreen::DailySummaryScreen(std::vector<std::shared_ptr<TokenEntry>> entries,
                                       std::shared_ptr<TokenPrinter> printer, std::set<std::string> closedDateKeys,
                                       QWidget* parent)
    : QWidget(parent), entries_(std::move(entries)), printer_(printer ? std::move(printer) : TokenPrinter::shared()),
      closedDateKeys_(std::move(closedDateKeys)), selectedScope_(tc::defaultScope(entries_))
{
    setObjectName("tokenPage");
    setProperty("screen", "dailySummary");
    followAppearance(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new AppBar(QStringLiteral("Daily Summary"), QStringLiteral("Back"), [this] { closePage(this); }, this);
    auto* select = new CompactAppBarIcon(QStringLiteral("Select Printer"), icon(DashboardIcon::Tune),
                                         [this] { selectPrinter(); }, bar);
    select->setObjectName("selectPrinterAction");
    auto* print = new CompactAppBarIcon(QStringLiteral("Print Summary"), icon(DashboardIcon::Printer),
                                        [this] { printSummary(); }, bar);
    print->setObjectName("printSummaryAction");
    bar->addAction(select);
    bar->addAction(print);
    column->addWidget(bar);

    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(12);
    QFrame* summary = card(body, QStringLiteral("summaryCard"));
    auto* summaryColumn = new QVBoxLayout(summary);
    summaryColumn->setContentsMargins(14, 12, 14, 12);
    auto* heading = new QLabel(QStringLiteral("Summary scope"), summary);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    summaryColumn->addWidget(heading);
    scopeCombo_ = new QComboBox(summary);
    scopeCombo_->setObjectName("scopeCombo");
    // QComboBox emits activated only for a choice by the user, not for changes made in code. With
    // currentIndexChanged, the clear() and setCurrentIndex() calls in rebuild() would call
    // selectScope() again in the middle of a rebuild. The item data carries the scope key; the
    // visible text is only its label.
    connect(scopeCombo_, &QComboBox::activated, this,
            [this](int index) { selectScope(scopeCombo_->itemData(index).toString().toStdString()); });
    summaryColumn->addWidget(scopeCombo_);
    auto* labelRow = new QHBoxLayout;
    scopeLabel_ = new QLabel(summary);
    scopeLabel_->setObjectName("scopeLabel");
    scopeLabel_->setFont(bold);
    // The false passed here is just a starting state: the rebuild() at the end of the constructor
    // either hides the pill or sets it for the chosen date.
    scopePill_ = cyclePill(false, summary);
    scopePill_->setObjectName("scopePill");
    labelRow->addWidget(scopeLabel_);
    labelRow->addWidget(scopePill_);
    labelRow->addStretch(1);
    summaryColumn->addLayout(labelRow);
    auto* tiles = new QHBoxLayout;
    tiles->addWidget(statTile(QStringLiteral("Tokens"), tokensValue_, QStringLiteral("tokensValue"), summary), 1);
    tiles->addWidget(statTile(QStringLiteral("Total"), totalValue_, QStringLiteral("totalValue"), summary), 1);
    summaryColumn->addLayout(tiles);
    bodyColumn->addWidget(summary);

    rows_ = new QWidget(body);
    rows_->setObjectName("itemRows");
    rowsLayout_ = new QVBoxLayout(rows_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(6);
    bodyColumn->addWidget(rows_);
    bodyColumn->addStretch(1);

    auto* scroll = new ResponsiveScrollFrame(body, 900, QMargins(16, 12, 16, 24), false, this);
    scroll->setFrameShape(QFrame::NoFrame);
    column->addWidget(scroll, 1);
    // Must come last, because it fills the combo box, labels and row layout created above.
    rebuild();
}

void DailySummaryScreen::selectScope(const std::string& scope)
{
    selectedScope_ = scope;
    rebuild();
}

// Works on the entries of the selected scope, as total() and itemQuantities() do, so the three
// agree on which entries they cover.
int DailySummaryScreen::tokenCount() const
{
    return tc::liveTokenCount(tc::entriesInScope(entries_, selectedScope_));
}

double DailySummaryScreen::total() const
{
    return tc::countedTotal(tc::entriesInScope(entries_, selectedScope_));
}

std::vector<std::pair<std::string, int>> DailySummaryScreen::itemQuantities() const
{
    return tc::itemQuantities(tc::entriesInScope(entries_, selectedScope_));
}

// Brings every scope-dependent widget in line with selectedScope_. It may first change that scope,
// so code that runs after it should read the member again.
void DailySummaryScreen::rebuild()
{
    const std::vector<std::string> available = tc::availableDateKeys(entries_);
    // A date key with no match among the entries gives way to the default scope. All cycles is
    // exempt, as it is not a date key and would not be found in the list.
    if (selectedScope_ != tc::kAllCycles
        && std::find(available.begin(), available.end(), selectedScope_) == available.end())
        selectedScope_ = tc::defaultScope(entries_);

    scopeCombo_->clear();
    scopeCombo_->addItem(QStringLiteral("All cycles"), QString::fromUtf8(tc::kAllCycles));
    for (const std::string& key : available)
        scopeCombo_->addItem(QString::fromStdString(tc::labelForScope(key)), QString::fromStdString(key));
    // findData() returns -1 when nothing matches; max turns that into 0, the "All cycles" row,
    // instead of leaving the combo box blank.
    scopeCombo_->setCurrentIndex(std::max(0, scopeCombo_->findData(QString::fromStdString(selectedScope_))));
    scopeLabel_->setText(QString::fromStdString(tc::labelForScope(selectedScope_)));
    const bool dateScope = selectedScope_ != tc::kAllCycles;
    // Open or closed is known per date key, so the pill has no meaning for all cycles and is
    // hidden there.
    scopePill_->setVisible(dateScope);
    if (dateScope)
        setCyclePill(scopePill_, closedDateKeys_.contains(selectedScope_));
    tokensValue_->setText(QString::number(tokenCount()));
    totalValue_->setText(moneyText(total()));

    // The old rows go first, or each change of scope would add its rows below the previous ones.
    clearRows(rowsLayout_);
    std::vector<std::pair<std::string, int>> quantities = itemQuantities();
    // Sorts a local copy by name, ignoring ASCII case: "apple" comes before "Banana", though a
    // plain comparison puts capital B (66) before small a (97). Names that differ only in case
    // keep the order itemQuantities() gave them. The printout does not pass through this sort.
    std::stable_sort(quantities.begin(), quantities.end(), [](const auto& a, const auto& b) {
        return text_utils::toLowerAscii(a.first) < text_utils::toLowerAscii(b.first);
    });
    if (quantities.empty()) {
        auto* empty = new QLabel(QStringLiteral("No tokens in the selected summary yet."), rows_);
        empty->setObjectName("noSummaryLabel");
        empty->setProperty("muted", true);
        empty->setAlignment(Qt::AlignCenter);
        rowsLayout_->addWidget(empty);
    }
    for (const auto& [name, quantity] : quantities) {
        QFrame* row = card(rows_, QStringLiteral("summaryRow"));
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(14, 10, 14, 10);
        auto* nameLabel = new QLabel(QString::fromStdString(name), row);
        nameLabel->setObjectName("summaryItemName");
        auto* quantityLabel = new QLabel(QStringLiteral("Qty: %1").arg(quantity), row);
        quantityLabel->setObjectName("summaryItemQuantity");
        rowLayout->addWidget(nameLabel, 1);
        rowLayout->addWidget(quantityLabel);
        rowsLayout_->addWidget(row);
    }
}

void DailySummaryScreen::printSummary()
{
    // The printer is checked before the figures, so with no printer and an empty scope the user
    // sees only the printer message.
    if (!printer_->selectedPrinter()) {
        showSnackBar(this, QStringLiteral("Printer not connected"));
        return;
    }
    const std::vector<std::pair<std::string, int>> quantities = itemQuantities();
    if (quantities.empty()) {
        showSnackBar(this, QStringLiteral("No tokens in this summary to print"));
        return;
    }
    printer_->printSummary(this, quantities, tc::labelForScope(selectedScope_), tokenCount(), total());
}

void DailySummaryScreen::selectPrinter()
{
    // The screen keeps no copy of the choice; printSummary() asks printer_ for it on each press.
    printer_->selectPrinter(this);
}
