#pragma once

#include <QWidget>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QFrame;

// One step of a guide: the control it points at and what the card says
// about it. The pointer is the control's key; a control that is gone,
// hidden or not yet laid out is simply not found.
struct GuideStep
{
    QPointer<QWidget> target;
    QString title;
    QString text;
};

// Walks the user through a few controls of the screen underneath: the window
// is darkened except for a rounded hole around the current control, and a
// card beside the hole explains it, with Back and Next. Drawn in fixed colours
// (black veil, white card, dark text) whatever the appearance.
//
// The overlay is a child of the window it covers, painted with the window's
// own contents, so it needs no translucent window of its own (which shows
// black where no compositor runs). While it is open it takes every click and
// key meant for the rest of that window.
class GuideOverlay : public QWidget
{
    Q_OBJECT
public:
    // A target that is not laid out yet is looked for again once a frame,
    // up to this many more times, before the hole falls back to the middle.
    static constexpr int kMaxTargetAttempts = 8;
    static constexpr int kTargetRetryMs = 16;

    // Shows the steps (at least one, in order) over the window of `context`
    // and returns once the overlay has closed. `onFinish` runs after Done on
    // the last step; Escape closes the guide without it. A tap on the veil
    // does nothing.
    static void show(QWidget* context, const QList<GuideStep>& steps, std::function<void()> onFinish = {});
    using QWidget::show;

    GuideOverlay(QWidget* context, const QList<GuideStep>& steps, std::function<void()> onFinish = {});
    ~GuideOverlay() override;

    int currentIndex() const { return index_; }
    int stepCount() const { return int(steps_.size()); }
    // The current target in the overlay's coordinates; none while it is not
    // known (the hole is then a square in the middle).
    std::optional<QRectF> targetRect() const { return targetRect_; }
    // The hole the card points at: the target or the square in the middle.
    QRectF holeRect() const;
    // Whether the guide ended through Done on its last step.
    bool finished() const { return finished_; }

    void next();
    void back();
    // Closes the guide without finishing it, as Escape does.
    void dismiss();

signals:
    // The overlay has closed, by Done or by Escape.
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void end(bool finished);
    void showStep();
    void resolveTargetWithRetry(int attempt = 0);
    void followWindow();
    void placeCard();
    bool belongsToCoveredWindow(QObject* object) const;
    // Puts the keyboard on the card (its Next) unless a card button has it.
    void takeKeyboard();

    QList<GuideStep> steps_;
    std::function<void()> onFinish_;
    QPointer<QWidget> window_;
    QPointer<QWidget> focusBefore_;
    int index_ = 0;
    // Each search carries the generation it was started in, so a search left
    // over from an earlier step never moves the hole.
    int searchGeneration_ = 0;
    std::optional<QRectF> targetRect_;
    bool open_ = false;
    bool finished_ = false;

    QFrame* card_;
    QLabel* title_;
    QLabel* text_;
    QLabel* counter_;
    QPushButton* backButton_;
    QPushButton* nextButton_;
    QRectF arrowRect_;
    bool arrowPointsUp_ = true;
};

// The placement rules, apart from the widget so they can be checked alone.
namespace guide_overlay_detail {

constexpr double kHoleSquare = 80;
constexpr double kHoleGrowth = 8;
constexpr double kHoleRadius = 12;
constexpr double kCardGap = 12;
constexpr double kSideMargin = 20;
constexpr double kArrowSize = 32;
constexpr double kCardBelowLimit = 0.55;

// The rectangle moved inside an area of `size`, keeping its width and
// height; one larger than the area starts at 0 and reaches past the far edge.
QRectF clampRectToBounds(const QRectF& rect, const QSizeF& size);

// The hole: the target, or an 80 by 80 square in the middle while none.
QRectF holeFor(const std::optional<QRectF>& target, const QSizeF& size);

// Whether the card goes below the hole: the hole's centre lies above 55 % of
// the height.
bool cardGoesBelow(const QRectF& hole, const QSizeF& size);

// Where the arrow stands across the card column, from -1 (left edge) to +1
// (right edge), following the hole's centre but never beyond +-0.9.
double arrowAlignment(const QRectF& hole, const QSizeF& size);

} // namespace guide_overlay_detail
