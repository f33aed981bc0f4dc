#pragma once

#include "services/billing_store/billing_store_snapshot.h"

#include <QListView>
#include <QPersistentModelIndex>

#include <vector>

namespace billing_dashboard_screen {

// The product rows of the products page. A row (the product tile) shows the
// name, the subtitle of productTileSubtitle(), "Rs {price}" and a red delete
// icon; a click on the icon asks to delete, a click elsewhere to edit. Rows
// are painted, not widgets, so a catalogue of many thousand products scrolls
// and filters without delay.
//
// From the keyboard the list is one Tab stop whose current row is outlined:
// the arrows move it, Enter or Space edit its product and Delete asks to
// delete it, as the icon does.
//
// Object name: productList.
class ProductListView : public QListView
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 66;

    explicit ProductListView(QWidget* parent = nullptr);

    void setProducts(std::vector<BillingRecordPtr<BillingProduct>> products);
    const std::vector<BillingRecordPtr<BillingProduct>>& products() const;

    // Where the row of `row` and its delete icon are, in viewport coordinates.
    QRect rowRect(int row) const;
    static QRect deleteRect(const QRect& rowRect);

signals:
    void editRequested(const BillingRecordPtr<BillingProduct>& product);
    void deleteRequested(const BillingRecordPtr<BillingProduct>& product);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Model;
    class TileDelegate;
    Model* model_;
    // Where the left button went down: a click is a press and a release on
    // the same row.
    QPersistentModelIndex pressedRow_;
};

} // namespace billing_dashboard_screen
