#pragma once

#include <QMainWindow>

// The main window "Pelmar Billing": it holds the application's root view,
// starts at (10, 10) with 1280 x 720 logical units scaled to its monitor, is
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
    bool firstFrameSeen_ = false;
};
