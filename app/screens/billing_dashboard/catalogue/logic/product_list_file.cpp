/*
 * Turns the catalogue into a JSON export file and reads such a file, or a bare array of products,
 * back. Writing goes from payload to text to an atomic write under a stamped name. Reading takes
 * two steps: the first collects the products and merges repeated ids, the second settles the ids
 * so that no two results share one. The decoded list is only returned; putting it into the store
 * is left to the caller.
 */
#include "screens/billing_dashboard/catalogue/logic/product_list_file.h"

#include "services/billing_store/billing_store_service.h"
#include "utils/atomic_file.h"
#include "utils/outside_json.h"
#include "utils/text_utils.h"

#include <cerrno>
#include <map>
#include <set>
#include <stdexcept>
#include <unordered_map>

namespace fs = std::filesystem;

namespace billing_dashboard_screen {

BillingJson productExportPayload(BillingRecordSpan<BillingProduct> products,
                                 const BillingDateTime& exportedAt)
{
    BillingJson list = BillingJson::array();
    for (const BillingRecordPtr<BillingProduct>& product : products)
        list.push_back(product->toJson());
    BillingJson payload = BillingJson::object();
    payload["type"] = kProductExportType;
    payload["version"] = 1;
    payload["exportedAt"] = exportedAt.toIsoString();
    payload["productCount"] = products.size();
    payload["products"] = std::move(list);
    return payload;
}

std::string encodeProductExport(BillingRecordSpan<BillingProduct> products,
                                const BillingDateTime& exportedAt)
{
    // A damaged name is written with a replacement character rather than
    // failing the whole export.
    return productExportPayload(products, exportedAt).dump(2, ' ', false, BillingJson::error_handler_t::replace);
}

std::string productExportFileName(const BillingDateTime& stamp)
{
    // Windows allows no colon in a file name, so a time of 14:05:09 goes into the name as
    // 14-05-09.
    std::string text = stamp.toIsoString();
    for (char& c : text)
        if (c == ':')
            c = '-';
    return "pelmar_billing_products_" + text + ".json";
}

std::vector<BillingRecordPtr<BillingProduct>> decodeImportedProducts(std::string_view text)
{
    const BillingJson document = outside_json::parse(text);
    // Points into `document`, which must therefore stay alive until the loop over the elements is
    // done.
    const BillingJson* list = nullptr;
    if (document.is_array()) {
        list = &document;
    } else if (document.is_object()) {
        // Only "products" is looked at; the type, version and count written by the export play no
        // part in reading.
        const auto found = document.find("products");
        if (found != document.end() && found->is_array())
            list = &*found;
    }
    if (!list)
        return {};

    struct Decoded
    {
        BillingProduct product;
        // True when the file itself spells out an id; false when the key is absent or null and the
        // reader had to make one.
        bool idGiven;
    };
    std::vector<Decoded> withIds;
    std::unordered_map<std::string, std::size_t> placeOfId;
    std::vector<BillingProduct> blankIds;
    std::vector<std::size_t> generatedAt;
    for (const BillingJson& element : *list) {
        if (!element.is_object())
            continue;
        const auto id = element.find("id");
        const bool idGiven = id != element.end() && !id->is_null();
        BillingProduct product = BillingProduct::fromJson(element);
        if (text_utils::trim(product.name).empty())
            continue;
        // Blank ids are set aside because they would all count as the same id below and collapse
        // into one product.
        if (text_utils::trim(product.id).empty()) {
            blankIds.push_back(std::move(product));
            continue;
        }
        // The stored number is the place the product is about to take. With ids A, B, A the places
        // are 0 and 1, and the third entry overwrites place 0, giving the last A and then B.
        const auto [place, inserted] = placeOfId.try_emplace(product.id, withIds.size());
        if (inserted)
            withIds.push_back({std::move(product), idGiven});
        else
            withIds[place->second] = {std::move(product), idGiven};
    }

    // Ids the reader made for entries without one could meet an id the file
    // spells out; each made id is renewed until it is unique.
    std::set<std::string> taken;
    // The file's own ids are all reserved before a made one is tested, so a made id gives way even
    // to a given id further down.
    for (const Decoded& entry : withIds)
        if (entry.idGiven)
            taken.insert(entry.product.id);
    const auto freshId = [&taken] {
        std::string id = BillingStoreService::newId();
        while (taken.count(id))
            id = BillingStoreService::newId();
        taken.insert(id);
        return id;
    };

    std::vector<BillingRecordPtr<BillingProduct>> result;
    result.reserve(withIds.size() + blankIds.size());
    for (Decoded& entry : withIds) {
        // Given ids are already in `taken`, so only made ones are tried; a failed insert means a
        // clash.
        if (!entry.idGiven && !taken.insert(entry.product.id).second)
            entry.product.id = freshId();
        result.push_back(std::make_shared<const BillingProduct>(std::move(entry.product)));
    }
    for (BillingProduct& product : blankIds)
        result.push_back(std::make_shared<const BillingProduct>(product.copyWith({.id = freshId()})));
    return result;
}

fs::path writeProductExport(const fs::path& temporaryFolder,
                            BillingRecordSpan<BillingProduct> products,
                            const BillingDateTime& exportedAt, const BillingDateTime& fileStamp)
{
    const fs::path file = privateExportFolder(temporaryFolder) / productExportFileName(fileStamp);
    atomic_file::writeFileAtomically(file, encodeProductExport(products, exportedAt));
    return file;
}

} // namespace billing_dashboard_screen
