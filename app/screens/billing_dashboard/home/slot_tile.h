#pragma once

// Qt's headers come first: moc cannot read the standard library's C++20
// headers when the record headers pull them in ahead of Qt.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QStaticText>
#include <QTimer>
#include <QElapsedTimer>
#include <QWidget>

#include "screens/billing_dashboard/shared/logic/bill_draft.h"

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class QPainter;

// The tiles of the compact slot board and the side rail.
namespace billing_dashboard_screen {

enum class SlotTileState
{
    Transfer,
    Estimate,
    Active,
    Idle,
};

// The transfer slot wins; then a draft with lines is an estimate (printed)
// or active; anything else is idle.
SlotTileState slotTileState(int slot, const billing_home::BillDraft* draft);

// A line of a tile's text, shaped once and drawn as it stands frame after
// frame of the tile's animation: only a new text, font, size or scale
// shapes it again. Plain text, never markup.
struct PreparedTextLine
{
    QFont font;
    QStaticText text;
    QPointF topLeft;
    // The second line of a tile, drawn a little fainter.
    bool secondary = false;
};

// `text` in `font`, centred in `box`, for a painter scaled by `scale` (the
// box in the painter's coordinates before that scale).
PreparedTextLine prepareTextLine(const QString& text, const QFont& font, const QRectF& box, qreal scale = 1);
void drawTextLine(QPainter& painter, const PreparedTextLine& line);

// `to` faded in over `from` by `progress` (0 to 1), mixed as one picture,
// so that where both are translucent neither shows through the other.
// `mixed` holds the mix from one frame to the next, so a frame asks for no
// new picture.
void drawCrossFade(QPainter& painter, const QPixmap& from, const QPixmap& to, qreal progress, QImage& mixed);
// The same for two opaque pictures, where `to` drawn over `from` at the
// progress as its opacity mixes them alike, without a picture between.
void drawOpaqueCrossFade(QPainter& painter, const QPixmap& from, const QPixmap& to, qreal progress);

// The picture of a tile's look at `size` and pixel `ratio`, cleared to
// `backdrop` and drawn by `paint` when no tile has asked for `key` before:
// tiles of one size and look (the idle ones of a row) share it.
QPixmap keptTilePicture(const QString& key, QSize size, qreal ratio, const QColor& backdrop,
                        const std::function<void(QPainter&)>& paint);

// The short fade of a tile from one look to the next: its progress goes
// from 0 to 1 over 160 ms, eased out. One clock steps every fade of the
// window together, every 40 ms rather than at every frame a screen could
// show: tiles that change together (the slot left and the slot chosen) draw
// in the same few frames, and the window wakes four times for a fade, not
// ten.
class TileFade
{
public:
    static constexpr int kDurationMs = 160;
    static constexpr int kStepMs = 40;

    // `onProgress` is called with each step's progress, 1 last.
    explicit TileFade(std::function<void(qreal)> onProgress);
    ~TileFade();
    TileFade(const TileFade&) = delete;
    TileFade& operator=(const TileFade&) = delete;

    // Starts again from 0; the tile draws its first frame itself.
    void start();
    void stop();
    bool isRunning() const { return running_; }

private:
    friend class TileFadeClock;
    void step();

    std::function<void(qreal)> onProgress_;
    QElapsedTimer elapsed_;
    bool running_ = false;
};

// The pictures of the last few looks of one tile, kept while the tile's size,
// its pixel ratio and the backdrop stay: the frames of a fade take them as
// they are, without building the key of the pictures the tiles share (see
// keptTilePicture) and looking it up, and a tile whose selection goes and
// comes back finds both of its looks here.
template <class Look>
class KeptLooks
{
public:
    // The picture of `look`, drawn by `draw` when it is not kept. The least
    // recently used picture makes room, so the two of a fade stay kept
    // together.
    template <class Draw>
    const QPixmap& picture(const Look& look, QSize size, qreal ratio, QRgb backdrop, Draw draw)
    {
        if (size != size_ || ratio != ratio_ || backdrop != backdrop_) {
            kept_ = {};
            size_ = size;
            ratio_ = ratio;
            backdrop_ = backdrop;
        }
        ++clock_;
        Kept* leastUsed = &kept_.front();
        for (Kept& kept : kept_) {
            if (kept.used != 0 && kept.look == look) {
                kept.used = clock_;
                return kept.pixmap;
            }
            if (kept.used < leastUsed->used)
                leastUsed = &kept;
        }
        leastUsed->look = look;
        leastUsed->used = clock_;
        leastUsed->pixmap = draw();
        return leastUsed->pixmap;
    }

private:
    struct Kept
    {
        Look look{};
        // When it was last asked for; 0 while nothing is kept here.
        std::uint64_t used = 0;
        QPixmap pixmap;
    };
    std::array<Kept, 3> kept_{};
    std::uint64_t clock_ = 0;
    QSize size_;
    qreal ratio_ = 0;
    QRgb backdrop_ = 0;
};

// A tile's texts laid out for each of the last two looks it took, while
// its size, texts and font stay: a selection that moves away and back
// shapes nothing anew. `Key` is what of a look the layout depends on (its
// scale, its border).
template <class Key>
class KeptTextLayouts
{
public:
    // The lines for `key`, laid out by `layOut` when they are not kept.
    template <class LayOut>
    const std::vector<PreparedTextLine>& lines(const Key& key, LayOut layOut)
    {
        for (Kept& kept : kept_)
            if (kept.laidOut && kept.key == key)
                return kept.lines;
        Kept& room = kept_[next_];
        next_ = (next_ + 1) % kept_.size();
        room.key = key;
        room.lines = layOut();
        room.laidOut = true;
        return room.lines;
    }

    // A new size, text or font: every layout is laid again.
    void clear()
    {
        for (Kept& kept : kept_)
            kept.laidOut = false;
    }

private:
    struct Kept
    {
        Key key{};
        std::vector<PreparedTextLine> lines;
        bool laidOut = false;
    };
    std::array<Kept, 2> kept_{};
    std::size_t next_ = 0;
};

// The tap and long press of a slot tile. A press held for kLongPressMs, or a
// right-button press, is a long press; a release before that is a tap; a
// drag that a parent takes over cancels the press. From the keyboard, Enter
// and Space tap and the context key (Menu, Shift+F10) long-presses. A tile
// takes the focus from Tab and the arrows of its board only, never from a
// click, so a tap leaves the focus in the product entry.
class SlotPressable : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 500;

    explicit SlotPressable(QWidget* parent = nullptr);

    int slot() const { return slot_; }
    void cancelPress();

signals:
    void tapped(int slot);
    void longPressed(int slot);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    int slot_ = 0;

private:
    QTimer longPress_;
    bool pressed_ = false;
};

// One tile of the compact board and the side rail: the slot's label and,
// for a draft with lines, "<n> items" (transfer), "EST Rs <total>" or
// "Rs <total>". Changes of look and selection fade over a short animation.
// Object name: slotTile_<slot>.
class SlotTile : public SlotPressable
{
    Q_OBJECT
    Q_PROPERTY(qreal opacity READ opacity WRITE setOpacity)
public:
    // Room around the tile for the selection glow and the slight scale-up.
    static constexpr int kMargin = 4;

    explicit SlotTile(QWidget* parent = nullptr);

    void setSlot(int slot, const QString& label, bool selected, const billing_home::BillDraft* draft);

    const QString& label() const { return label_; }
    const QString& secondLine() const { return secondLine_; }
    bool isSelected() const { return selected_; }
    SlotTileState state() const { return state_; }

    qreal opacity() const { return opacity_; }
    void setOpacity(qreal opacity);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Look
    {
        QColor top;
        QColor bottom;
        QColor border;
        QColor labelColor;
        qreal borderWidth = 1;
        qreal glow = 0;
        qreal scale = 1;

        bool operator==(const Look&) const = default;
    };
    static Look lookFor(SlotTileState state, bool selected);
    static Look blend(const Look& from, const Look& to, qreal t);
    // The glow, fill and border of `look`, on a clear ground, without the
    // texts.
    QPixmap bodyPicture(const Look& look) const;
    // Fits, cuts and shapes the label and the second line for the tile's
    // size and the look it is going to.
    std::vector<PreparedTextLine> layOutTexts() const;

    QString label_;
    QString secondLine_;
    bool selected_ = false;
    bool largeLabel_ = false;
    SlotTileState state_ = SlotTileState::Idle;
    bool initialised_ = false;
    Look from_;
    Look to_;
    qreal progress_ = 1;
    qreal opacity_ = 1;
    KeptLooks<Look> bodies_;
    // By the border width and the scale of the look they were laid out for.
    KeptTextLayouts<std::pair<qreal, qreal>> texts_;
    // The size the kept texts were laid out at.
    QSize textsSize_;
    QImage fadeFrame_;
    TileFade fade_;
};

} // namespace billing_dashboard_screen
