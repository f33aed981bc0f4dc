#pragma once

#include "services/print_design/designed_receipt_inputs.h"
#include "services/printer_service/billing_print_profile.h"

// Internal to the print service.
namespace printer_detail {

// What the designed-page builders read of a print profile: the shop's
// details, the item name case and every document's layout.
DesignedReceiptProfile designedReceiptProfile(const BillingPrintProfile& profile);

} // namespace printer_detail
