// The token home page's ways out: the daily summary, the token history, the
// settings sheet with its account actions, and the price list.

#include "screens/token/home_page.h"

#include "components/change_pin_dialog_widget.h"
#include "components/modal_dialog.h"
#include "components/snack_bar.h"
#include "core/legal_links.h"
#include "components/navigation/app_home_restart.h"
#include "screens/billing_dashboard/shared/dashboard_bottom_sheet.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/token/daily_summary_screen.h"
#include "screens/token/item_manager_screen.h"
#include "screens/token/token_history_screen.h"
#include "screens/token/token_page_kit.h"
#include "screens/token/token_page_routes.h"
#include "services/shell/store_service.h"
#include "components/literal_text.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace token_page_kit;
using billing_dashboard_screen::DashboardBottomSheet;

// The summary takes the list and the closed dates by value, so tokens added to or removed from
// history_ later do not change the list it shows. The entries themselves are shared pointers, and
// a change inside one of them is visible on both sides.
void HomePage::openDailySummary()
{
    pushPage(this, new DailySummaryScreen(history_, printer_, closedKeys_));
}

// Connects the history screen's actions to this page's methods, so that all its changes are stored
// through one saveHistory. The callbacks hold a plain this, so the page has to outlive the history
// screen. They catch nothing: a failed save travels back through the callback to the screen that
// called it.
void HomePage::openTokenHistory()
{
    TokenHistoryScreen::Callbacks callbacks;
    callbacks.onSave = [this] { saveHistory(); };
    callbacks.onCloseDateCycle = [this](const std::string& key) { closeDateCycle(key); };
    callbacks.onCloseAllOpenCycles = [this] { closeAllOpenCycles(); };
    callbacks.onClearHistory = [this] { clearTokenHistory(); };
    callbacks.onModify = [this](QWidget* context, const std::shared_ptr<TokenEntry>& entry) {
        modifyToken(context, entry);
    };
    callbacks.onReprint = [this](QWidget* context, const std::shared_ptr<TokenEntry>& entry) {
        reprintToken(context, entry);
    };
    pushPage(this, new TokenHistoryScreen(history_, closedKeys_, std::move(callbacks)));
}

// The callback reloads the price list, which brings products changed on that page into this form's
// suggestions and prices. It holds a QPointer because it runs later, when this page might be gone.
void HomePage::openManageProducts()
{
    QPointer<HomePage> self(this);
    pushPage(this, new ItemManagerScreen, [self] {
        if (self)
            self->loadInventory();
    });
}

// Builds the settings sheet anew on each call. A row does not act while the sheet is open: it
// closes the sheet first and starts its action in a later turn of the event loop.
void HomePage::openSettings()
{
    auto* sheet = new DashboardBottomSheet(this, 0.8, DashboardBottomSheet::Sizing::FitContent);
    sheet->setObjectName("tokenSettingsSheet");
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(18, 4, 18, 14);
    column->setSpacing(0);
    auto* heading = new QLabel(QStringLiteral("Settings"), body);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    heading->setFont(bold);
    heading->setStyleSheet(QStringLiteral("color: %1; padding: 6px 0 10px 0;")
                               .arg(billing_dashboard_screen::pcTextColor().name()));
    column->addWidget(heading);

    QPointer<HomePage> self(this);
    QPointer<DashboardBottomSheet> guard(sheet);
    const QColor text = billing_dashboard_screen::pcTextColor();
    const QColor danger("#DC2626");
    // addRow captures by reference, which works because it is called only before openSettings
    // returns. The click handler inside it lives on with the row and therefore copies the page
    // pointer, the sheet pointer and the action. Each row brings its own divider above it, so
    // there is also a line under the heading.
    const auto addRow = [&](const QString& label, DashboardIcon kind, const QString& objectName, bool destructive,
                            std::function<void(HomePage*)> action) {
        auto* divider = new QFrame(body);
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(QStringLiteral("color: %1;").arg(billing_dashboard_screen::pcSectionBorderColor().name()));
        column->addWidget(divider);
        // Qt buttons read a single "&" as the mark of a shortcut letter, which matters for a label
        // such as "Terms & Conditions"; the label is therefore passed through literalButtonText.
        auto* row = new QPushButton(icon(kind, destructive ? danger : text), literalButtonText(label), body);
        row->setObjectName(objectName);
        row->setFlat(true);
        row->setMinimumHeight(46);
        row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; color: %1; border: none; padding: 0 6px;"
                                          " background: transparent; font-size: 15px; }")
                               .arg((destructive ? danger : text).name()));
        // The delay lets the click handler finish before an action opens a dialog or restarts to
        // the app home. The timer has no context object that would cancel it, so the test of self
        // is what stops the action once the page has been deleted.
        connect(row, &QPushButton::clicked, body, [self, guard, action] {
            if (guard)
                guard->reject();
            QTimer::singleShot(0, [self, action] {
                if (self)
                    action(self);
            });
        });
        column->addWidget(row);
    };
    addRow(QStringLiteral("Change PIN"), DashboardIcon::Admin, QStringLiteral("changePinRow"), false,
           [](HomePage* page) { ChangePinDialogWidget::show(page); });
    addRow(QStringLiteral("Privacy Policy"), DashboardIcon::Verified, QStringLiteral("privacyPolicyRow"), false,
           [](HomePage* page) { LegalLinks::open(page, LegalLinks::privacyPolicy); });
    addRow(QStringLiteral("Terms & Conditions"), DashboardIcon::Info, QStringLiteral("termsRow"), false,
           [](HomePage* page) { LegalLinks::open(page, LegalLinks::termsAndConditions); });
    // confirmLogout and requestAccountDeletion are private; these lambdas may call them because
    // they are written inside a member function of HomePage.
    addRow(QStringLiteral("Logout"), DashboardIcon::ArrowBack, QStringLiteral("logoutRow"), false,
           [](HomePage* page) { page->confirmLogout(); });
    addRow(QStringLiteral("Request Account Deletion"), DashboardIcon::Delete, QStringLiteral("accountDeletionRow"),
           true, [](HomePage* page) { page->requestAccountDeletion(); });
    auto* address = new QLabel(QStringLiteral("www.pelmar.example"), body);
    address->setAlignment(Qt::AlignCenter);
    address->setStyleSheet(QStringLiteral("color: %1; padding-top: 12px;")
                               .arg(billing_dashboard_screen::pcMutedTextColor().name()));
    column->addWidget(address);
    sheet->setBody(body);
    sheet->openSheet();
}

// The order is question, sign-out, restart. The restart comes only after StoreService::logout has
// reported success. The page is needed just for the message and the restart, so a confirmed logout
// is carried out even if the page closed while the question was open.
void HomePage::confirmLogout()
{
    QPointer<HomePage> self(this);
    if (!confirmYesNo(this, QStringLiteral("Logout"),
                      QStringLiteral("This will sign you out of the current store account. Local app data on this "
                                     "device will remain as it is."),
                      QStringLiteral("Logout"), QStringLiteral("Cancel")))
        return;
    // A logout the preference file refused leaves the PC signed in and bound
    // to its store: the next start would find it so, and so does this screen.
    if (!StoreService::logout()) {
        if (self)
            showSnackBar(self, QStringLiteral("Could not sign out. Please try again."));
        return;
    }
    if (self)
        app_main::restartToAppHome(self);
}

// Deletes nothing itself: after a yes it opens the request form, and store, login and local data
// are left as they are.
void HomePage::requestAccountDeletion()
{
    if (!confirmYesNo(this, QStringLiteral("Request Account Deletion"),
                      QStringLiteral("This will open the PELMAR account deletion request form. Your local app data on "
                                     "this device will remain unless you clear it manually."),
                      QStringLiteral("Open Form"), QStringLiteral("Cancel")))
        return;
    LegalLinks::open(this, LegalLinks::accountDeletion);
}
