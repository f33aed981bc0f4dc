#pragma once

#include "screens/billing_dashboard/shared/dashboard_icons.h"

#include <QFrame>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <string>

class QToolButton;

class QLabel;

// The small widgets every dashboard page shares. Each follows the appearance
// by itself: when AppearanceService changes, it restyles from the colour
// roles, so a page that is not rebuilt still matches.
namespace billing_dashboard_screen {

// Keeps a page readable on wide windows. While the width available is at
// most maxWidth + kSlack the child fills it unchanged; beyond that the child
// is exactly maxWidth wide at the top centre, given the full height, with
// the rest of the width left empty on both sides.
class PcConstrainedBody : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSlack = 48;

    PcConstrainedBody(QWidget* child, int maxWidth, QWidget* parent = nullptr);

    QWidget* child() const { return child_; }
    int maxWidth() const { return maxWidth_; }

    // The child's width for an available width.
    static int childWidthFor(int availableWidth, int maxWidth);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeChild();

    QPointer<QWidget> child_;
    int maxWidth_;
};

// The desktop frame of every page but the billing home: a constrained body
// whose width limit depends on the page.
class DesktopSecondaryPageFrame : public PcConstrainedBody
{
    Q_OBJECT
public:
    DesktopSecondaryPageFrame(int pageIndex, QWidget* child, QWidget* parent = nullptr);

    int pageIndex() const { return pageIndex_; }

    // 1 bills 1280, 2 parties 1180, 3 products 1260, 4 stock 1280, 5 logs 1180,
    // 6 tokens 1120, 7 reports 1420; any other page 1280.
    static int maxWidthForPage(int pageIndex);

private:
    int pageIndex_;
};

// Takes the place of a list that has nothing to show: a card with the icon,
// a bold title and a muted, centred message, one under another.
class InlineEmptyState : public QFrame
{
    Q_OBJECT
public:
    InlineEmptyState(DashboardIcon icon, const QString& title, const QString& message, QWidget* parent = nullptr);

    QString title() const;
    QString message() const;

private:
    void applyColors();

    DashboardIcon icon_;
    QLabel* iconLabel_;
    QLabel* title_;
    QLabel* message_;
};

// A warning or tip inside a form or settings panel: the same dark amber card
// in both appearances, icon at the top left, bold title and message beside it.
class InlineNoticeCard : public QFrame
{
    Q_OBJECT
public:
    InlineNoticeCard(DashboardIcon icon, const QString& title, const QString& message, QWidget* parent = nullptr);

    static constexpr QRgb kBackground = 0xFF241B0A;
    static constexpr QRgb kTitleColor = 0xFFFFD27A;

    QString title() const;
    QString message() const;

private:
    QLabel* title_;
    QLabel* message_;
};

// Asks before a product, party or expense is deleted. The heading is the
// title, the content the message; "Cancel" answers false and "Delete" (in
// red) true. Escape or closing the window answers false; a click beside the
// dialog does nothing. Callers delete only on true.
bool confirmDeleteAction(QWidget* context, const QString& title, const QString& message);

// A filled button in the strong accent colour of the current appearance,
// and a borderless text button in the given colour, for the kit's dialogs
// and sheets.
// The back button that leads the dashboard's app bars: 40 px, flat, named
// for tests; the caller connects it and gives it its themed icon.
QToolButton* makeAppBarBackButton(QWidget* parent, const char* objectName, int iconSize);

QString filledButtonStyle();
QString textButtonStyle(const QColor& color);

// A record's UTF-8 text as a label's text.
QString qs(const std::string& text);

// Sets a property the style sheets select on (an error field, an emphasised
// figure) and, when it changed, has the style read them again.
void setStyleProperty(QWidget* widget, const char* name, const QVariant& value);

} // namespace billing_dashboard_screen
