#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>

class QFrame;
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
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Restyles the panel from the current colour roles; sheets that colour
    // their own content extend it.
    virtual void applyColors();

private:
    void followWindow();
    void placePanel();
    int desiredPanelHeight(int panelWidth) const;
    bool inDragArea(const QPoint& point) const;

    QPointer<QWidget> window_;
    double heightFraction_;
    Sizing sizing_;
    QFrame* panel_;
    QVBoxLayout* panelLayout_;
    QWidget* handle_;
    QWidget* header_ = nullptr;
    QScrollArea* scrollArea_;
    QWidget* footer_ = nullptr;

    enum class Press { None, Outside, Handle };
    Press press_ = Press::None;
    int pressY_ = 0;
    int dragOffset_ = 0;
};

} // namespace billing_dashboard_screen
