/*
 * Builds the parties page and routes its clicks to the dashboard through the callbacks in calls_.
 * The constructor lays out the buttons and two cards, then refresh totals the store's parties with
 * the amounts from the index and writes them on the cards. A click first offers its guide text to
 * showGuideIfEnabled and goes on only when that answers false; the supplier list also asks for a
 * permission. The page keeps plain pointers to store and index, so both must outlive it and be up
 * to date before refresh runs.
 */
#include "screens/billing_dashboard/shared/tappable_frame.h"
#include "screens/billing_dashboard/parties/parties_page.h"

#include "components/line_icons.h"
#include "screens/billing_dashboard/shared/dashboard_icons.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/guide_mode.h"
#include "screens/billing_dashboard/shared/guide_sheet.h"
#include "screens/billing_dashboard/shared/view_kit.h"
#include "models/billing_formatters.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace billing_parties {

using namespace billing_dashboard_screen;

namespace {

QString qText(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

// A card whose whole surface opens its list.
class PartyCategoryCard : public TappableFrame
{
public:
    PartyCategoryCard(const char* name, const QString& title, const QString& description, DashboardIcon icon,
                      const QColor& panel, const QColor& accent, std::function<void()> onOpen, QWidget* parent)
        : TappableFrame(std::move(onOpen), parent)
    {
        // Set before the style sheet, which reads objectName() to build its selector; with the
        // name still empty the rules would not match this card.
        setObjectName(QString::fromLatin1(name));
        const DashboardColors c = dashboardColors();
        // The selector is tied to the card's name because a QLabel is itself a QFrame: a plain
        // QFrame rule would draw the card's border around each text too.
        setStyleSheet(QStringLiteral("QFrame#%1 { background-color: %2; border: 1px solid %3; border-radius: 14px; }"
                                     "QFrame#%1 QLabel { background: transparent; border: none; }")
                          .arg(objectName(), cssColor(c.surface), cssColor(accent)));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 14, 16, 14);
        row->setSpacing(14);
        auto* iconBox = new QLabel(this);
        iconBox->setFixedSize(48, 48);
        iconBox->setAlignment(Qt::AlignCenter);
        iconBox->setPixmap(dashboardIconPixmap(icon, accent, 26));
        // A widget's own style sheet takes precedence over its parent's, so the icon box keeps
        // this border in spite of the card's rule that removes borders from labels.
        iconBox->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid %2; border-radius: 10px;")
                                   .arg(cssColor(panel), cssColor(accent)));
        row->addWidget(iconBox, 0, Qt::AlignTop);
        // The nested layouts start without a parent and are taken over by addLayout; the labels in
        // them already belong to the card.
        auto* texts = new QVBoxLayout;
        auto* heading = new QHBoxLayout;
        auto* titleLabel = new QLabel(title, this);
        titleLabel->setStyleSheet(QStringLiteral("color: %1; font-size: 18px; font-weight: bold;").arg(cssColor(c.text)));
        heading->addWidget(titleLabel);
        // The badge and the amount line stay empty until setFigures fills them.
        badge_ = new QLabel(this);
        badge_->setObjectName(QString::fromLatin1(name) + QStringLiteral("Badge"));
        badge_->setStyleSheet(QStringLiteral("background-color: %1; color: white; border-radius: 9px;"
                                                 " padding: 2px 8px; font-size: 11px; font-weight: bold;")
                                      .arg(cssColor(accent)));
        heading->addWidget(badge_);
        heading->addStretch(1);
        texts->addLayout(heading);
        amount_ = new QLabel(this);
        amount_->setObjectName(QString::fromLatin1(name) + QStringLiteral("Amount"));
        amount_->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(cssColor(c.accent)));
        texts->addWidget(amount_);
        auto* about = new QLabel(description, this);
        about->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(c.mutedText)));
        texts->addWidget(about);
        row->addLayout(texts, 1);
        auto* chevron = new QLabel(this);
        chevron->setObjectName(QString::fromLatin1(name) + QStringLiteral("Chevron"));
        chevron->setPixmap(lineIconPixmap(LineIcon::ChevronRight, accent, 24));
        row->addWidget(chevron, 0, Qt::AlignVCenter);
    }

    // Takes finished texts, so wording and number format stay with refresh. It touches just these
    // two labels, which lets it run again after each save without rebuilding the card.
    void setFigures(const QString& badge, const QString& amountLine)
    {
        badge_->setText(badge);
        amount_->setText(amountLine);
    }

private:
    QLabel* badge_;
    QLabel* amount_;
};

PartiesPage::PartiesPage(Calls calls, QWidget* parent) : QWidget(parent), calls_(std::move(calls))
{
    setObjectName("dashboardPage2");
    const DashboardColors c = dashboardColors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    // The mode is read once, while the page is built. Turning it on or off later does not add or
    // remove the banner here; that takes a new page.
    if (calls_.guideMode) {
        column->addWidget(new GuideModeBanner(
            [this] {
                calls_.showGuide(
                    {QStringLiteral("Parties Guide"),
                     QStringLiteral("This screen manages borrowers, suppliers, ledgers, collections and supplier payments."),
                     {QStringLiteral("Borrowers are customers who owe money from credit bills."),
                      QStringLiteral("Suppliers are people/businesses you purchase stock from."),
                      QStringLiteral("Ledgers show credit, collections, purchases and payments in one flow.")}});
            },
            this));
    }
    auto* buttons = new QHBoxLayout;
    auto* addBorrower = new QPushButton(QStringLiteral("+  Borrower"), this);
    addBorrower->setObjectName("partiesAddBorrowerButton");
    addBorrower->setStyleSheet(filledButtonStyle());
    auto* addSupplier = new QPushButton(QStringLiteral("+  Supplier"), this);
    addSupplier->setObjectName("partiesAddSupplierButton");
    addSupplier->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %1;"
                                              " border-radius: 8px; padding: 8px 22px; font-weight: bold; }")
                                   .arg(cssColor(c.accentStrong)));
    // The words passed here must equal the BillingPartyType values, since openPartyDialog compares
    // against them and passes them on to the dashboard.
    connect(addBorrower, &QPushButton::clicked, this, [this] { openPartyDialog("borrower"); });
    connect(addSupplier, &QPushButton::clicked, this, [this] { openPartyDialog("supplier"); });
    buttons->addWidget(addBorrower, 1);
    buttons->addWidget(addSupplier, 1);
    column->addLayout(buttons);

    // The cards are children of the page, so the page pointer captured in their callbacks stays
    // valid for as long as they can be tapped.
    borrowersCard_ = new PartyCategoryCard(
        "partiesBorrowersCard", QStringLiteral("Borrowers"),
        QStringLiteral("Credit customers and pending unpaid bills."), DashboardIcon::People, c.borrowerPanel,
        c.borrowerAccent, [this] { openBorrowerList(); }, this);
    column->addWidget(borrowersCard_);
    suppliersCard_ = new PartyCategoryCard(
        "partiesSuppliersCard", QStringLiteral("Suppliers"),
        QStringLiteral("Supplier names and purchase history from them."), DashboardIcon::Inventory, c.supplierPanel,
        c.supplierAccent, [this] { openSupplierList(); }, this);
    column->addWidget(suppliersCard_);
    column->addStretch(1);
    // Comes last because refresh writes to both cards and would otherwise go through null
    // pointers.
    refresh();
}

void PartiesPage::refresh()
{
    // Fetched through the pointer on each call, not kept, so figures the dashboard has replaced
    // behind it are picked up. Neither index nor store is tested for null, so both must be set
    // before the page is built.
    const billing_dashboard::BillingDashboardIndex& index = *calls_.index;
    int borrowers = 0;
    int suppliers = 0;
    double outstanding = 0;
    double purchased = 0;
    double payable = 0;
    // A party without an entry in the map has no recorded amount and counts as 0; find is used
    // because the map is const and must not gain entries.
    const auto amountOf = [](const billing_dashboard::BillingAmountById& amounts, const std::string& id) {
        const auto found = amounts.find(id);
        return found == amounts.end() ? 0.0 : found->second;
    };
    // Sums from zero on each run, so repeated calls do not add up. Two borrowers owing 100 and 50
    // beside one supplier with 30 payable give 2 parties with 150 outstanding and 1 party with 30
    // payable. A party of neither type is left out of both cards.
    for (const BillingRecordPtr<BillingParty>& party : *calls_.store->parties) {
        if (party->type == BillingPartyType::supplier) {
            ++suppliers;
            purchased += amountOf(index.supplierPurchaseTotalByPartyId(), party->id);
            payable += amountOf(index.supplierPayableByPartyId(), party->id);
        } else if (party->type == BillingPartyType::borrower) {
            ++borrowers;
            outstanding += amountOf(index.borrowerOutstandingByPartyId(), party->id);
        }
    }
    using billing_formatters::formatTwoDecimals;
    borrowersCard_->setFigures(QStringLiteral("%1 parties").arg(borrowers),
                               QStringLiteral("Outstanding Rs ") + qText(formatTwoDecimals(outstanding)));
    // Payable comes first in the text although purchased is summed first, so the order of the two
    // arguments matters.
    suppliersCard_->setFigures(QStringLiteral("%1 parties").arg(suppliers),
                               QStringLiteral("Payable Rs %1 | Purchased Rs %2")
                                   .arg(qText(formatTwoDecimals(payable)), qText(formatTwoDecimals(purchased))));
}

void PartiesPage::openBorrowerList()
{
    // An answer of true means the guide was shown in place of the action, so the list must not
    // open behind it.
    if (calls_.showGuideIfEnabled(
            {QStringLiteral("Borrowers"), QStringLiteral("Opens borrower list with credit bills and collection ledger."),
             {QStringLiteral("Use borrower ledger to see borrowed and collected amount in one flow."),
              QStringLiteral("Non-admin users can see and collect; edit/delete needs admin."),
              QStringLiteral("Borrower list can be printed.")}}))
        return;
    calls_.openPartyList(BillingPartyType::borrower);
}

void PartiesPage::openSupplierList()
{
    // The guide comes before the permission check, so in guide mode the explanation appears
    // without asking anyone for staff rights.
    if (calls_.showGuideIfEnabled(
            {QStringLiteral("Suppliers"), QStringLiteral("Opens supplier list with purchase and payment ledger."),
             {QStringLiteral("Suppliers are used when adding purchases."),
              QStringLiteral("Supplier ledger shows purchases, paid amount and payable balance."),
              QStringLiteral("Viewing suppliers may require admin access.")}}))
        return;
    // A refusal ends the click here without a message from the page. The borrower list has no such
    // check, in line with its guide text, which lets non-admin users see it.
    if (!calls_.requireStaffPermission("viewSuppliers", QStringLiteral("view suppliers")))
        return;
    calls_.openPartyList(BillingPartyType::supplier);
}

void PartiesPage::openPartyDialog(const char* partyType)
{
    // The string_view makes this a comparison of characters; comparing the bare pointer would test
    // addresses. The argument must not be null, and anything but the supplier word gets the
    // borrower texts.
    const bool supplier = std::string_view(partyType) == BillingPartyType::supplier;
    if (calls_.showGuideIfEnabled(
            {supplier ? QStringLiteral("Add Supplier") : QStringLiteral("Add Borrower"),
             supplier ? QStringLiteral("Adds a supplier for purchase and payable tracking.")
                      : QStringLiteral("Adds a borrower for credit bills and collection tracking."),
             {QStringLiteral("Admin access is required for adding or editing parties."),
              QStringLiteral("Borrowers are used by Credit bills and Collections."),
              QStringLiteral("Suppliers are used by Purchases and supplier payment ledgers.")}}))
        return;
    // Passes the word on unchanged, so the dialog opens for the same type the guide text was
    // chosen by.
    calls_.openAddPartyDialog(partyType);
}

} // namespace billing_parties
