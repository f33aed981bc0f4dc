#include "host_window.h"

#include "host_platform.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

HostWindow::HostWindow(QWidget* root)
{
    setObjectName("hostWindow");
    setWindowTitle(QString::fromLatin1(pelmar_host::kWindowTitle));
    setCentralWidget(root);
}

namespace {

int toPhysical(int logical, qreal scale)
{
    return qRound(logical * scale);
}

int toLogical(int physical, qreal scale)
{
    return qRound(physical / scale);
}

pelmar_host::WindowRect physicalRect(const QRect& logical, qreal scale)
{
    return {toPhysical(logical.x(), scale), toPhysical(logical.y(), scale), toPhysical(logical.width(), scale),
            toPhysical(logical.height(), scale)};
}

} // namespace

QScreen* HostWindow::startScreen()
{
    // The monitor nearest to the logical origin decides the scale.
    QScreen* screen = QGuiApplication::screenAt(QPoint(10, 10));
    return screen ? screen : QGuiApplication::primaryScreen();
}

void HostWindow::placeInside(QScreen* screen)
{
    const qreal scale = screen ? screen->devicePixelRatio() : 1.0;
    const pelmar_host::WindowRect available =
        screen ? physicalRect(screen->availableGeometry(), scale) : pelmar_host::WindowRect{};
    const pelmar_host::WindowRect frame = pelmar_host::initialWindowRect(scale, available);
    // The frame is known once the window exists on Windows; where the window
    // manager adds it later, it is zero here and the fit is checked again
    // after the first frame.
    const QMargins logicalMargins = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const pelmar_host::FrameMargins margins{toPhysical(logicalMargins.left(), scale),
                                            toPhysical(logicalMargins.top(), scale),
                                            toPhysical(logicalMargins.right(), scale),
                                            toPhysical(logicalMargins.bottom(), scale)};
    const pelmar_host::WindowRect client = pelmar_host::clientRectInside(frame, margins);
    // Qt places windows in logical units and scales them itself; dividing
    // the cut physical values back keeps both systems on the same pixels.
    setGeometry(QRect(toLogical(client.x, scale), toLogical(client.y, scale), toLogical(client.width, scale),
                      toLogical(client.height, scale)));
}

void HostWindow::refitOnceFrameIsKnown()
{
    QScreen* screen = this->screen();
    if (!screen || isMaximized() || isFullScreen())
        return;
    if (screen->availableGeometry().contains(frameGeometry()))
        return;
    placeInside(screen);
}

void HostWindow::showFirstTime()
{
    QScreen* screen = startScreen();
    if (screen)
        setScreen(screen);
    create();
    placeInside(screen);

    // Everything is styled and laid out before the window appears, so its
    // first frame is the application's and never an empty one.
    ensurePolished();
    if (QWidget* root = centralWidget())
        root->ensurePolished();
#ifdef _WIN32
    pelmar_host::applyTitleBarTheme(reinterpret_cast<void*>(winId()));
#endif
    show();
}

void HostWindow::comeForward()
{
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
    qInfo().noquote() << "pelmar: window brought forward for another start";
}

void HostWindow::paintEvent(QPaintEvent* event)
{
    QMainWindow::paintEvent(event);
    if (firstFrameSeen_)
        return;
    firstFrameSeen_ = true;
    // Reported once the frame that is being painted has gone to the screen.
    QTimer::singleShot(0, this, [this] {
        refitOnceFrameIsKnown();
        emit firstFrameDrawn();
    });
}

bool HostWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result)
{
#ifdef _WIN32
    if (pelmar_host::isThemeChangeNativeMessage(message))
        pelmar_host::applyTitleBarTheme(reinterpret_cast<void*>(winId()));
#endif
    return QMainWindow::nativeEvent(eventType, message, result);
}
