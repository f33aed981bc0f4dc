/*
 * Builds the text of the home page's guide sheets: each function returns a fresh GuideInfo holding
 * a title, a one-sentence summary and a list of bullets, filled by position in that order. No
 * state is kept here; the wording depends on the arguments alone, with the preset's terms and
 * workflow checks read from the business preset helpers. The page builds a guide as the argument
 * of guideTap or runCheckoutAction, so before it is known whether the sheet will be shown. These
 * functions therefore run on ordinary taps too and must stay cheap and free of side effects.
 */
#include "screens/billing_dashboard/home/billing_home_guides.h"

#include "screens/billing_dashboard/shared/logic/business_presets.h"

namespace billing_dashboard_screen {

namespace {

// The preset's noun for a slot, used inside sentences. The page hands the bill panel a term from
// the same helper, so guide and panel name a slot alike.
QString slotTerm(std::string_view preset)
{
    return QString::fromStdString(businessPresetSlotTerm(preset));
}

QString transferLabel(std::string_view preset)
{
    return QString::fromStdString(businessPresetTransferLabel(preset));
}

// Callers join the name on with + and do not pass it through arg(), so a product name that holds a
// percent sign and a digit is shown as it stands.
QString nameOf(const BillingProduct& product)
{
    return QString::fromStdString(product.name);
}

} // namespace

// Both the step buttons of a bill line and a tap on the line ask with true, so that text must suit
// either gesture.
GuideInfo quantityGuide(bool currentItem)
{
    if (currentItem)
        return {QStringLiteral("Current Item Quantity"),
                QStringLiteral("Changes the quantity of an item already added to the active bill."),
                {QStringLiteral("Plus increases the existing item quantity."),
                 QStringLiteral("Minus reduces quantity and can create kitchen cancellation logs for Kitchen KOT "
                                "items.")}};
    return {QStringLiteral("Entry Quantity"),
            QStringLiteral("Sets how many items will be added next."),
            {QStringLiteral("Use plus/minus before pressing Add."),
             QStringLiteral("For Quick Add, each tap adds 1 item directly.")}};
}

GuideInfo addItemGuide(std::string_view businessPreset, bool transferSlot)
{
    // Held once because both branches show it as their second bullet; a change here reaches the
    // bill and the transfer wording together.
    const QString repeated =
        QStringLiteral("Repeated adds of the same item increase quantity instead of creating duplicate rows.");
    // Tested before the preset is looked at: the transfer wording is the same for every preset.
    if (transferSlot)
        return {QStringLiteral("Transfer Product"),
                QStringLiteral("Adds the selected stock product to the stock transfer draft."),
                {QStringLiteral("Only saved stock products can be transferred."), repeated,
                 QStringLiteral("Stock transfer is finalized when you Save or Save & Print.")}};
    return {QStringLiteral("Add Product"),
            QStringLiteral("Adds the selected product, quantity and rate to the active bill."),
            {businessPresetUsesKot(businessPreset)
                 ? QStringLiteral("Saved products can update stock, KOT and token settings automatically.")
                 : QStringLiteral("Saved products can update stock and token settings automatically."),
             repeated, QStringLiteral("The bill is not finalized until Paid, Credit, or another save action is used.")}};
}

// A tap and a long press on a slot both show this guide, which is why its bullets cover selecting
// as well as renaming.
GuideInfo slotGuide(std::string_view businessPreset, int slot)
{
    // Slot 0 is the stock transfer under every preset; only its label varies. Returning here keeps
    // it away from the customer bill wording and from the default slot label lookup below.
    if (slot == 0) {
        const QString label = transferLabel(businessPreset);
        return {label,
                QStringLiteral("Use %1 for godown to counter stock transfer.").arg(label),
                {QStringLiteral("Add stock products here when stock moves from godown to counter."),
                 QStringLiteral("%1 changes stock count like active bills, but it is not a customer bill.").arg(label),
                 QStringLiteral("You can print only, save only, or save and print the transfer.")}};
    }
    // One flag picks both the title and the last bullet, so they agree. The noun in the first
    // bullet comes from slotTerm instead, so a new preset needs both helpers to match.
    const bool restaurant = businessPresetUsesRestaurantWorkflow(businessPreset);
    // The summary begins with the slot's label: a label of "Table 3" would give "Table 3 keeps one
    // active customer bill open."
    return {restaurant ? QStringLiteral("Table Slot") : QStringLiteral("Hold Bill"),
            QString::fromStdString(businessPresetDefaultSlotLabel(businessPreset, slot))
                + QStringLiteral(" keeps one active customer bill open."),
            {QStringLiteral("Select a %1 before adding products for that customer.").arg(slotTerm(businessPreset)),
             QStringLiteral("Active slots stay saved even if the app or device restarts."),
             restaurant ? QStringLiteral("Long press a slot to rename it as table, room, parcel, or customer name.")
                        : QStringLiteral("Long press a hold bill to rename it as counter, order, or customer name.")}};
}

GuideInfo cameraScannerGuide()
{
    return {QStringLiteral("Camera Scanner"),
            QStringLiteral("Opens the phone camera for repeat product barcode scans."),
            {QStringLiteral("The scanned barcode is matched with saved product barcodes."),
             QStringLiteral("Matching products are added to the bill while the camera stays open."),
             QStringLiteral("Unknown barcodes stay in the field so you can create or correct the product.")}};
}

// The product's name is copied into the text, so the guide does not depend on the product record
// after the call.
GuideInfo productSuggestionGuide(std::string_view businessPreset, const BillingProduct& product)
{
    return {QStringLiteral("Product Suggestion"),
            QStringLiteral("Selects ") + nameOf(product) + QStringLiteral(" from saved products and fills its billing rate."),
            {businessPresetUsesKot(businessPreset)
                 ? QStringLiteral("Saved product selection is better than manual entry because stock, KOT and token "
                                  "rules can apply.")
                 : QStringLiteral("Saved product selection is better than manual entry because stock and token rules "
                                  "can apply."),
             QStringLiteral("Search supports spelling mistakes and similar product names.")}};
}

GuideInfo quickAddGuide(bool transferSlot, const BillingProduct& product)
{
    const QString best = QStringLiteral("Quick Add is best for high-selling products.");
    // The transfer wording names godown stock as the source, while the bill wording names the
    // saved rate; both put the shared bullet first.
    if (transferSlot)
        return {QStringLiteral("Quick Transfer"),
                QStringLiteral("Adds quantity 1 of ") + nameOf(product) + QStringLiteral(" to the transfer draft."),
                {best, QStringLiteral("It uses godown stock as the source for transfer.")}};
    return {QStringLiteral("Quick Add"),
            QStringLiteral("Adds quantity 1 of ") + nameOf(product) + QStringLiteral(" to the current bill instantly."),
            {best, QStringLiteral("It uses the saved product rate and product rules.")}};
}

GuideInfo guideModeBannerGuide()
{
    return {QStringLiteral("Guide Mode is ON"),
            QStringLiteral("Buttons now explain their use instead of performing actions."),
            {QStringLiteral("Use this mode to learn the billing screen safely."),
             QStringLiteral("Turn it off from the help icon in the top bar when you want to work normally.")}};
}

// Paid, Credit and KOT build one guide and extend it for the long form. Estimate and Token return
// separately for each form, because their summaries differ as well as their bullets. The preset is
// read only for the long Estimate text.
GuideInfo checkoutGuide(BillingCheckoutGuide action, std::string_view businessPreset, bool longForm)
{
    GuideInfo guide;
    switch (action) {
    case BillingCheckoutGuide::Paid:
        guide = {QStringLiteral("Paid Bill"),
                 QStringLiteral("Saves the bill after customer payment."),
                 {QStringLiteral("You can choose Cash, UPI, or split payment."),
                  QStringLiteral("Paid bills update sales reports, payment totals and stock.")}};
        // Appends to the bullets set above: the short form has two, the long form three.
        if (longForm)
            guide.bullets << QStringLiteral("The app can ask whether to print the final receipt.");
        return guide;
    case BillingCheckoutGuide::Credit:
        guide = {QStringLiteral("Credit Bill"),
                 QStringLiteral("Saves the bill under a borrower when the customer has not paid fully."),
                 {QStringLiteral("Borrower name and mobile are required."),
                  QStringLiteral("The amount appears in borrower ledger and outstanding balance.")}};
        if (longForm)
            guide.bullets << QStringLiteral("Collection can be recorded later.");
        return guide;
    case BillingCheckoutGuide::Estimate:
        // The short form says "slot" for every preset and has no bullets; the long form puts the
        // preset's own term there.
        if (!longForm)
            return {QStringLiteral("Estimate"),
                    QStringLiteral("Prints a temporary customer bill without closing the active slot."),
                    {}};
        return {QStringLiteral("Estimate"),
                QStringLiteral("Prints a temporary customer bill without closing the active %1.")
                    .arg(slotTerm(businessPreset)),
                {QStringLiteral("Use this when the customer wants to check the bill before paying."),
                 QStringLiteral("Estimate can include a dynamic UPI QR when printer settings are configured."),
                 QStringLiteral("It does not save the bill as paid or credit.")}};
    case BillingCheckoutGuide::Kot:
        guide = {QStringLiteral("KOT"), QStringLiteral("Prints kitchen/bar preparation order for KOT-enabled items."),
                 {}};
        // Assigns the whole list instead of appending, as the short form starts with none: zero
        // bullets become three.
        if (longForm)
            guide.bullets = {QStringLiteral("Only pending KOT quantity is printed."),
                             QStringLiteral("After successful print, those item quantities become KOT generated."),
                             QStringLiteral("If generated Kitchen KOT items are later reduced, kitchen logs track it.")};
        return guide;
    case BillingCheckoutGuide::Token:
        if (!longForm)
            return {QStringLiteral("Token"), QStringLiteral("Prints old token format for token-enabled items."), {}};
        return {QStringLiteral("Token"),
                QStringLiteral("Prints old token format for token-enabled billing items."),
                {QStringLiteral("Only token-enabled products are included."),
                 QStringLiteral("Printed tokens are stored in the normal token history as from billing."),
                 QStringLiteral("The active bill stays open after token print.")}};
    }
    // Reached only when the action matches no case, and then the guide is still empty. A new
    // enumerator needs its own case that returns.
    return guide;
}

// The page calls this when a button is pressed, not when the bar is built, so the wording follows
// the preset of that moment.
GuideInfo checkoutBarGuide(BillingCheckoutBarGuide action, std::string_view businessPreset)
{
    // Merge and Shift use the term, the three transfer actions the label; each case needs just one
    // of them.
    const QString term = slotTerm(businessPreset);
    const QString label = transferLabel(businessPreset);
    switch (action) {
    case BillingCheckoutBarGuide::Merge:
        return {QStringLiteral("Merge Slot"),
                QStringLiteral("Combines the current bill into another active %1.").arg(term),
                {QStringLiteral("Use when two bills should be paid together."),
                 QStringLiteral("Items and totals are merged into the target %1.").arg(term)}};
    case BillingCheckoutBarGuide::Shift:
        // A single arg() fills both %1 markers: with the term "table" it reads "from one table to
        // another empty table".
        return {QStringLiteral("Shift Slot"),
                QStringLiteral("Moves the current active bill from one %1 to another empty %1.").arg(term),
                {QStringLiteral("Use when the bill was started on the wrong %1.").arg(term),
                 QStringLiteral("Target %1 must be available.").arg(term)}};
    case BillingCheckoutBarGuide::TransferSaveAndPrint:
        return {QStringLiteral("Save & Print ") + label,
                QStringLiteral("Finalizes godown to counter transfer and prints a saved transfer slip."),
                {QStringLiteral("Use this when stock transfer should be saved and physically verified."),
                 QStringLiteral("Creates the same saved stock transfer record as Save.")}};
    case BillingCheckoutBarGuide::TransferSave:
        return {QStringLiteral("Save ") + label,
                QStringLiteral("Finalizes godown to counter transfer without printing."),
                {QStringLiteral("Moves selected product quantities from godown stock to counter stock."),
                 QStringLiteral("Creates a stock transfer record visible in Bills and Logs.")}};
    case BillingCheckoutBarGuide::TransferPrintOnly:
        // The title keeps the label's capitals while the summary lowers them to fit mid-sentence:
        // "Stock Transfer" gives "Print Stock Transfer Only" and "the current stock transfer
        // draft".
        return {QStringLiteral("Print ") + label + QStringLiteral(" Only"),
                QStringLiteral("Prints the current ") + label.toLower() + QStringLiteral(" draft without saving it."),
                {QStringLiteral("Use this only when someone needs a paper check before final save."),
                 QStringLiteral("Stock transfer is not finalized by print-only action.")}};
    }
    // A value outside the enumerators gets an empty guide.
    return {};
}

} // namespace billing_dashboard_screen
