/*
 * Draws the tool icons and builds the wrapping row of tool buttons. The constructor turns each
 * given tool into a push button, asks designerToolIcon for its picture and connects its click to
 * the one shared callback. The tool's type string ties these together: it picks the drawing,
 * completes the button's object name and is what the callback receives. The widget keeps no
 * selection or mode, so a click does nothing here beyond calling out.
 */
#include "screens/designer/designer_toolbar.h"

#include "screens/billing_dashboard/shared/slot_operation_dialogs.h"

#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace {

const QColor kInk(0x0F, 0x4F, 0x49);

} // namespace

QIcon designerToolIcon(const std::string& type, const QColor& ink)
{
    // Coordinates below are in an 18-unit square. The pixmap really holds 36 by 36 pixels, and the
    // device pixel ratio of 2 makes the painter map one unit to two pixels, which keeps the lines
    // sharp on dense screens.
    constexpr int side = 18;
    QPixmap pixmap(side * 2, side * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    const QRectF box(2.5, 3.5, 13, 11);
    if (type == "text" || type == "field") {
        QFont font = painter.font();
        font.setPixelSize(type == "text" ? 15 : 12);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(QRectF(0, 0, side, side), Qt::AlignCenter,
                         type == "text" ? QStringLiteral("T") : QStringLiteral("{}"));
    } else if (type == "qrcode") {
        for (const QPointF corner : {QPointF(2.5, 2.5), QPointF(10.5, 2.5), QPointF(2.5, 10.5)})
            painter.drawRect(QRectF(corner, QSizeF(5, 5)));
        painter.fillRect(QRectF(11, 11, 4.5, 4.5), ink);
    } else if (type == "line") {
        painter.drawLine(QPointF(2, 9), QPointF(16, 9));
    } else if (type == "box") {
        painter.drawRoundedRect(box, 1.5, 1.5);
    } else if (type == "save") {
        painter.drawPolygon(
            QPolygonF({QPointF(3, 3), QPointF(12.5, 3), QPointF(15, 5.5), QPointF(15, 15), QPointF(3, 15)}));
        painter.drawRect(QRectF(6, 3, 5, 3.5));
        painter.drawRect(QRectF(5.5, 10, 7, 5));
    } else if (type == "image") {
        painter.drawRoundedRect(box, 1.5, 1.5);
        painter.drawPolyline(QPolygonF({QPointF(4, 13), QPointF(8, 8.5), QPointF(11, 11.5), QPointF(12.5, 10),
                                        QPointF(15, 13)}));
    } else {
        // The table objects and the bill area: a small grid.
        painter.drawRect(box);
        painter.drawLine(QPointF(box.left(), 7.5), QPointF(box.right(), 7.5));
        painter.drawLine(QPointF(box.left(), 11), QPointF(box.right(), 11));
        // The divider starts at 7.5 rather than at the box's top of 3.5, so the top band stays
        // undivided and reads as a header.
        painter.drawLine(QPointF(9, 7.5), QPointF(9, box.bottom()));
    }
    // The painter is active on the pixmap until this call, so it ends before the pixmap is handed
    // to the icon.
    painter.end();
    return QIcon(pixmap);
}

DesignerToolbar::DesignerToolbar(const std::vector<Tool>& tools, std::function<void(const std::string& type)> action,
                                 QWidget* parent)
    : QWidget(parent)
{
    setObjectName("designerToolbar");
    auto* flow = new billing_dashboard_screen::detail::ChipFlowLayout(this, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const Tool& tool : tools) {
        auto* button = new QPushButton(QString::fromStdString(tool.label), this);
        button->setObjectName(QStringLiteral("tool_") + QString::fromStdString(tool.type));
        button->setCursor(Qt::PointingHandCursor);
        button->setIcon(designerToolIcon(tool.type, kInk));
        button->setIconSize(QSize(18, 18));
        button->setStyleSheet(QStringLiteral("QPushButton { background: #D7ECE9; color: #0F4F49; border: none;"
                                             " border-radius: 16px; padding: 7px 16px; font-weight: 600; }"
                                             "QPushButton:hover { background: #C4E2DE; }"));
        // The lambda outlives this constructor, while `tool` refers into the caller's vector, so
        // it captures copies of the type and of the callback.
        const std::string type = tool.type;
        QObject::connect(button, &QPushButton::clicked, this, [action, type] { action(type); });
        flow->addWidget(button);
    }
}
