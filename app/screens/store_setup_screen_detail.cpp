/*
 * Answers the setup screen's questions about business profiles and email addresses, with no
 * widgets and no changing state. The label, description and normalizing functions share one lookup
 * in a constant table, so an unknown key falls back to the same profile in all three. The email
 * check stands apart and works on its own trimmed copy.
 */
#include "screens/store_setup_screen_detail.h"

#include "utils/text_utils.h"

#include <algorithm>

namespace store_setup_screen_detail {

namespace {

struct BusinessProfile
{
    std::string_view key;
    std::string_view label;
    std::string_view description;
};

// The first entry is the fallback for unknown keys, so "general" must stay on top. A key added
// only to kBusinessProfileKeys would show the texts of General Retail.
constexpr std::array<BusinessProfile, 9> kProfiles = {{
    {"general", "General Retail", "Fast billing, barcode, stock, credit, purchases and reports for most shops."},
    {"restaurant", "Restaurant", "Table sections, KOT, token, counter stock and purchase workflow."},
    {"liquor", "Liquor / Bar", "Bottle, peg and loose ml stock deduction with billing and reports."},
    {"kirana", "Kirana / Dairy", "Weight and liquid stock with kg, gram and ml product setup."},
    {"clothing", "Clothing", "Piece-based stock, clean product fields and fast billing."},
    {"hardware", "Hardware", "Retail and bulk billing with stock and supplier ledger."},
    {"pharmacy", "Pharmacy", "Barcode billing, stock alerts and customer credit."},
    {"wholesale", "Wholesale", "Bulk sales, credit ledger, purchases and reports."},
    {"services", "Services", "Simple billing, collections, expenses and reports."},
}};

const BusinessProfile& profileFor(std::string_view key)
{
    const auto found = std::find_if(kProfiles.begin(), kProfiles.end(),
                                    [key](const BusinessProfile& profile) { return profile.key == key; });
    return found == kProfiles.end() ? kProfiles.front() : *found;
}

} // namespace

std::string_view businessProfileLabel(std::string_view key)
{
    return profileFor(key).label;
}

std::string_view businessProfileDescription(std::string_view key)
{
    return profileFor(key).description;
}

std::string normalizedBusinessProfile(std::string_view key)
{
    return std::string(profileFor(key).key);
}

bool isValidEmail(std::string_view text)
{
    const std::string address = text_utils::trim(text);
    const std::size_t at = address.find('@');
    if (at == std::string::npos || at == 0 || address.find('@', at + 1) != std::string::npos)
        return false;
    // This view points into address, which must outlive it. The loop skips the first and last
    // characters: "b.c" passes at i = 1, while ".com" and "b." fail. Writing i + 1 < size() avoids
    // the unsigned wrap that size() - 1 would give for an empty domain.
    const std::string_view domain = std::string_view(address).substr(at + 1);
    // A dot with at least one character before it and one after it.
    for (std::size_t i = 1; i + 1 < domain.size(); ++i)
        if (domain[i] == '.')
            return true;
    return false;
}

} // namespace store_setup_screen_detail
