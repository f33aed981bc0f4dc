#pragma once

#include <QMainWindow>

class QScreen;

// The main window "Pelmar Billing": it holds the application's root view,
// starts at (10, 10) with 1280 x 720 logical units scaled to its monitor, or
// fitted inside the monitor's available area where that does not fit, is
// shown only once the root view is laid out and styled, and follows the
// system's light or dark app theme in its title bar on Windows. Closing it is
// left to the root view's own exit guard; once it closes the application
// quits.
class HostWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit HostWindow(QWidget* root);

    // Places, themes and shows the window.
    void showFirstTime();
    // A second start asked for the window: restore it when minimised and
    // bring it to the front.
    void comeForward();

signals:
    void firstFrameDrawn();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    static QScreen* startScreen();
    // Places the whole window, frame included, as the host's geometry rule
    // gives it for this monitor.
    void placeInside(QScreen* screen);
    // Where the window manager added the frame only once the window showed,
    // a window that now reaches past the available area is placed again.
    void refitOnceFrameIsKnown();

    bool firstFrameSeen_ = false;
};
