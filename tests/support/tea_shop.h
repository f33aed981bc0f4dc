#pragma once

#include "screens/billing_dashboard/shared/logic/bill_draft.h"
#include "services/billing_store/billing_store_snapshot.h"

#include <memory>
#include <utility>
#include <vector>

namespace pelmar_test {

// A one-product shop: tea at 15 with 100 on the counter and a barcode a
// scanner can type, its open bills teas, its next bill #42.
inline constexpr const char* kTeaCode = "8901001";

inline BillingRecordPtr<BillingProduct> teaProduct()
{
    BillingProduct p;
    p.id = "tea";
    p.name = "Tea";
    p.salePrice = 15;
    p.counterStock = 100;
    p.barcode = kTeaCode;
    return std::make_shared<const BillingProduct>(p);
}

// The stored open bill of slot `slot`: `quantity` teas.
inline BillingRecordPtr<BillingDraft> teaDraft(int slot, int quantity)
{
    billing_home::BillDraft draft(slot);
    draft.items = {billing_home::BillItem({.productId = "tea", .productName = "Tea", .quantity = quantity, .rate = 15})};
    return std::make_shared<const BillingDraft>(draft.toStoredDraft());
}

inline BillingStoreSnapshot teaShop(std::vector<BillingRecordPtr<BillingDraft>> drafts)
{
    BillingStoreSnapshot::Changes changes;
    changes.products = makeRecordList<BillingProduct>({teaProduct()});
    changes.drafts = makeRecordList(std::move(drafts));
    changes.nextBillNumber = 42;
    return BillingStoreSnapshot::empty().copyWith(changes);
}

} // namespace pelmar_test
