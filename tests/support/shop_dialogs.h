#pragma once

// The dialogs the dashboard opens, each with what shops really type in it
// (200-character names, Devanagari names, seven-digit amounts), for the tests
// that hold every dialog to the shop's screens and keys.

#include "models/billing_bill_records.h"
#include "models/billing_catalogue_records.h"
#include "models/billing_purchase_records.h"
#include "screens/billing_dashboard/reports/day_close_views.h"
#include "screens/billing_dashboard/shared/logic/bill_draft.h"
#include "support/shop_screens.h"

#include <QWidget>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

class QDialog;
class QScreen;

namespace pelmar_test {

namespace shop_content {

// A product or party name of 200 letters, as a shop that pastes a supplier's
// description makes.
std::string longName();
// 200 Devanagari letters.
std::string devanagariName();
inline constexpr double kBigTotal = 5634343.50;
std::string longQueueName();
BillingDateTime today();
BillingParty party(const std::string& id, const std::string& name, const std::string& type);
std::vector<BillingParty> borrowers();
BillingProduct product(const std::string& id, const std::string& name, const std::string& category);
std::vector<BillingRecordPtr<BillingProduct>> catalogue();
BillingJson billLine(const std::string& id, const std::string& name);
BillingBill bigBill(const std::string& status);
BillingSalesReturn bigExchange();
BillingJson purchaseLine(const std::string& id, const std::string& name);
BillingPurchase bigPurchase(const std::string& id);
BillingPurchaseReturn bigPurchaseReturn();
BillingDayCloseSummary bigDay();
billing_home::BillDraftMap bigDrafts();
void typeText(QWidget* dialog, const char* name, const std::string& text);
void click(QWidget* dialog, const char* name);

} // namespace shop_content

struct DialogCase
{
    const char* name;
    // The dialog's object name.
    const char* objectName;
    // Opens the dialog over the window and returns once it is closed.
    std::function<void(QWidget* window)> open;
    // Changes what the shown dialog holds, as a person would.
    std::function<void(QWidget* dialog)> fill = {};
};

std::ostream& operator<<(std::ostream& out, const DialogCase& dialogCase);

// Every dialog the dashboard opens, filled with shop content.
const std::vector<DialogCase>& dialogCases();

// The screen standing for a shop screen: the offscreen platform's own, or,
// under a display server (screenshots under Xvfb), the primary screen when it
// has that width; none otherwise.
QScreen* screenFor(const ShopScreen& size);

// A window filling the shop screen less its title bar, as the dashboard's
// window stands when maximised.
class ShopWindow : public QWidget
{
public:
    explicit ShopWindow(QScreen* screen);
};

// Opens the dialog over a 1366 x 768 shop window, fills it, runs `drive` on
// it once it is the active window and closes it when `drive` left it open;
// what a press asks next is answered as a cancel.
void withShopDialog(const DialogCase& dialogCase, const std::function<void(QDialog&)>& drive);

} // namespace pelmar_test
