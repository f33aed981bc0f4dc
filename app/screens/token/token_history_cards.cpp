/*
 * Builds the widgets of the history page from token data: a header card for one date and a card
 * for one token. Both are filled once in their constructors and keep no link to the data, so a
 * change is shown by building new cards. Clicks leave through the callbacks handed in, which are
 * copied into the button connections. A token line is known to the outside only by its running
 * number, given in the order the rows are added.
 */
#include "screens/token/token_history_cards.h"

#include "components/elided_label.h"
#include "screens/token/logic/token_cycle_figures.h"
#include "screens/token/token_page_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace token_history_cards {

using namespace token_page_kit;

namespace {

const QColor kDanger("#DC2626");
const QColor kTeal("#0D9488");

// Starts from the widget's current font, so family and style are kept. The scale multiplies the
// point size, 10 points at 1.15 giving 11.5, and so needs a font sized in points: pointSizeF() is
// -1 for one sized in pixels.
QFont boldOf(const QWidget* widget, double scale = 1.0)
{
    QFont font = widget->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * scale);
    return font;
}

// Draws the line through the text by font; the property changes nothing by itself and is there for
// a style sheet rule to match.
void strike(QLabel* label)
{
    QFont font = label->font();
    font.setStrikeOut(true);
    label->setFont(font);
    label->setProperty("danger", true);
}

// Used for the issued token and for each later modification, so both show title, code and time in
// the same three lines.
QWidget* sectionHeader(const QString& title, const QString& subtitle, const BillingDateTime& time, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    auto* heading = new QLabel(title, box);
    heading->setFont(boldOf(heading));
    auto* sub = new QLabel(subtitle, box);
    sub->setObjectName("sectionHeaderSubtitle");
    auto* stamp = new QLabel(QString::fromStdString(token_cycles::formatDateTime(time)), box);
    stamp->setProperty("muted", true);
    QFont small = stamp->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    stamp->setFont(small);
    column->addWidget(heading);
    column->addWidget(sub);
    column->addWidget(stamp);
    return box;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setProperty("tokenDivider", true);
    return line;
}

// An unknown mode is no error: it gets the help icon, and the card still prints the mode's own
// text beside it.
DashboardIcon modeIcon(const std::string& mode)
{
    if (mode == TokenEntry::kModeTokenOn)
        return DashboardIcon::Printer;
    if (mode == TokenEntry::kModeTokenOff)
        return DashboardIcon::Verified;
    if (mode == TokenEntry::kModeFromBilling)
        return DashboardIcon::Receipt;
    return DashboardIcon::Help;
}

} // namespace

// The closed flag only chooses the pill. The close button depends on whether onCloseCycle holds a
// function, so the caller has to leave it empty for a closed date. Count and total are shown as
// given; nothing is added up here.
DateSectionCard::DateSectionCard(const QString& label, bool closed, int tokenCount, double totalAmount,
                                 std::function<void()> onCloseCycle, const QString& dateKey, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("section_%1").arg(dateKey));
    setProperty("tokenCard", true);
    // Needed for a QWidget subclass to have its style sheet background painted.
    setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);
    auto* top = new QHBoxLayout;
    auto* title = new QLabel(label, this);
    title->setObjectName("sectionLabel");
    title->setFont(boldOf(title, 1.15));
    top->addWidget(title);
    top->addWidget(cyclePill(closed, this));
    top->addStretch(1);
    if (onCloseCycle) {
        auto* close = new QPushButton(icon(DashboardIcon::Calendar, Qt::white), QStringLiteral("Close This Cycle"), this);
        close->setObjectName("closeCycleButton");
        // The handler owns a copy of the callback, and naming this as the context ends the
        // connection together with the card.
        connect(close, &QPushButton::clicked, this, [onCloseCycle] { onCloseCycle(); });
        top->addWidget(close);
    }
    column->addLayout(top);
    auto* figures = new QHBoxLayout;
    auto* count = new QLabel(QStringLiteral("Tokens: %1").arg(tokenCount), this);
    count->setObjectName("sectionTokensLabel");
    auto* total = new QLabel(QStringLiteral("Total: %1").arg(moneyText(totalAmount)), this);
    total->setObjectName("sectionTotalLabel");
    total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    figures->addWidget(count);
    figures->addStretch(1);
    figures->addWidget(total);
    column->addLayout(figures);
}

// The lock is not derived here: Modify looks at locked alone, so the caller must pass true for a
// voided token as well. The entry is read only while the card is built, and no handler keeps a
// reference to it.
TokenCard::TokenCard(const TokenEntry& entry, bool locked, TokenCardActions actions, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("tokenCard_%1").arg(QString::fromStdString(entry.tokenId)));
    setProperty("tokenCard", true);
    setProperty("voided", entry.voided);
    setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);

    auto* header = new QHBoxLayout;
    auto* word = new QLabel(QStringLiteral("Token"), this);
    word->setFont(boldOf(word, 1.1));
    header->addWidget(word);
    if (entry.voided) {
        auto* badge = new QLabel(QStringLiteral("VOIDED"), this);
        badge->setObjectName("voidedBadge");
        badge->setStyleSheet(QStringLiteral("QLabel { color: white; background-color: %1; border-radius: 8px;"
                                            " padding: 2px 8px; font-weight: bold; }")
                                 .arg(kDanger.name()));
        header->addWidget(badge);
    }
    header->addStretch(1);
    column->addLayout(header);

    column->addWidget(sectionHeader(QStringLiteral("Original token"),
                                    QStringLiteral("Token ID: %1").arg(QString::fromStdString(entry.tokenId)), entry.time,
                                    this));
    auto* modeRow = new QHBoxLayout;
    auto* modeIconLabel = new QLabel(this);
    modeIconLabel->setPixmap(icon(modeIcon(entry.mode), kTeal).pixmap(18, 18));
    auto* mode = new QLabel(QString::fromStdString(entry.mode), this);
    mode->setObjectName("modeLabel");
    mode->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(kTeal.name()));
    modeRow->addWidget(modeIconLabel);
    modeRow->addWidget(mode);
    modeRow->addStretch(1);
    column->addLayout(modeRow);

    // One counter runs through both loops below, and canceled lines take a number too. With three
    // issued lines and a modification of two, the issued ones get 0 to 2 and the added ones 3 and
    // 4. Whoever receives the number must walk the lines in this same order, or another line would
    // be canceled.
    int itemIndex = 0;
    const auto addItemRow = [&](const TokenItem& item) {
        const int index = itemIndex++;
        // Voiding strikes each line, also those that were never canceled one by one.
        const bool struck = item.canceled || entry.voided;
        auto* row = new QHBoxLayout;
        // A long name is cut before its quantity, which stays beside it,
        // and the price and the cancel button keep their place.
        auto* name = ElidedLabel::make(QString::fromStdString(item.liquor), QStringLiteral("itemNameLabel"), this);
        name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        auto* quantity = new QLabel(QStringLiteral("x%1").arg(item.quantity), this);
        quantity->setObjectName("itemQuantityLabel");
        auto* price = new QLabel(moneyText(item.price), this);
        price->setObjectName("itemPriceLabel");
        if (struck) {
            strike(name);
            strike(quantity);
            strike(price);
        }
        row->addWidget(name);
        row->addWidget(quantity);
        row->addStretch(1);
        row->addWidget(price);
        // A struck line has nothing left to cancel, and a locked token keeps its other lines as
        // they are.
        if (!struck && !locked) {
            auto* cancel = new QToolButton(this);
            cancel->setObjectName("cancelProductButton");
            cancel->setToolTip(QStringLiteral("Cancel product"));
            cancel->setIcon(icon(DashboardIcon::Close, kDanger));
            // The index is captured by value; a reference to the counter would be dead by the time
            // of the click. The callback is copied for the same reason, since actions ends with
            // the constructor.
            connect(cancel, &QToolButton::clicked, this, [onCancel = actions.onCancelItem, index] {
                if (onCancel)
                    onCancel(index);
            });
            row->addWidget(cancel);
        }
        column->addLayout(row);
    };
    column->addWidget(divider(this));
    for (const TokenItem& item : entry.items)
        addItemRow(item);
    // Modifications follow in stored order, each under its own divider and header, so the running
    // number carries on from the issued lines.
    for (const TokenModification& modification : entry.modifications) {
        column->addWidget(divider(this));
        column->addWidget(sectionHeader(QStringLiteral("Added after save"),
                                        QStringLiteral("MT Code: %1").arg(QString::fromStdString(modification.mtCode)),
                                        modification.time, this));
        for (const TokenItem& item : modification.items)
            addItemRow(item);
    }

    auto* buttons = new QHBoxLayout;
    auto* modify = new QPushButton(icon(DashboardIcon::Tune),
                                   QStringLiteral("Modify"), this);
    modify->setObjectName("modifyButton");
    modify->setProperty("outlined", true);
    modify->setEnabled(!locked);
    // With no callback set the button stays enabled, but a click does nothing.
    connect(modify, &QPushButton::clicked, this, [onModify = actions.onModify] {
        if (onModify)
            onModify();
    });
    auto* reprint = new QPushButton(icon(DashboardIcon::Printer),
                                    QStringLiteral("Reprint"), this);
    reprint->setObjectName("reprintButton");
    reprint->setProperty("outlined", true);
    // This looks at voided and not at locked, so a token of a closed cycle can still be reprinted
    // while its Modify button is disabled.
    reprint->setEnabled(!entry.voided);
    connect(reprint, &QPushButton::clicked, this, [onReprint = actions.onReprint] {
        if (onReprint)
            onReprint();
    });
    buttons->addWidget(modify, 1);
    buttons->addWidget(reprint, 1);
    column->addLayout(buttons);

    auto* totalRow = new QHBoxLayout;
    auto* caption = new QLabel(QStringLiteral("Total"), this);
    caption->setFont(boldOf(caption));
    // The figure comes from the same helpers as the date logic and is not summed from the rows
    // above, so the rules for what counts stay in one place.
    auto* total = new QLabel(moneyText(token_cycles::shownTotal(entry)), this);
    total->setObjectName("tokenTotalLabel");
    total->setFont(boldOf(total));
    if (entry.voided)
        strike(total);
    totalRow->addWidget(caption);
    totalRow->addStretch(1);
    totalRow->addWidget(total);
    column->addLayout(totalRow);
}

} // namespace token_history_cards
