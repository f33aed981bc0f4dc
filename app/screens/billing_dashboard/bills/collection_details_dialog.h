#pragma once

#include "models/billing_payment_records.h"

#include <QDialog>

namespace billing_bills {

// "Collection Bill": receipt code, date, borrower, payment, amount and note.
// Object names: collectionDetailsDialog, one collectionDetailsLine per line,
// collectionDetailsCloseButton.
class CollectionDetailsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CollectionDetailsDialog(const BillingCollection& collection, QWidget* parent = nullptr);
};

} // namespace billing_bills
