#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>

#include <functional>

class QFrame;
class QKeyEvent;
class QScrollArea;
class QVBoxLayout;

namespace billing_dashboard_screen {

// A modal sheet anchored to the bottom of the window: the window is dimmed,
// and a panel in the surface colour rises from its bottom edge, at most
// kMaxWidth wide and centred. The panel holds a drag handle, an optional
// fixed header, a body that scrolls when it is taller than the room left and
// an optional fixed footer.
//
// A click on the dimmed area, Escape, or dragging the handle down by more
// than a quarter of the panel closes the sheet (rejected).
//
// The sheet is a child of the window it covers, drawn over the window's own
// contents, so the dimmed window looks the same whether or not a compositor
// runs (a translucent window of its own shows black without one). While it
// is open nothing underneath takes a click, a key, a shortcut or the focus;
// Tab stays among the sheet's controls. Overlays put on the window after it
// (snack bars, a sheet opened from this one) stand above it.
class DashboardBottomSheet : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 640;

    enum class Sizing
    {
        // As tall as its content, but never taller than the fraction.
        FitContent,
        // Always the fraction of the window height.
        FixedFraction,
    };

    DashboardBottomSheet(QWidget* context, double heightFraction, Sizing sizing);
    ~DashboardBottomSheet() override;

    // Each part may be set once, before the sheet is shown.
    void setHeader(QWidget* header);
    void setBody(QWidget* body);
    void setFooter(QWidget* footer);

    QFrame* panel() const { return panel_; }
    QScrollArea* scrollArea() const { return scrollArea_; }
    double heightFraction() const { return heightFraction_; }
    // The tallest the panel may be in the window as it is now.
    int maxPanelHeight() const;

    // Shows the sheet without waiting. It deletes itself once closed and
    // then calls onClosed (unless the window it stands on went first).
    void openSheet(std::function<void()> onClosed = {});

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Restyles the panel from the current colour roles; sheets that colour
    // their own content extend it.
    virtual void applyColors();

private:
    void followWindow();
    void placePanel();
    int desiredPanelHeight(int panelWidth) const;
    bool inDragArea(const QPoint& point) const;
    // Stops covering the window: its keys and focus are its own again.
    void release();
    // A widget of the covered window below the sheet (not the sheet's own,
    // nor an overlay stacked above it).
    bool isUnderneath(const QObject* object) const;
    // Whether a shortcut of the sheet's own answers this key.
    bool claimsShortcut(const QKeyEvent& key) const;
    // The sheet's controls that Tab visits, in focus order.
    QList<QWidget*> tabChain() const;
    // Where the keys go as the sheet opens: its first control, else itself.
    QWidget* firstStop();

    QPointer<QWidget> window_;
    double heightFraction_;
    Sizing sizing_;
    QFrame* panel_;
    QVBoxLayout* panelLayout_;
    QWidget* handle_;
    QWidget* header_ = nullptr;
    QScrollArea* scrollArea_;
    QWidget* footer_ = nullptr;
    bool covering_ = false;
    // Where the focus goes back when the sheet closes: what had it before,
    // or what the window underneath asked for meanwhile.
    QPointer<QWidget> focusAfter_;

    enum class Press { None, Outside, Handle };
    Press press_ = Press::None;
    int pressY_ = 0;
    int dragOffset_ = 0;
};

} // namespace billing_dashboard_screen
