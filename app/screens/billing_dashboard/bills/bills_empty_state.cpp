/*
 * Stacks a fixed notice above exactly one of two cards, chosen by whether there are draft rows.
 * Both cards get their frame and text colours from one helper, whose style sheet relies on the
 * object name and on a "muted" property that the card builders set on their labels. The button on
 * either card runs the same callback. Drafts and colours are read once during construction, so a
 * changed summary needs a new widget.
 */
#include "screens/billing_dashboard/bills/bills_empty_state.h"

#include "components/elided_label.h"
#include "screens/billing_dashboard/bills/bills_view_kit.h"
#include "screens/billing_dashboard/shared/dashboard_dialog_kit.h"
#include "screens/billing_dashboard/shared/dashboard_icons.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/view_kit.h"

#include <QBoxLayout>
#include <QPushButton>

namespace billing_bills {

namespace {

using view_kit::iconTile;
using view_kit::label;
using view_kit::qs;
using billing_dashboard_screen::cssColor;
using billing_dashboard_screen::DashboardIcon;
using billing_dashboard_screen::dashboardIconPixmap;

// The name serves both as object name and as style selector. QLabel derives from QFrame, so a
// selector without the name would draw the border and rounded corners around each label inside the
// card as well.
QFrame* card(const char* name, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setAttribute(Qt::WA_StyledBackground);
    const auto colors = billing_dashboard_screen::dashboardColors();
    // The rule with the property is more specific than the plain QLabel rule, so a label marked as
    // muted takes the muted colour and the rest keep the normal text colour.
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background-color: %2; border: 1px solid %3; border-radius: 12px; }"
                                        "QLabel { background: transparent; color: %4; }"
                                        "QLabel[muted=\"true\"] { color: %5; }")
                             .arg(frame->objectName(), cssColor(colors.surface), cssColor(colors.sectionBorder),
                                  cssColor(colors.text), cssColor(colors.mutedText)));
    return frame;
}

QWidget* nextStepCard(const std::function<void()>& openBilling, QWidget* parent)
{
    QFrame* frame = card("billsNextStepCard", parent);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(14, 12, 14, 12);
    const QColor accent = billing_dashboard_screen::pcAccentColor();
    // Top alignment keeps the icon beside the title when the text below wraps over several lines.
    row->addWidget(iconTile(dashboardIconPixmap(DashboardIcon::PointOfSale, accent, 40), accent, frame), 0,
                   Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->addWidget(label(QStringLiteral("Start a bill"), "billsNextStepTitle", frame, true));
    QLabel* text = label(QStringLiteral("Add products in Billing, then save the slot as Paid or Credit to create bill "
                                        "history."),
                         "billsNextStepText", frame);
    // Without wrapping, the long sentence would set the minimum width of the card.
    text->setWordWrap(true);
    // Set while the card is still being built. Qt does not re-evaluate a property selector by
    // itself once a widget has been polished, so changing this later would also need a restyle.
    text->setProperty("muted", true);
    column->addWidget(text);
    QPushButton* open = billing_dashboard_screen::dialog_kit::outlinedButton(frame, "billsOpenBillingButton",
                                                                             QStringLiteral("Open Billing"));
    // The callback is copied into the handler because the parameter is a reference that need not
    // outlive construction. Calling an empty std::function throws, hence the test: without a
    // callback the click does nothing.
    QObject::connect(open, &QPushButton::clicked, frame, [openBilling] {
        if (openBilling)
            openBilling();
    });
    // Left alignment keeps the button at its own width instead of stretching it across the column.
    column->addWidget(open, 0, Qt::AlignLeft);
    row->addLayout(column, 1);
    return frame;
}

// A header with icon, titles and button comes first, then one line per draft in the order given,
// then the note. The number of rows is not limited here.
QWidget* activeDraftsCard(const ActiveDraftsSummary& drafts, const std::function<void()>& openBilling,
                          QWidget* parent)
{
    QFrame* frame = card("billsActiveDraftsCard", parent);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    auto* tile = new QLabel(frame);
    tile->setObjectName(QStringLiteral("billsActiveDraftsIcon"));
    tile->setPixmap(dashboardIconPixmap(DashboardIcon::History, QColor(0xFFE5A443), 24));
    tile->setAlignment(Qt::AlignCenter);
    // The 24 pixel icon is centred in a 40 pixel square, which leaves 8 pixels on each side.
    tile->setFixedSize(40, 40);
    // This sheet names the label itself, so it overrides the transparent label background set by
    // the card. Its colours are fixed and do not follow the theme, unlike those of the card.
    tile->setStyleSheet(QStringLiteral("QLabel#billsActiveDraftsIcon { background-color: #FFF7EC; border: 1px solid"
                                       " #E8BF83; border-radius: 10px; }"));
    header->addWidget(tile, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->addWidget(label(QStringLiteral("Active drafts are saved"), "billsActiveDraftsTitle", frame, true));
    QLabel* line = label(qs(drafts.line), "billsActiveDraftsLine", frame);
    line->setProperty("muted", true);
    titles->addWidget(line);
    header->addLayout(titles, 1);
    QPushButton* finish = billing_dashboard_screen::dialog_kit::filledButton(frame, "billsFinishBillButton",
                                                                             QStringLiteral("Finish Bill"));
    finish->setIcon(QIcon(dashboardIconPixmap(DashboardIcon::PointOfSale, Qt::white, 18)));
    // The callback takes no argument, so the click does not tell it which draft to finish, even
    // when several are listed.
    QObject::connect(finish, &QPushButton::clicked, frame, [openBilling] {
        if (openBilling)
            openBilling();
    });
    header->addWidget(finish, 0, Qt::AlignVCenter);
    column->addLayout(header);
    const QColor accent = billing_dashboard_screen::pcAccentColor();
    for (const ActiveDraftRow& draft : drafts.rows) {
        auto* row = new QWidget(frame);
        row->setObjectName(QStringLiteral("billsActiveDraftRow"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 2, 0, 2);
        // The label takes the spare width, which pushes the item text and the amount to the right
        // edge of the row.
        layout->addWidget(ElidedLabel::make(qs(draft.label), QStringLiteral("billsActiveDraftLabel"), row), 1);
        QLabel* items = label(qs(draft.items), "billsActiveDraftItems", row);
        items->setProperty("muted", true);
        layout->addWidget(items);
        layout->addWidget(label(qs(draft.amount), "billsActiveDraftAmount", row, true, accent));
        column->addWidget(row);
    }
    QLabel* note = label(QStringLiteral("To show in Bills & Returns, open the draft slot and press Paid or Credit."),
                         "billsActiveDraftsNote", frame);
    note->setWordWrap(true);
    note->setProperty("muted", true);
    column->addWidget(note);
    return frame;
}

} // namespace

BillsEmptyState::BillsEmptyState(const ActiveDraftsSummary& drafts, std::function<void()> openBilling,
                                 QWidget* parent)
    : QWidget(parent)
{
    setObjectName("billsEmptyState");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new billing_dashboard_screen::InlineEmptyState(
        DashboardIcon::Receipt, QStringLiteral("No saved bills yet"),
        QStringLiteral("Bills and returns appear here after you press Paid or Credit from the Billing screen. Added "
                       "items stay as active drafts until the bill is saved."),
        this));
    // The rows decide, not the summary line: two drafts give the drafts card with two rows, none
    // gives the card for starting a bill.
    if (drafts.rows.empty())
        column->addWidget(nextStepCard(openBilling, this));
    else
        column->addWidget(activeDraftsCard(drafts, openBilling, this));
}

} // namespace billing_bills
