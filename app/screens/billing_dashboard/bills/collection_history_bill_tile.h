#pragma once

#include "services/billing_store/billing_store_snapshot.h"

#include "screens/billing_dashboard/shared/tappable_frame.h"

namespace billing_bills {

// A borrower collection in the bills history, in teal; a click opens its
// details. Object names: collectionHistoryBillTile, collectionHistoryTitle,
// collectionHistoryLine, collectionHistoryNote, collectionHistoryAmount.
class CollectionHistoryBillTile : public billing_parties::TappableFrame
{
    Q_OBJECT
public:
    explicit CollectionHistoryBillTile(BillingRecordPtr<BillingCollection> collection, QWidget* parent = nullptr);

    // Opens the collection details (what a click does).
    void openDetails();

private:
    BillingRecordPtr<BillingCollection> collection_;
};

} // namespace billing_bills
