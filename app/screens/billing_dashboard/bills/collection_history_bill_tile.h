#pragma once

#include "services/billing_store/billing_store_snapshot.h"

#include <QFrame>

namespace billing_bills {

// A borrower collection in the bills history, in teal; a click opens its
// details. Object names: collectionHistoryBillTile, collectionHistoryTitle,
// collectionHistoryLine, collectionHistoryNote, collectionHistoryAmount.
class CollectionHistoryBillTile : public QFrame
{
    Q_OBJECT
public:
    explicit CollectionHistoryBillTile(BillingRecordPtr<BillingCollection> collection, QWidget* parent = nullptr);

    // Opens the collection details (what a click does).
    void openDetails();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    BillingRecordPtr<BillingCollection> collection_;
};

} // namespace billing_bills
