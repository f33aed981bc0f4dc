#pragma once

#include "models/billing_catalogue_records.h"

#include <QFrame>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace billing_parties {

// The texts of a borrower row: the name in bold on one line, ending in an
// ellipsis when it does not fit (its tooltip holds the whole name), over the
// mobile number (or "No mobile number"), small and muted.
QVBoxLayout* borrowerRowTexts(QWidget* row, const BillingParty& borrower, const QString& nameObjectName,
                              const QString& phoneObjectName);

// One borrower row of a search list: the name in bold, the mobile number (or
// "No mobile number") small and muted below it; a selected row has the
// borrower panel ground and a check mark. A click, or Enter or Space once
// the keys reached it, runs onTap.
class BorrowerSearchTile : public QFrame
{
    Q_OBJECT
public:
    BorrowerSearchTile(const BillingParty& borrower, bool selected, std::function<void()> onTap,
                       QWidget* parent = nullptr);

    const BillingParty& borrower() const { return borrower_; }
    bool isSelected() const { return selected_; }

private:
    BillingParty borrower_;
    bool selected_;
};

} // namespace billing_parties
