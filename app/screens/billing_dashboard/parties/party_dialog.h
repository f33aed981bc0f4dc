#pragma once

#include <QFuture>

#include "models/billing_catalogue_records.h"

#include <functional>

#include <optional>
#include <string_view>

class QWidget;

namespace billing_parties {

// Saves the finished party; the future ends once it is saved, or holds the
// failure, whose what() is what the user is told of it.
using SaveParty = std::function<QFuture<void>(const BillingParty&)>;

// "Add Supplier" / "Edit Borrower": the name and the phone (a borrower's
// mobile number is required) of a new party of `partyType`, or of `party`
// when one is given, whose id and type stay. None on Cancel; a bad entry
// keeps the dialog open with a message. With `saveParty` the form saves the
// party before it closes, and a refused save keeps it open with everything
// typed, saying why.
std::optional<BillingParty> showPartyDialog(QWidget* parent, const BillingParty* party, std::string_view partyType,
                                            SaveParty saveParty = {});

} // namespace billing_parties
