#pragma once

#include "screens/billing_dashboard/shared/logic/slot_sections.h"
#include "screens/billing_dashboard/shared/logic/bill_draft.h"
#include "screens/billing_dashboard/home/slot_path_view.h"
#include "screens/billing_dashboard/home/slot_tile.h"
#include "models/billing_date_time.h"

#include <QColor>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class KeyGroup;
class QLabel;
class QScrollArea;
class QStackedLayout;

// The slot board at the top of the billing home: which bills are open, and
// one tile per slot to switch between them. On narrow windows it is a dark
// green card with a strip of tiles (or, in the reverse-L layout, a window of
// five slots dragged along a path that the side rail continues); on wide
// windows it is the desktop slot board. It owns no data: the billing home
// passes its inputs on every rebuild and hears back through the signals.
namespace billing_dashboard_screen {

class DesktopSlotBoard;
class SlotSideRail;

// What the billing home computes from the drafts of slots 1 to N (the
// transfer slot and slots beyond N count in none of them).
struct SlotBoardFigures
{
    // Drafts with lines whose estimate is not printed.
    int activeCount = 0;
    // Drafts with lines whose estimate is printed.
    int estimateCount = 0;
    // The sum of their totals.
    double openTotal = 0;
};

SlotBoardFigures slotBoardFigures(const billing_home::BillDraftMap& drafts, int slotCount);

// Everything a board is built from, as the billing home holds it.
struct SlotBoardInputs
{
    int slotCount = kDefaultSlotCount;
    int selectedSlot = 1;
    SlotNames slotLabels;
    SlotSections slotSections;
    std::string businessPreset = "general";
    // Build the desktop slot board instead of the compact card.
    bool desktopLayout = false;
    // The reverse-L setting; false for the desktop board.
    bool reverseL = false;
    BillingDateTime businessDate = BillingDateTime::now();
    bool dateClosed = false;
    billing_home::BillDraftMap drafts;
    int activeCount = 0;
    int estimateCount = 0;
    double openTotal = 0;
    // The reverse-L window: the strip shows positions stripStart to
    // stripStart + 4; direction is the sign of the last step (+1 or -1).
    int stripStart = 0;
    int direction = 1;

    // Sets the three figures from the drafts.
    void computeFigures();
};

// "Tap GTC or a table. Long press a table to rename." or, on the path,
// "Tap or swipe hold bills. Long press a hold bill to rename."
std::string slotBoardHintText(std::string_view businessPreset, bool pathMode);

// The slot board entry point: the compact card, or the desktop board when
// the inputs ask for the desktop layout.
//
// Object names of the compact card: slotBoardCard, slotBoardDate,
// slotBoardClosedBadge, slotBoardOpenTotal, slotBoardActiveBadge,
// slotBoardEstimateBadge, slotBoardHint, slotBoardStrip (plain) or
// slotBoardPathStrip (reverse L), and the tiles slotTile_<slot>.
//
// The tiles are one Tab stop: the selected slot's tile, or the one the
// arrows moved to last. On the plain strip Left and Right move along it. On
// the reverse-L path the arrows follow the path through the strip and down
// the side rail joined to it (Right and Down onwards, Left and Up back), and
// where the next slot lies outside the window they step the window as a
// drag does.
class SlotBoard : public QWidget
{
    Q_OBJECT
public:
    explicit SlotBoard(QWidget* parent = nullptr);

    void setInputs(const SlotBoardInputs& inputs);
    const SlotBoardInputs& inputs() const { return inputs_; }

    // The reverse-L setting is on and there are more than four slots.
    bool isPathMode() const;
    DesktopSlotBoard* desktopBoard() const { return desktop_; }
    // The compact tile of a slot, if it is built.
    SlotTile* tile(int slot) const;

    // The side rail that continues the path: its tiles join the board's
    // keys in the reverse-L layout.
    void joinRail(SlotSideRail* rail);
    // The tiles in the order the keys go through them, in the arrangement
    // shown.
    QList<QWidget*> keyItems() const;

signals:
    void slotTapped(int slot);
    void slotLongPressed(int slot);
    void stepRequested(int step);
    // The tiles were built anew (their places in the Tab chain are lost).
    void keyItemsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateKeyItems();
    // The shown path tile (board strip or rail) of a slot.
    SlotTile* pathTile(int slot) const;
    // An arrow on a tile of the path.
    void movePathFocus(const SlotTile* from, int key);

    void showOnly(QWidget* current);
    void buildCompact();
    void updateCompact();
    void updatePlainStrip();
    void updatePathStrip();
    void handleLongPress(int slot);

    SlotBoardInputs inputs_;
    bool hasInputs_ = false;
    QStackedLayout* stack_;
    DesktopSlotBoard* desktop_ = nullptr;

    class Card;
    Card* card_ = nullptr;
    QLabel* date_ = nullptr;
    QLabel* closedBadge_ = nullptr;
    QLabel* openTotal_ = nullptr;
    QLabel* activeBadge_ = nullptr;
    QLabel* estimateBadge_ = nullptr;
    QLabel* hint_ = nullptr;
    QScrollArea* strip_ = nullptr;
    QWidget* stripRow_ = nullptr;
    std::vector<SlotTile*> stripTiles_;
    SlotPathView* path_ = nullptr;
    QString fullDateText_;
    QPointer<SlotSideRail> rail_;
    KeyGroup* keys_ = nullptr;
};

namespace slot_board_detail {

// Strip tiles: 72 wide for the transfer slot and active slots, 58 otherwise;
// 46 high with 7-pixel gaps.
inline constexpr int kTileHeight = 46;
inline constexpr int kTileGap = 7;
inline constexpr int kWideTileWidth = 72;
inline constexpr int kNarrowTileWidth = 58;
inline constexpr int kPathStripHeight = 52;

// The card's dark green, the same in both appearances.
QColor boardGreenTop();
QColor boardGreenBottom();

} // namespace slot_board_detail

} // namespace billing_dashboard_screen
