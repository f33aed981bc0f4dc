#pragma once

#include "screens/billing_dashboard/shared/logic/catalogue_texts.h"

#include <QFrame>

class QLabel;
class QProgressBar;
class QPushButton;

namespace billing_dashboard_screen {

// The "Stock barcode status" card of the products page, computed over the
// whole catalogue: the ready line, "Assign" (enabled while any stock item
// lacks a barcode), the "Missing" filter chip (enabled while any lacks one or
// while it is on, so it can always be cleared), a progress bar and the two
// count pills.
//
// Object names: barcodeCoverageCard, barcodeCoverageLine, assignBarcodesButton,
// missingBarcodeChip, barcodeCoverageProgress, withBarcodePill,
// missingBarcodePill.
class BarcodeCoverageCard : public QFrame
{
    Q_OBJECT
public:
    explicit BarcodeCoverageCard(QWidget* parent = nullptr);

    void setState(const BarcodeCoverage& coverage, bool missingOnly);

    QString line() const;

signals:
    void assignRequested();
    void missingOnlyToggled(bool on);

private:
    void applyColors();

    QLabel* line_;
    QPushButton* assign_;
    QPushButton* missing_;
    QProgressBar* progress_;
    QLabel* withPill_;
    QLabel* missingPill_;
};

} // namespace billing_dashboard_screen
