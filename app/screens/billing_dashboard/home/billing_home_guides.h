#pragma once

// The guide sheets of the billing home: what an action shows instead of
// running while guide mode is on. The wording follows the business preset
// (tables or hold bills, GTC or Stock Transfer, KOT or not) and whether the
// transfer slot is selected.

#include "screens/billing_dashboard/shared/guide_sheet.h"
#include "models/billing_catalogue_records.h"

#include <string_view>

namespace billing_dashboard_screen {

// The actions the keyboard and the checkout bar both run. The keys show the
// short guide, the bar's buttons the long one.
enum class BillingCheckoutGuide
{
    Paid,
    Credit,
    Estimate,
    Kot,
    Token,
};

// The checkout bar's other actions; their guides have one form only.
enum class BillingCheckoutBarGuide
{
    Merge,
    Shift,
    TransferSaveAndPrint,
    TransferSave,
    TransferPrintOnly,
};

// The entry quantity buttons (false), or the quantity buttons of a bill line
// and the tap on a line (true).
GuideInfo quantityGuide(bool currentItem);
GuideInfo addItemGuide(std::string_view businessPreset, bool transferSlot);
// Names the slot by the preset's default label, never its custom name.
GuideInfo slotGuide(std::string_view businessPreset, int slot);
GuideInfo cameraScannerGuide();
GuideInfo productSuggestionGuide(std::string_view businessPreset, const BillingProduct& product);
GuideInfo quickAddGuide(bool transferSlot, const BillingProduct& product);
GuideInfo guideModeBannerGuide();
GuideInfo checkoutGuide(BillingCheckoutGuide action, std::string_view businessPreset, bool longForm);
GuideInfo checkoutBarGuide(BillingCheckoutBarGuide action, std::string_view businessPreset);

} // namespace billing_dashboard_screen
