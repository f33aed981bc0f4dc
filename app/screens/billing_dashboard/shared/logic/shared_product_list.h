#pragma once

// The catalogue as the billing home hands it from part to part on every
// refresh. A busy shop's 50,000 products are copied once, when the store's
// list changes, not by every refresh and every part that reads them.

#include "models/billing_catalogue_records.h"
#include "services/billing_store/billing_store_snapshot.h"

#include <memory>
#include <vector>

namespace billing_home {

using ProductList = std::vector<BillingRecordPtr<BillingProduct>>;

// A product list that nobody changes, shared by its copies: a copy costs one
// pointer. It reads as the list itself.
class SharedProductList
{
public:
    SharedProductList() = default;
    // Implicit: a list made by hand is handed on as such.
    SharedProductList(ProductList products) : list_(std::make_shared<const ProductList>(std::move(products))) {}

    const ProductList& get() const { return list_ ? *list_ : emptyList(); }
    operator const ProductList&() const { return get(); }
    const ProductList& operator*() const { return get(); }
    const ProductList* operator->() const { return &get(); }

    // The same products at every place; one list shared compares at once.
    bool operator==(const SharedProductList& other) const { return list_ == other.list_ || get() == other.get(); }

private:
    static const ProductList& emptyList()
    {
        static const ProductList empty;
        return empty;
    }

    std::shared_ptr<const ProductList> list_;
};

} // namespace billing_home
