#pragma once

#include "services/billing_store/billing_store_snapshot.h"

#include <QListView>

#include <cstddef>
#include <optional>
#include <vector>

class QPropertyAnimation;

// The product column of the exchange item dialog: one painted row per
// product (name, category and counter stock, sale price), the selected
// product in a strong accent and the keyboard highlight in a light one.
// Rows are painted, not built as widgets, so a large catalogue costs no
// widgets per keystroke. A click reports the row through clicked().
class ExchangeProductList : public QListView
{
public:
    using ProductPtr = BillingRecordPtr<BillingProduct>;

    static constexpr int kRowHeight = 72;

    explicit ExchangeProductList(QWidget* parent = nullptr);
    ~ExchangeProductList() override;

    void setRows(std::vector<ProductPtr> products, std::optional<std::size_t> highlight, const ProductPtr& selected);
    std::size_t rowCount() const;

    // Scrolls just enough to show the row whole, over 120 ms.
    void scrollRowIntoView(std::size_t row);

private:
    class Model;
    class Delegate;

    Model* model_;
    QPropertyAnimation* scroll_;
};
