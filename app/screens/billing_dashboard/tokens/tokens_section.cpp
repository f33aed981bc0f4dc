/*
 * Builds the dashboard's token page: a header with a refresh button, three figures, two cards that
 * open the history and summary pages, and an empty state. reload() reads the store into snapshot_,
 * and refresh() derives the figures, the enabled state of the cards and the empty state from it,
 * so a change of data reaches the page by way of reload(). The history page edits a copy of the
 * snapshot and saves that copy; both opened pages are pushed with a callback that reloads this
 * one. While guide mode is on, the refresh button and the cards show their guide instead of
 * acting.
 */
#include "screens/billing_dashboard/tokens/tokens_section.h"

#include "components/line_icons.h"
#include "components/tap_target.h"
#include "components/snack_bar.h"
#include "screens/billing_dashboard/shared/dashboard_icons.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/guide_mode.h"
#include "screens/billing_dashboard/shared/view_kit.h"
#include "screens/token/daily_summary_screen.h"
#include "screens/token/logic/token_cycle_figures.h"
#include "screens/token/token_history_screen.h"
#include "screens/token/token_page_routes.h"
#include "screens/token/token_printer.h"
#include "services/token/token_store_service.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <iostream>

namespace billing_dashboard_screen {

namespace {

namespace tc = token_cycles;

const QColor kTokenGreen("#16A34A");
const QColor kPurple("#7C3AED");
const QColor kOrange("#EA580C");

QString tokenRgba(const QColor& color, double alpha)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(alpha);
}

// A figure tile: the label small and bold in the accent over the value.
QWidget* statCard(const QString& label, QLabel*& value, const QColor& accent, const QString& objectName, QWidget* parent)
{
    auto* tile = new QFrame(parent);
    tile->setObjectName(objectName);
    tile->setAttribute(Qt::WA_StyledBackground);
    // The selector names the tile because QLabel derives from QFrame: a bare QFrame rule would
    // also draw the border and background on the caption and the value label inside.
    tile->setStyleSheet(QStringLiteral("QFrame#%1 { background-color: %2; border: 1px solid %3; border-radius: 12px; }")
                            .arg(objectName, tokenRgba(accent, 0.12), tokenRgba(accent, 0.35)));
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(14, 10, 14, 10);
    auto* caption = new QLabel(label, tile);
    caption->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(accent.name()));
    // The label goes back through the reference parameter so that refresh() can write to it later;
    // the tile stays its parent and owner. Its object name is the tile's plus "Value", such as
    // activeTokensCardValue.
    value = new QLabel(tile);
    value->setObjectName(objectName + QStringLiteral("Value"));
    QFont font = value->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.5);
    value->setFont(font);
    value->setStyleSheet(QStringLiteral("color: %1;").arg(pcTextColor().name()));
    column->addWidget(caption);
    column->addWidget(value);
    return tile;
}

// A card that runs its action on a click, or on Enter or Space once Tab
// reached it, while enabled; a disabled card is no Tab stop.
class AccessCard : public QFrame
{
public:
    AccessCard(const QString& title, const QString& description, DashboardIcon icon, const QColor& accent,
               std::function<void()> action, const QString& objectName, QWidget* parent)
        : QFrame(parent)
    {
        // The name has to be set before setCardEnabled() runs, which builds its selector from
        // objectName().
        setObjectName(objectName);
        setAttribute(Qt::WA_StyledBackground);
        setCursor(Qt::PointingHandCursor);
        TapTarget::attach(this, std::move(action));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(12);
        auto* iconBox = new QLabel(this);
        iconBox->setFixedSize(44, 44);
        iconBox->setAlignment(Qt::AlignCenter);
        iconBox->setPixmap(dashboardIconPixmap(icon, accent, 24));
        iconBox->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 10px;").arg(tokenRgba(accent, 0.16)));
        auto* texts = new QVBoxLayout;
        auto* heading = new QLabel(title, this);
        QFont bold = heading->font();
        bold.setBold(true);
        bold.setPointSizeF(bold.pointSizeF() * 1.1);
        heading->setFont(bold);
        heading->setStyleSheet(QStringLiteral("color: %1;").arg(pcTextColor().name()));
        auto* text = new QLabel(description, this);
        text->setWordWrap(true);
        text->setStyleSheet(QStringLiteral("color: %1;").arg(pcMutedTextColor().name()));
        texts->addWidget(heading);
        texts->addWidget(text);
        auto* chevron = new QLabel(this);
        chevron->setPixmap(lineIconPixmap(LineIcon::ChevronRight, pcMutedTextColor(), 22));
        row->addWidget(iconBox);
        // The stretch gives the texts the spare width, which keeps the icon box at the left edge
        // and the chevron at the right.
        row->addLayout(texts, 1);
        row->addWidget(chevron);
        // Gives the card its first style sheet. The section's constructor ends in refresh(), which
        // sets the state again according to whether a snapshot was loaded.
        setCardEnabled(true);
    }

    // Switches input and look together. Qt delivers no mouse or key input to a disabled widget, so
    // the action cannot be triggered by the user, and the style sheet is written anew because the
    // background colour depends on the state.
    void setCardEnabled(bool enabled)
    {
        setEnabled(enabled);
        setStyleSheet(QStringLiteral("QFrame#%1 { background-color: %2; border: 1px solid %3; border-radius: 12px; }")
                          .arg(objectName(), (enabled ? pcSurfaceColor() : pcSurfaceAltColor()).name(),
                               pcSectionBorderColor().name()));
    }
};

// The refresh, history and summary guides each stand in for one action: showGuideIfOn() hands the
// guide over and the action does not run. kBannerGuide belongs to the banner and blocks nothing.
const GuideInfo kRefreshGuide{QStringLiteral("Refresh Tokens"),
                              QStringLiteral("Reloads token history and summary data from local storage."),
                              {QStringLiteral("Use this after returning from Token Mode or after token history changes."),
                               QStringLiteral("It does not delete or modify token data.")}};
const GuideInfo kHistoryGuide{QStringLiteral("Token History"),
                              QStringLiteral("Opens saved, voided and billing-generated token records."),
                              {QStringLiteral("Use this to reprint duplicate token or review old token details."),
                               QStringLiteral("Tokens printed from Billing Mode are marked as from billing.")}};
const GuideInfo kSummaryGuide{QStringLiteral("Token Summary"),
                              QStringLiteral("Opens daily token summary and token item totals."),
                              {QStringLiteral("Use this to review and print token totals for selected dates."),
                               QStringLiteral("Billing-generated tokens also appear in summary.")}};
const GuideInfo kBannerGuide{QStringLiteral("Tokens Guide"),
                             QStringLiteral("This screen gives billing users quick access to token history and token summary."),
                             {QStringLiteral("Use History to review saved, voided and duplicate tokens."),
                              QStringLiteral("Use Summary to review daily token totals."),
                              QStringLiteral("Billing Mode token prints are included here.")}};

} // namespace

// Creates the widgets first and loads the tokens last, in the same call, so the figures are filled
// in when the constructor returns.
TokensSection::TokensSection(Calls calls, QWidget* parent) : QWidget(parent), calls_(std::move(calls))
{
    // openSummary() passes the printer on and reprintToken() calls it without a null check, so a
    // caller that gives none gets the shared one before anything can use it.
    if (!calls_.printer)
        calls_.printer = TokenPrinter::shared();
    setObjectName("dashboardPage6");
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Created without a parent; the scroll area takes ownership in setWidget() below.
    auto* body = new QWidget;
    body->setObjectName("tokensPageBody");
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    // The banner is decided once, during construction, while showGuideIfOn() reads the flag on
    // every call.
    if (calls_.guideMode) {
        auto* banner = new GuideModeBanner([this] {
            if (calls_.showGuide)
                calls_.showGuide(kBannerGuide);
        }, body);
        column->addWidget(banner);
    }

    auto* header = new QFrame(body);
    header->setObjectName("tokensHeader");
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("QFrame#tokensHeader { background-color: %1; border: 1px solid %2;"
                                         " border-radius: 12px; }")
                              .arg(pcSurfaceColor().name(), pcSectionBorderColor().name()));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(14, 12, 8, 12);
    auto* ticket = new QLabel(header);
    ticket->setPixmap(dashboardIconPixmap(DashboardIcon::Token, pcAccentStrongColor(), 28));
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("Tokens"), header);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    title->setFont(bold);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(pcTextColor().name()));
    subtitle_ = new QLabel(header);
    subtitle_->setObjectName("tokensSubtitle");
    subtitle_->setStyleSheet(QStringLiteral("color: %1;").arg(pcMutedTextColor().name()));
    texts->addWidget(title);
    texts->addWidget(subtitle_);
    auto* refreshButton = new QToolButton(header);
    refreshButton->setObjectName("refreshTokensButton");
    refreshButton->setToolTip(QStringLiteral("Refresh tokens"));
    refreshButton->setIcon(dashboardIconSet(DashboardIcon::History, pcTextColor()));
    refreshButton->setIconSize(QSize(22, 22));
    refreshButton->setAutoRaise(true);
    connect(refreshButton, &QToolButton::clicked, this, [this] {
        if (!showGuideIfOn(kRefreshGuide))
            reload();
    });
    headerRow->addWidget(ticket);
    headerRow->addLayout(texts, 1);
    headerRow->addWidget(refreshButton);
    column->addWidget(header);

    auto* stats = new QHBoxLayout;
    // These calls also assign activeValue_, billingValue_ and amountValue_, which refresh() writes
    // to without checking them, so they must come before the first reload().
    stats->addWidget(statCard(QStringLiteral("Active"), activeValue_, kTokenGreen, QStringLiteral("activeTokensCard"), body), 1);
    stats->addWidget(statCard(QStringLiteral("Billing"), billingValue_, kPurple, QStringLiteral("billingTokensCard"), body), 1);
    stats->addWidget(statCard(QStringLiteral("Amount"), amountValue_, kOrange, QStringLiteral("tokenAmountCard"), body), 1);
    column->addLayout(stats);

    // The lambda may hold a bare this because the card is a descendant of the section and is
    // destroyed with it.
    historyCard_ = new AccessCard(QStringLiteral("Token History"),
                                  QStringLiteral("Open saved, voided and billing-generated token records."),
                                  DashboardIcon::History, kTokenGreen, [this] { openHistory(); },
                                  QStringLiteral("tokenHistoryCard"), body);
    summaryCard_ = new AccessCard(QStringLiteral("Token Summary"),
                                  QStringLiteral("Open daily summary and print token item totals."),
                                  DashboardIcon::Reports, kOrange, [this] { openSummary(); },
                                  QStringLiteral("tokenSummaryCard"), body);
    column->addWidget(historyCard_);
    column->addWidget(summaryCard_);
    emptyState_ = new InlineEmptyState(DashboardIcon::Token, QStringLiteral("No token history yet"),
                                       QStringLiteral("Tokens printed from Billing or Token Mode will appear here."), body);
    column->addWidget(emptyState_);
    column->addStretch(1);
    // Done after the body has its layout: a layout added once the widget is in the scroll area
    // would leave the body unsized and unseen.
    scroll->setWidget(body);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    subtitle_->setText(QStringLiteral("Loading token data..."));
    // Has to stay last, since refresh() touches the subtitle, the three values, both cards and the
    // empty state.
    reload();
}

// Answers whether the caller must stop. In guide mode that is true even when no showGuide hook was
// given: the click then does nothing, rather than running the action.
bool TokensSection::showGuideIfOn(const GuideInfo& info)
{
    if (!calls_.guideMode)
        return false;
    if (calls_.showGuide)
        calls_.showGuide(info);
    return true;
}

void TokensSection::reload()
{
    // The store reads one preference file: fast enough to load in place.
    try {
        snapshot_ = TokenStoreService::load();
    } catch (const std::exception& error) {
        // If load() throws, the assignment never happens and snapshot_ would keep the previous
        // data. Dropping it shows zeros and disables both cards, so the history page, which writes
        // to the store, cannot be opened on data that was not read.
        std::cerr << "Token history load failed: " << error.what() << '\n';
        snapshot_.reset();
    }
    refresh();
}

// Recomputes everything shown from snapshot_ without reading the store. Example: a voided billing
// token, a live billing token of 100.4 and a live Token Mode token of 60.3 give Billing 2, Active
// 2 and Amount "Rs 161".
void TokensSection::refresh()
{
    const tc::TokenList empty;
    const tc::TokenList& entries = snapshot_ ? snapshot_->entries : empty;
    const std::set<std::string> noKeys;
    const std::set<std::string>& closed = snapshot_ ? snapshot_->closedDateKeys : noKeys;
    // Taken once before the loop, so that all tokens are compared with the same day even if
    // midnight passes meanwhile.
    const std::string today = TokenStoreService::dateKeyFor(BillingDateTime::now());
    int active = 0;
    int todayCount = 0;
    int billing = 0;
    double amount = 0;
    for (const auto& entry : entries) {
        // Counted before the voided check on purpose of the figure: Billing includes voided
        // tokens, while Active, Amount and the number for today leave them out. Billing can
        // therefore be higher than Active.
        if (entry->mode == TokenEntry::kModeFromBilling)
            ++billing;
        if (entry->voided)
            continue;
        ++active;
        amount += entry->activeTotal();
        if (tc::dateKeyOf(*entry) == today)
            ++todayCount;
    }
    subtitle_->setText(QStringLiteral("%1 today | %2 open cycles").arg(todayCount).arg(tc::openDateKeys(entries, closed).size()));
    activeValue_->setText(QString::number(active));
    billingValue_->setText(QString::number(billing));
    // Rounds the sum once rather than token by token, with halves going away from zero: 160.5
    // shows as "Rs 161".
    amountValue_->setText(QStringLiteral("Rs %1").arg(static_cast<long long>(std::round(amount))));
    // The members have a wider type than AccessCard, which is local to this source. The cast holds
    // because the constructor assigns AccessCard objects to both.
    static_cast<AccessCard*>(historyCard_)->setCardEnabled(snapshot_.has_value());
    static_cast<AccessCard*>(summaryCard_)->setCardEnabled(snapshot_.has_value());
    // Looks at the whole list, so a history of nothing but voided tokens hides the empty state
    // although Active reads 0.
    emptyState_->setVisible(entries.empty());
}

void TokensSection::openHistory()
{
    if (showGuideIfOn(kHistoryGuide) || !snapshot_)
        return;
    // The screen works on copies of the list and the set; the tokens inside
    // are the loaded ones.
    auto copy = std::make_shared<TokenStoreSnapshot>(*snapshot_);
    // The callbacks capture the same shared copy, so a save writes the whole snapshot with the
    // changes made through any of them so far.
    const auto save = [copy] { TokenStoreService::save(*copy); };
    TokenHistoryScreen::Callbacks callbacks;
    callbacks.onSave = save;
    callbacks.onCloseDateCycle = [copy, save](const std::string& key) {
        copy->closedDateKeys.insert(key);
        save();
    };
    // Adds the day of every token, voided ones and days already closed included; the set drops
    // duplicates, so five tokens over two days add two keys at most.
    callbacks.onCloseAllOpenCycles = [copy, save] {
        for (const auto& entry : copy->entries)
            copy->closedDateKeys.insert(tc::dateKeyOf(*entry));
        save();
    };
    // The closed days go together with the tokens. A key left behind would make a new token of
    // that same day belong to a closed cycle.
    callbacks.onClearHistory = [copy, save] {
        copy->entries.clear();
        copy->closedDateKeys.clear();
        save();
    };
    callbacks.onModify = [](QWidget* context, const std::shared_ptr<TokenEntry>&) {
        showSnackBar(context, QStringLiteral("Modify tokens from Token Mode for now."));
    };
    // Turns null once the section is destroyed, for instance by a rebuild while the pushed page is
    // open; the callbacks then do nothing instead of using a dead pointer.
    QPointer<TokensSection> self(this);
    callbacks.onReprint = [self](QWidget* context, const std::shared_ptr<TokenEntry>& entry) {
        if (self)
            self->reprintToken(context, entry);
    };
    callbacks.allowChange = calls_.requireAccess;
    auto* screen = new TokenHistoryScreen(copy->entries, copy->closedDateKeys, std::move(callbacks));
    // The copies live as long as the screen that shows them.
    connect(screen, &QObject::destroyed, [copy] {});
    // The callbacks above change the copy and the store, not snapshot_, so this reload is what
    // brings closed days or a cleared history into the figures.
    pushPage(this, screen, [self] {
        if (self)
            self->reload();
    });
}

// Passes the loaded entries and closed days directly, without the working copy and save callbacks
// that openHistory() sets up.
void TokensSection::openSummary()
{
    if (showGuideIfOn(kSummaryGuide) || !snapshot_)
        return;
    QPointer<TokensSection> self(this);
    pushPage(this, new DailySummaryScreen(snapshot_->entries, calls_.printer, snapshot_->closedDateKeys), [self] {
        if (self)
            self->reload();
    });
}

// Prints a duplicate in three steps: access, connection, print. A missing or voided token ends it
// silently, and so does refused access, for which no message is shown from here.
void TokensSection::reprintToken(QWidget* context, const std::shared_ptr<TokenEntry>& entry)
{
    if (!entry || entry->voided)
        return;
    // The page can be closed while a printer call is running. The pointer then turns null, and the
    // checks after the calls return before a message is put on a destroyed widget.
    QPointer<QWidget> target(context);
    if (!calls_.printer->ensurePrinterAccess(context))
        return;
    const bool connected = calls_.printer->verifyPrinterConnection();
    if (!target)
        return;
    if (!connected) {
        showSnackBar(target, QStringLiteral("Printer not connected or not responding"));
        return;
    }
    // Reached only while target is still set, so the plain context pointer is valid for this call;
    // afterwards it has to be checked again.
    const bool printed = calls_.printer->printAuditToken(context, *entry, "Duplicate Token", "DUPLICATE");
    if (!target)
        return;
    showSnackBar(target, printed ? QStringLiteral("Duplicate token printed.") : QStringLiteral("Token reprint failed."));
}

} // namespace billing_dashboard_screen
