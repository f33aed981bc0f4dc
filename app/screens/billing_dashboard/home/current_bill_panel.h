#pragma once

#include "screens/billing_dashboard/shared/logic/bill_draft.h"

#include <QColor>
#include <QFrame>
#include <QList>

#include <optional>
#include <vector>

class ElidedLabel;
class FittedLabel;
class KeyGroup;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace billing_dashboard_screen {

// The KOT and token print state of a line: "KOT pending 2 | Token printed",
// empty when the line goes on neither.
QString billItemPrintStatus(const billing_home::BillItem& line);
// Burnt orange while something is still to print, green otherwise.
QColor billItemPrintStatusColor(const billing_home::BillItem& line);

// One line of the bill: name, quantity and rate, its change history and
// print state, the amount, and - and + buttons. A tap anywhere else, or
// Enter or Space on the tile, loads it for a correction. Object names:
// billItemTile<n>, billItemName, billItemDetail, billItemHistory,
// billItemPrintStatus, billItemAmount, billItemDecrease, billItemIncrease.
class BillItemTile : public QFrame
{
    Q_OBJECT
public:
    BillItemTile(const billing_home::BillItem& line, bool transferMode, bool desktopLayout, QWidget* parent = nullptr);

    // Shows `line` in this tile: a step of a held + redraws its figures, not
    // the tile.
    void setLine(const billing_home::BillItem& line, bool transferMode, bool desktopLayout);

    QWidget* decreaseButton() const { return decrease_; }
    QWidget* increaseButton() const { return increase_; }

signals:
    void tapped();
    void decreaseRequested();
    void increaseRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* row_;
    QVBoxLayout* texts_;
    ElidedLabel* name_;
    ElidedLabel* detail_;
    // Made when a line first needs them, hidden while it does not.
    ElidedLabel* history_ = nullptr;
    ElidedLabel* status_ = nullptr;
    QColor statusColor_;
    FittedLabel* amount_;
    QWidget* decrease_;
    QWidget* increase_;
};

// The bill of the selected slot. In the desktop layout a panel with the
// header "Current Bill - <slot>" and the column titles; otherwise the title
// "Current Items" over the same list; while a checkout saves the bill, both
// say "Saving this bill...". Object names: currentBillPanel,
// currentBillTitle, currentBillCounts, currentBillBadge,
// desktopBillTableHeader, emptyBillState.
//
// The lines are one Tab stop, laid out for the keys as a grid of three
// columns: Up and Down move from line to line, Left and Right to a line's -
// and + and on. Each place keeps its tile as the bill changes, which shows
// what changed; the same line and button keep the focus (or the Tab stop),
// and when lines go the keys move to the line now at their place.
class CurrentBillPanel : public QFrame
{
    Q_OBJECT
public:
    explicit CurrentBillPanel(QWidget* parent = nullptr);

    struct Inputs
    {
        QString slotLabel;
        std::vector<billing_home::BillItem> lines;
        int itemCount = 0;
        double total = 0;
        bool transferMode = false;
        bool desktopLayout = true;
        QString slotTerm;
        // A checkout is saving this bill.
        bool saving = false;
    };
    void setInputs(const Inputs& inputs);
    // The tiles of the bill's lines, in order.
    std::vector<BillItemTile*> tiles() const;
    // Each line's tile, - and +, in order.
    QList<QWidget*> keyItems() const;
    // Brings the tile of line `index` wholly into sight, in the list and in
    // the scroll areas round the panel, once the change that made or changed
    // the line has been laid out. The last line asked for wins.
    void followLine(int index);

signals:
    void lineTapped(int index);
    void lineStepRequested(int index, int delta);
    // The last line went while the keys were on the list.
    void keysLeftEmptyList();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    // Whether the line last followed stands whole in the list's view of
    // `viewHeight`.
    bool followedLineWhole(int viewHeight) const;
    // Follows the appearance; the panel's style sheet reaches every tile
    // made later.
    void applyColors();

    QWidget* header_;
    QLabel* icon_;
    // The picture over the empty bill's words and the words, shown while
    // the bill is empty.
    QLabel* emptyIcon_;
    QLabel* emptyText_;
    QLabel* title_;
    QLabel* counts_;
    QLabel* badge_;
    QLabel* plainTitle_;
    QWidget* tableHeader_;
    QScrollArea* scroll_;
    QWidget* listHost_;
    QVBoxLayout* list_;
    // Every tile made, the first shown_ showing the lines; the others wait,
    // hidden, for a bill of more lines.
    std::vector<BillItemTile*> tiles_;
    std::size_t shown_ = 0;
    bool desktop_ = true;
    KeyGroup* keys_;
    // The list's Tab stop by place (line * 3 + part), kept over rebuilds of
    // the same slot's bill.
    std::optional<int> keyPlace_;
    QString keySlot_;
    int followIndex_ = -1;
    bool followPending_ = false;
};

} // namespace billing_dashboard_screen
