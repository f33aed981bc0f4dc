/*
 * Runs the dashboard's guide mode: its stored flag, the help texts, the banner and the one-time
 * introduction of the toggle. Callers look up a text with appBarGuide or bottomNavGuide and open
 * it through showGuide, or through showGuideIfEnabled when a button should explain itself instead
 * of acting. GuideModeBanner cuts its text to the strip's width and reports taps. GuideToggleIntro
 * goes from start through run, waitForLayout and afterLayout to finish, where it reports its
 * outcome and disposes of itself. The flag and the introduction's mark both live in
 * PreferenceStore.
 */
#include "screens/billing_dashboard/shared/guide_mode.h"

#include "components/guide_overlay.h"
#include "components/tap_target.h"
#include "screens/billing_dashboard/shared/dashboard_icons.h"
#include "services/preferences/preference_store.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

#include <memory>


namespace billing_dashboard_screen {
namespace {

constexpr int kBannerIconSize = 20;
// The banner looks the same in both appearances.
constexpr QRgb kBannerBackground = 0xFFFFF3E0;
constexpr QRgb kBannerBorder = 0xFFFB8C00;
constexpr QRgb kBannerIcon = 0xFFEF6C00;
constexpr QRgb kBannerText = 0xFF8A3B00;

// The preference store of this run whose introduction was shown though its
// flag could not be stored: a user who has seen it does not meet it again at
// every opening, only at the next start.
std::weak_ptr<PreferenceStore>& introShownUnstoredIn()
{
    // Weak, so this mark does not keep a store alive. It is returned by reference so that
    // afterLayout can assign it. If another store instance takes over, the mark no longer matches
    // and the new store's own flag decides.
    static std::weak_ptr<PreferenceStore> store;
    return store;
}

} // namespace

bool readGuideMode()
{
    return PreferenceStore::instance()->getBool(kGuideModeKey).value_or(false);
}

// The result decides which message fits: guideModeChangedMessage after true,
// kGuideModeNotSavedMessage after false.
bool writeGuideMode(bool on)
{
    return PreferenceStore::instance()->setBool(kGuideModeKey, on);
}

QString guideModeChangedMessage(bool on)
{
    return on ? QStringLiteral("Guide Mode ON. Tap buttons to learn what they do.")
              : QStringLiteral("Guide Mode OFF. Buttons will work normally.");
}

QString alertsGuideCountLine(int alertCount)
{
    if (alertCount == 0)
        return QStringLiteral("No active alerts are available right now.");
    // Each arg call fills the lowest marker left: first the number, then the ending. For a count
    // of 1 the ending is an empty string, which removes %2.
    return QStringLiteral("%1 alert%2 currently need attention.")
        .arg(alertCount)
        .arg(alertCount == 1 ? QString() : QStringLiteral("s"));
}

// Compares the key exactly, case included, with the constants in the header; a new action needs a
// constant there and a block here. The texts state rules that other parts of the app carry out,
// and nothing here checks them, so change them along with that behaviour.
GuideInfo appBarGuide(const QString& key, int alertCount)
{
    if (key == QLatin1String(kAlertsGuideKey)) {
        // The first point is built from the count at the time of the call, so an open guide does
        // not follow later alerts.
        return {"Alerts",
                "Shows important warnings that need attention before billing continues.",
                {alertsGuideCountLine(alertCount),
                 "Low stock alerts appear here when a product goes below its minimum stock.",
                 "Future warning types can be added here without changing the billing flow."}};
    }
    if (key == QLatin1String(kPrinterGuideKey)) {
        return {"Printer Settings",
                "Use this to select the billing printer and configure receipt printing.",
                {"Non-admin users can scan/select printer and choose paper size.",
                 "Protected settings like UPI QR, shop name, address and mobile need admin access.",
                 "Estimate QR settings are used only when printing estimate bills."}};
    }
    if (key == QLatin1String(kBackupGuideKey)) {
        return {"Backup And Restore",
                "Creates full billing backups and restores trusted backup files.",
                {"Manual backup creates a shareable JSON file.",
                 "Auto backup saves one private backup per day when the app opens or data changes.",
                 "Restore shows a preview and warning before replacing current billing data."}};
    }
    if (key == QLatin1String(kAdminGuideKey)) {
        return {"Admin Control",
                "Protects sensitive changes while still allowing staff to do daily billing.",
                {"Admin PIN can protect logs, reports, stock purchases and printer settings.",
                 "Staff actions are still logged where needed, such as bill swaps and product changes.",
                 "Use this when managers or workers operate the app."}};
    }
    if (key == QLatin1String(kDateGuideKey)) {
        return {"Billing Date",
                "Controls which business date new bills, reports and logs belong to.",
                {"The date cannot be changed while any bill slot is active.",
                 "If all bills are saved and the app restarts, it can move to the current date.",
                 "Reports, logs, GTC and bills follow the active billing date."}};
    }
    if (key == QLatin1String(kSlotsGuideKey)) {
        return {"Slot Settings",
                "Controls how many billing slots are shown and whether the reverse-L layout is enabled.",
                {"Use fewer slots on weak devices to avoid lag.",
                 "Long press a slot to rename it for table or counter names.",
                 "Reverse-L layout gives quick access to more active tables."}};
    }
    return {};
}

// The index is the page's position, so inserting or moving a page means renumbering these cases as
// well.
GuideInfo bottomNavGuide(int index)
{
    switch (index) {
    case 0:
        return {"Home",
                "Main billing screen for active slots and bill actions.",
                {"Select a slot, add products, print estimate, save paid bill or save credit bill.",
                 "GTC is also available here for godown to counter transfer."}};
    case 1:
        return {"Bills",
                "Shows saved paid bills, credit bills, collections and GTC records.",
                {"Use date filters to review previous billing dates.",
                 "Payment type can be swapped here and the change is logged."}};
    case 2:
        return {"Parties",
                "Manages borrowers and suppliers.",
                {"Borrowers show credit bills and collections in one ledger flow.",
                 "Suppliers show purchases and payments."}};
    case 3:
        return {"Products",
                "Add products, prices, stock behavior, KOT and token settings.",
                {"Product add/edit/delete actions are logged.",
                 "Pack and loose product logic controls stock deduction."}};
    case 4:
        return {"Stock",
                "Tracks counter stock, godown stock and purchases.",
                {"Counter and godown stock reports include opening, received, sale and closing.",
                 "Purchases can update stock and supplier balances."}};
    case 5:
        return {"Logs",
                "Shows audit records for sensitive operational changes.",
                {"Includes bill swap, product change, kitchen KOT cancel and GTC logs.",
                 "Kitchen logs split cancelled items by KOT generated and KOT not generated."}};
    case 6:
        return {"Tokens",
                "Quick access to token history and token summary.",
                {"Billing-generated tokens are stored with the token history.",
                 "Use this when kitchen/token workflow needs review from Billing Mode."}};
    // Serves index 7, the reports page, and also any index out of range, such as -1.
    default:
        return {"Reports",
                "Shows sales, payment, credit, discount and demand reports.",
                {"Use reports to review business performance for the selected date range.",
                 "Most sold items help identify high-demand products."}};
    }
}

void showGuide(QWidget* context, const GuideInfo& info)
{
    showGuideInfoSheet(context, info);
}

// The caller passes the mode in; the store is not read here. Button handlers call this first and
// return when it answers true, otherwise the action would run as well as being explained.
bool showGuideIfEnabled(bool guideMode, QWidget* context, const GuideInfo& info)
{
    if (!guideMode)
        return false;
    showGuide(context, info);
    return true;
}

// ---------------------------------------------------------------------------

GuideModeBanner::GuideModeBanner(std::function<void()> onTap, QWidget* parent)
    : QFrame(parent), onTap_(std::move(onTap))
{
    // The style sheet below selects by this name and by that of the text label, so renaming either
    // one drops its styling.
    setObjectName("guideModeBanner");
    setAttribute(Qt::WA_StyledBackground);
    setCursor(Qt::PointingHandCursor);
    // A fixed vertical policy keeps a page layout from stretching the strip into spare height.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setStyleSheet(QStringLiteral("#guideModeBanner { background-color: %1; border: 1px solid %2; border-radius: 10px; }"
                                 "#guideModeBanner:focus { border-width: 2px; }"
                                 "#guideModeBannerText { color: %3; font-weight: bold; background: transparent;"
                                 " border: none; }")
                      .arg(QColor::fromRgb(kBannerBackground).name(), QColor::fromRgb(kBannerBorder).name(),
                           QColor::fromRgb(kBannerText).name()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);
    auto* icon = new QLabel(this);
    icon->setObjectName("guideModeBannerIcon");
    icon->setFixedSize(kBannerIconSize, kBannerIconSize);
    icon->setStyleSheet("background: transparent; border: none;");
    icon->setPixmap(dashboardIconPixmap(DashboardIcon::Help, QColor::fromRgb(kBannerIcon), kBannerIconSize));
    text_ = new QLabel(this);
    text_->setObjectName("guideModeBannerText");
    // The tooltip holds the full sentence, which stays readable when the drawn text is cut.
    text_->setToolTip(QString::fromLatin1(kText));
    // The label must be allowed to shrink below its text so it can elide.
    text_->setMinimumWidth(40);
    // Ignored keeps the text's own width out of the layout. Otherwise each cut text would ask for
    // a new label width, and that would in turn lead to another cut.
    text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(icon);
    row->addWidget(text_, 1);
    // The label is watched rather than the banner, because the room for the text is the label's
    // width after the layout has placed it.
    text_->installEventFilter(this);
    // The label may not have its final width yet; the Resize event that comes with the layout cuts
    // the text again.
    elide();
    // A click, Enter or Space explains the page; a held key explains it once.
    TapTarget::attach(this, [this] { activate(); });
}

QString GuideModeBanner::shownText() const
{
    return text_->text();
}

// Starts from the full sentence each time, not from the shown text, so a strip that grows wider
// gets its words back. A label without width takes the full text.
void GuideModeBanner::elide()
{
    const QString full = QString::fromLatin1(kText);
    const int width = text_->contentsRect().width();
    text_->setText(width > 0 ? text_->fontMetrics().elidedText(full, Qt::ElideRight, width) : full);
}

// The label already has its new size when the event arrives, so elide measures the right width.
// The event is then passed on, and the label handles its resize as usual.
bool GuideModeBanner::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == text_ && event->type() == QEvent::Resize)
        elide();
    return QFrame::eventFilter(watched, event);
}

// A tap emits the signal first and then runs the callback, so a page that uses both is told twice.
// An empty callback is allowed.
void GuideModeBanner::activate()
{
    emit tapped();
    if (onTap_)
        onTap_();
}

// ---------------------------------------------------------------------------

void GuideToggleIntro::start(QWidget* screen, std::function<QWidget*()> findToggle, std::function<void(Outcome)> done)
{
    // The object has no parent and belongs to itself until finish deletes it. As it is not a child
    // of the screen, it survives the screen's closing and can still report ScreenGone. done may
    // run before start returns, for instance when the introduction was shown earlier.
    auto* intro = new GuideToggleIntro(screen, std::move(findToggle), std::move(done));
    intro->run();
}

GuideToggleIntro::GuideToggleIntro(QWidget* screen, std::function<QWidget*()> findToggle,
                                   std::function<void(Outcome)> done)
    : screen_(screen), findToggle_(std::move(findToggle)), done_(std::move(done))
{
}

// Checks both marks: the one in memory covers a showing whose flag could not be stored, the stored
// one covers earlier runs. Each return path goes through finish, which a new path must do too, or
// the object would stay behind and done would not be called.
void GuideToggleIntro::run()
{
    if (!screen_)
        return finish(Outcome::ScreenGone);
    const std::shared_ptr<PreferenceStore> preferences = PreferenceStore::instance();
    if (introShownUnstoredIn().lock() == preferences
        || preferences->getBool(kGuideToggleIntroShownKey).value_or(false))
        return finish(Outcome::AlreadyShown);
    waitForLayout(0);
}

// Asks for the toggle anew on each check instead of keeping the pointer, since the app bar's
// toggle may be another widget by then.
bool GuideToggleIntro::toggleHasSize() const
{
    QWidget* toggle = findToggle_ ? findToggle_() : nullptr;
    return toggle && toggle->isVisible() && toggle->width() > 0 && toggle->height() > 0;
}

// Checks at once and then after each wait. With 8 waits of 80 ms, the checks numbered 0 to 7 may
// start a timer and number 8 goes on regardless, after about 640 ms. A closed screen ends the
// waiting early, and afterLayout reports it.
void GuideToggleIntro::waitForLayout(int waitsDone)
{
    if (!screen_ || waitsDone >= kLayoutWaits || toggleHasSize())
        return afterLayout();
    QTimer::singleShot(kLayoutWaitMs, this, [this, waitsDone] { waitForLayout(waitsDone + 1); });
}

// Checks the screen and the toggle again, because either may have gone during the waits. A toggle
// that is in the screen but still has no size passes: the size decides how long to wait, not
// whether to show.
void GuideToggleIntro::afterLayout()
{
    if (!screen_)
        return finish(Outcome::ScreenGone);
    QWidget* toggle = findToggle_ ? findToggle_() : nullptr;
    if (!toggle || !screen_->isAncestorOf(toggle))
        return finish(Outcome::NoToggle);
    // The overlay comes before the flag is written, so the flag is not set for an introduction
    // that did not get this far.
    GuideOverlay::show(screen_, {GuideStep{toggle, QString::fromLatin1(kTitle), QString::fromLatin1(kText)}});
    const std::shared_ptr<PreferenceStore> preferences = PreferenceStore::instance();
    if (preferences->setBool(kGuideToggleIntroShownKey, true))
        return finish(Outcome::Shown);
    // Marks the very store that run compares with, which stops a second showing while that store
    // lives.
    introShownUnstoredIn() = preferences;
    finish(Outcome::ShownNotStored);
}

// The single way out of the introduction; it must be the last thing a caller does. deleteLater is
// used because the methods that led here, and perhaps the timer's call, are still running on this
// object.
void GuideToggleIntro::finish(Outcome outcome)
{
    if (done_)
        done_(outcome);
    deleteLater();
}

} // namespace billing_dashboard_screen
