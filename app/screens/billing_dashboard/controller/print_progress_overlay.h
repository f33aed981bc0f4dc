#pragma once

#include <QFrame>

#include <string_view>

class PrinterService;
class QLabel;

namespace billing_dashboard_screen {

// The overlay's message for a job that sends `document` to the selected
// printer: "Sending KOT to Kitchen Printer...".
QString printProgressText(PrinterService& service, std::string_view document);

// What the dashboard lays over everything while a print job runs: the whole
// dashboard dimmed (black at 22 % in the light appearance, 42 % in the dark
// one), every pointer event taken, and in the centre a card 360 wide with a
// busy ring beside "Printing" over the job's message (or another wait's
// title and message).
class PrintProgressOverlay : public QFrame
{
    Q_OBJECT
public:
    explicit PrintProgressOverlay(QWidget* parent = nullptr);

    void setMessage(const QString& message);
    // "Printing" unless another wait uses the overlay.
    void setTitle(const QString& title);
    QLabel* messageLabel() const { return message_; }
    // The dimming alpha of the current appearance, 0..255.
    static int dimAlpha();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void applyColors();

    QFrame* card_;
    QLabel* title_;
    QLabel* message_;
};

} // namespace billing_dashboard_screen
