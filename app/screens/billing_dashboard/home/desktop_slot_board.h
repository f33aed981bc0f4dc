#pragma once

#include "screens/billing_dashboard/home/slot_board.h"

#include <QFrame>
#include <QList>

#include <map>
#include <optional>
#include <string>
#include <vector>

class KeyGroup;
class QLabel;
class QScrollArea;
class QHBoxLayout;

// The slot board of wide windows, in the billing home's right-hand column: a
// title with the business date, a row of figures (date closed, open bills,
// estimates) with the transfer slot beside them, and every bill slot as a
// grid of tiles grouped by the slot sections, in a box of bounded height
// that scrolls.
namespace billing_dashboard_screen {

namespace desktop_slot_board_detail {

struct DesktopSlotGroup
{
    std::string name;
    // Ascending.
    std::vector<int> slotNumbers;

    bool operator==(const DesktopSlotGroup&) const = default;
};

// Slots 1 to N grouped by the sections, names upper-cased: without sections
// one group named after the plural slot term ("HOLD BILLS"); sections take
// their runs in order (cut at N, later ones dropped); slots left over go to
// "OTHER".
std::vector<DesktopSlotGroup> desktopSlotGroups(int slotCount, const SlotSections& sections,
                                                std::string_view businessPreset);

// The unbounded width lays out as this one.
inline constexpr int kUnboundedWidth = 460;
inline constexpr int kGroupHeaderStride = 38;
inline constexpr int kRowStride = 54;
inline constexpr int kContentPadding = 14;
inline constexpr int kMinBoxHeight = 250;
inline constexpr int kMaxBoxHeight = 620;
inline constexpr int kTransferTileWidth = 104;

// 7 columns from 1400, 6 from 1160, 5 from 900, 4 from 640, 3 from 420,
// else 2. A width of 0 or less is unbounded.
int desktopSlotColumns(int width);
// groups x 38 + 14 + rows x 54, rows being each group cut into rows of
// `columns`.
int desktopSlotContentHeight(const std::vector<DesktopSlotGroup>& groups, int columns);
// The content height within 250..620.
int desktopSlotBoxHeight(int contentHeight);

} // namespace desktop_slot_board_detail

class DesktopSlotScroller;
class DesktopWheelScrollArea;

// Object names: desktopSlotBoard, desktopSlotBoardTitle,
// desktopSlotBoardSubtitle, desktopSlotFiguresScroll, desktopSlotMetricClosed,
// desktopSlotMetricActive, desktopSlotMetricEstimate (each with "metricLabel"
// and "metricValue" properties), desktopSlotScroller, desktopSlotGroup_<i>
// (with "groupName" and "groupCount" properties), and the tiles
// desktopSlotTile_<slot> (with "tileLabel" and "secondLine" properties).
//
// The tiles, the transfer tile first, are one Tab stop: the selected slot's
// tile, or the one the arrows moved to last. The arrows move across the
// grid and its sections and up to the transfer tile; Enter and Space tap
// the tile, the context key long-presses it.
class DesktopSlotBoard : public QFrame
{
    Q_OBJECT
public:
    explicit DesktopSlotBoard(QWidget* parent = nullptr);

    // Reads the slot count, selection, labels, sections, preset, business
    // date and whether it is closed, the drafts and the active and estimate
    // counts. The open total and the strip are not shown here.
    void setInputs(const SlotBoardInputs& inputs);
    const SlotBoardInputs& inputs() const { return inputs_; }

    // The groups and columns now laid out.
    const std::vector<desktop_slot_board_detail::DesktopSlotGroup>& groups() const;
    int columns() const;
    QScrollArea* scroller() const;
    QScrollArea* figuresScroll() const;
    // The tiles in the order the keys go through them, the transfer tile
    // first.
    QList<QWidget*> keyItems() const;

signals:
    void slotTapped(int slot);
    void slotLongPressed(int slot);
    // The tiles were built anew (their places in the Tab chain are lost).
    void keyItemsChanged();

private:
    friend class DesktopSlotScroller;

    void applyColors();
    void updateTopRow();
    // Hands the tiles to the key group: the selected one is the Tab stop
    // unless the keys are among the tiles; `refocus` is the slot whose tile
    // had the focus before the tiles were built anew.
    void updateKeyItems(std::optional<int> refocus = std::nullopt);

    SlotBoardInputs inputs_;
    QLabel* title_;
    QLabel* subtitle_;
    QString titleText_;
    QString subtitleText_;
    // The figures row has been measured once.
    bool figuresPlaced_ = false;
    DesktopWheelScrollArea* figures_;
    QWidget* figuresRow_;
    QHBoxLayout* figuresLayout_;
    QFrame* closedMetric_;
    QFrame* activeMetric_;
    QFrame* estimateMetric_;
    QWidget* transferTile_;
    QFrame* divider_;
    DesktopSlotScroller* scroller_;
    KeyGroup* keys_;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace billing_dashboard_screen
