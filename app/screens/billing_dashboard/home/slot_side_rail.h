#pragma once

#include "screens/billing_dashboard/home/slot_board.h"

#include "components/rounded_panel.h"

#include <QFrame>

#include <vector>

// The vertical half of the reverse-L layout: a narrow dark green column
// joined to the slot board's bottom-right corner that continues the board's
// five-slot window downwards. Dragging it up brings higher slots into the
// board's strip, dragging it down brings lower ones back.
namespace billing_dashboard_screen {

namespace slot_side_rail_detail {

inline constexpr int kRailWidth = 68;
// Top and bottom inset together.
inline constexpr int kVerticalInset = 12;
inline constexpr int kHorizontalInset = 7;
// A tile of 46 and its 7-pixel gap.
inline constexpr int kTileStride = 53;
inline constexpr int kDefaultMinimumSlotCount = 5;

enum class RailHint
{
    None,
    // More slots follow below the last tile.
    More,
    // Every slot is in the board's strip: drag down to bring some back.
    Pull,
};

struct RailPlan
{
    std::vector<int> slotNumbers;
    RailHint hint = RailHint::None;

    bool operator==(const RailPlan&) const = default;
};

// How many places fit in `height`: floor((height - 12 + 7) / 53) within
// 1..slotCount + 1.
int railCapacity(int height, int slotCount);

// The slots the rail shows, from stripStart + 5 on, and its hint. Fewer than
// minimumSlotCount slots give an empty rail. When more slots remain than fit,
// the last place is kept for "More".
RailPlan railPlan(int slotCount, int minimumSlotCount, int stripStart, int height);

} // namespace slot_side_rail_detail

// Object names: slotSideRail, slotRailHint (text in its "hintText" property)
// and the tiles slotTile_<slot>.
class SlotSideRail : public QFrame
{
    Q_OBJECT
public:
    explicit SlotSideRail(QWidget* parent = nullptr);

    // The board's inputs (slot count, strip start, direction, selection,
    // labels, preset and drafts); the billing home passes a minimum slot
    // count of 5.
    void setInputs(const SlotBoardInputs& inputs,
                   int minimumSlotCount = slot_side_rail_detail::kDefaultMinimumSlotCount);

    const slot_side_rail_detail::RailPlan& plan() const { return plan_; }
    QList<SlotTile*> tiles() const;
    // See SlotPathView::setSlides.
    void setSlides(bool on);

    QSize sizeHint() const override;

signals:
    void slotTapped(int slot);
    void slotLongPressed(int slot);
    void stepRequested(int step);
    // The rail laid its tiles out again (the slot board's keys follow).
    void tilesChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();

    SlotBoardInputs inputs_;
    int minimumSlotCount_ = slot_side_rail_detail::kDefaultMinimumSlotCount;
    slot_side_rail_detail::RailPlan plan_;
    SlotPathView* path_;
    QWidget* hint_;
    rounded_panel::KeptGround ground_;
};

} // namespace billing_dashboard_screen
