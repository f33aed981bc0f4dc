/*
 * Builds a borrower row, name over mobile number, and wraps it in a tile that can be tapped. The
 * tile's selected state is fixed at construction, where it decides the background and the check
 * mark, so a list shows a new selection by building new tiles.
 */
#include "screens/billing_dashboard/shared/borrower_search_tile.h"

#include "components/elided_label.h"
#include "components/tap_target.h"
#include "screens/billing_dashboard/shared/dashboard_icons.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/logic/borrower_collections.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace billing_parties {

using namespace billing_dashboard_screen;

// The labels are children of `row`, but the returned layout has no parent yet: the caller must add
// it to a layout, as the tile does with addLayout().
QVBoxLayout* borrowerRowTexts(QWidget* row, const BillingParty& borrower, const QString& nameObjectName,
                              const QString& phoneObjectName)
{
    const DashboardColors c = dashboardColors();
    auto* texts = new QVBoxLayout;
    // Stored names are shown as typed, never read as markup.
    auto* name = ElidedLabel::make(QString::fromStdString(borrower.name), nameObjectName, row);
    name->setStyleSheet(QStringLiteral("font-weight: bold; color: %1;").arg(cssColor(c.text)));
    auto* phone = new QLabel(row);
    // Set explicitly, because a QLabel by default guesses from the text whether it is rich text.
    phone->setTextFormat(Qt::PlainText);
    phone->setText(QString::fromStdString(borrowerPhoneLine(borrower)));
    phone->setObjectName(phoneObjectName);
    phone->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(cssColor(c.mutedText)));
    texts->addWidget(name);
    texts->addWidget(phone);
    return texts;
}

BorrowerSearchTile::BorrowerSearchTile(const BillingParty& borrower, bool selected, std::function<void()> onTap,
                                       QWidget* parent)
    : QFrame(parent), borrower_(borrower), selected_(selected)
{
    setObjectName("borrowerSearchTile");
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_StyledBackground);
    const DashboardColors c = dashboardColors();
    // The selector names this object, so the labels inside do not take the background and rounding
    // as well.
    setStyleSheet(QStringLiteral("QFrame#borrowerSearchTile { background: %1; border-radius: 6px; }")
                      .arg(selected ? cssColor(c.borrowerPanel) : QStringLiteral("transparent")));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    QVBoxLayout* texts = borrowerRowTexts(this, borrower, QStringLiteral("borrowerTileName"),
                                          QStringLiteral("borrowerTilePhone"));
    texts->setSpacing(1);
    // The stretch gives the texts the spare width, which keeps the check mark at the right edge.
    row->addLayout(texts, 1);
    if (selected) {
        auto* check = new QLabel(this);
        check->setObjectName("borrowerTileCheck");
        check->setPixmap(dashboardIconPixmap(DashboardIcon::CheckCircle, c.borrowerAccent, 20));
        row->addWidget(check);
    }
    TapTarget::attach(this, std::move(onTap));
}

} // namespace billing_parties
