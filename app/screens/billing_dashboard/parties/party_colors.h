#pragma once

#include <QColor>
#include <QString>

// The colours that carry a meaning on the party screens, the same in both
// appearances.
namespace billing_parties::party_colors {

// Nothing owed, money received, a cleared bill.
inline const QColor kSettled{0xFF0F7B5F};
// Money owed by a borrower, a supplier still to be paid.
inline const QColor kOwed{0xFFD8452F};
// A purchase, a bill still open.
inline const QColor kPending{0xFFC45A1D};
// The running balance of a ledger line.
inline const QColor kBalance{0xFF063B35};

// The colour at an opacity as a style sheet value.
inline QString tint(const QColor& color, double opacity)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(opacity, 'f', 2));
}

} // namespace billing_parties::party_colors
