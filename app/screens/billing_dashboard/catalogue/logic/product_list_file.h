#pragma once

#include "utils/private_export_folder.h"

// The product list file: the whole catalogue as one JSON document, written by
// "Export Products" and read back by "Import Products", so a shop can move its
// catalogue to another machine or keep it as a backup.

#include "models/billing_date_time.h"
#include "models/billing_json.h"
#include "services/billing_store/billing_record_span.h"
#include "services/billing_store/billing_store_snapshot.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace billing_dashboard_screen {

inline constexpr std::string_view kProductExportType = "pelmar_billing_products_export";
inline constexpr std::string_view kProductExportShareText = "PELMAR billing products backup";

// {"type", "version": 1, "exportedAt", "productCount", "products"}, the
// products in catalogue order.
BillingJson productExportPayload(BillingRecordSpan<BillingProduct> products,
                                 const BillingDateTime& exportedAt);

// The payload as file text: indented by two spaces, UTF-8.
std::string encodeProductExport(BillingRecordSpan<BillingProduct> products,
                                const BillingDateTime& exportedAt);

// "pelmar_billing_products_2026-03-05T14-05-09.123.json".
std::string productExportFileName(const BillingDateTime& stamp);

// The products of an export file or of a bare array of product objects, in
// file order. Elements that are not objects and products without a name are
// dropped; a repeated id keeps the first one's place with the last one's
// data; products with a blank id get fresh ids and come last. Every id made
// here differs from every other id of the result. A document of any other
// shape gives an empty list; text that is not JSON throws
// BillingJson::parse_error.
std::vector<BillingRecordPtr<BillingProduct>> decodeImportedProducts(std::string_view text);

// Exports share one private folder of the user with the token price list.
using private_export_folder::privateExportFolder;

// Writes the export of `products` into the private folder under its exact
// name (replacing a file of the same name) and gives the file's path.
std::filesystem::path writeProductExport(const std::filesystem::path& temporaryFolder,
                                         BillingRecordSpan<BillingProduct> products,
                                         const BillingDateTime& exportedAt, const BillingDateTime& fileStamp);

} // namespace billing_dashboard_screen
