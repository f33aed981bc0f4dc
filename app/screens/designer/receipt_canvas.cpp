/*
 * Draws the sample-filled page and turns mouse input into select, move and resize calls.
 * setContent() derives the preview, the scale and the widget size from one layout, and painting
 * and hit testing both rely on these matching. The page content is painted from preview_, while
 * the selection frame and hitAt() use the boxes in layout_. A press stores its hit in drag_,
 * pointer moves report deltas for it, and the owner answers each change with a new setContent().
 */
#include "screens/designer/receipt_canvas.h"

#include "services/shell/design_page_renderer.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

using Json = ReceiptCanvas::Json;

// Room around the page for the handles and the shadow.
constexpr double kInset = 14;
// In screen pixels, not design units: elementBox() applies it after scaling, and screenForm()
// divides it by the scale first, so the drawing and the frame share one minimum.
constexpr double kSmallest = 4;
const QColor kSelection(0x0F, 0x76, 0x6E);
const QColor kGrid(0xE6, 0xE8, 0xEB);

// A missing key and a value of another type, such as a number written as text, both give the
// fallback; nothing is thrown.
double number(const Json& element, const char* key, double fallback = 0)
{
    const auto it = element.find(key);
    return it != element.end() && it->is_number() ? it->get<double>() : fallback;
}

// Missing, not a string and empty all come back as an empty text, so callers cannot tell them
// apart.
std::string stringOf(const Json& element, const char* key)
{
    const auto it = element.find(key);
    return it != element.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The preview element as the page renderer should draw it on screen: a box
// never smaller than a few pixels, text never below 6 pixels, and a QR code
// whose text is empty or still holds a placeholder shows the sample link.
Json screenForm(Json element, double scale)
{
    // The limits are pixels, but the renderer scales what it gets, so they are divided by the
    // scale: at 0.75 pixels per unit, 4 pixels become 5.33 units and the 6 pixel text limit
    // becomes 8 units. `element` is a copy, so the preview keeps its real sizes.
    element["w"] = std::max(number(element, "w", 1), kSmallest / scale);
    element["h"] = std::max(number(element, "h", 1), kSmallest / scale);
    element["fontSize"] = std::max(number(element, "fontSize", 11), 6 / scale);
    if (stringOf(element, "type") == "qrcode") {
        QString text = QString::fromStdString(stringOf(element, "text")).trimmed();
        if (text.isEmpty() || text.contains(u'{'))
            text = QString::fromStdString(print_template_designer_screen::previewSampleLink());
        element["text"] = text.toStdString();
    }
    return element;
}

// Draws a small landscape in the middle of the box. Its side is the smallest of width, height and
// 28 pixels: a box of 40 x 20 gets an icon 20 wide and 16 high, and below 6 pixels nothing is
// drawn.
void paintPictureIcon(QPainter& painter, const QRectF& box)
{
    const double side = std::min({box.width(), box.height(), 28.0});
    if (side < 6)
        return;
    const QRectF icon(box.center().x() - side / 2, box.center().y() - side / 2, side, side * 0.8);
    painter.save();
    painter.setPen(QPen(QColor(0x9A, 0xA0, 0xA6), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(icon, 2, 2);
    QPainterPath hills;
    hills.moveTo(icon.left() + 2, icon.bottom() - 2);
    hills.lineTo(icon.left() + side * 0.35, icon.top() + side * 0.4);
    hills.lineTo(icon.left() + side * 0.6, icon.bottom() - side * 0.25);
    hills.lineTo(icon.left() + side * 0.75, icon.top() + side * 0.5);
    hills.lineTo(icon.right() - 2, icon.bottom() - 2);
    painter.drawPath(hills);
    painter.drawEllipse(QPointF(icon.right() - side * 0.25, icon.top() + side * 0.22), side * 0.08, side * 0.08);
    painter.restore();
}

} // namespace

ReceiptCanvas::ReceiptCanvas(Actions actions, QWidget* parent) : QWidget(parent), actions_(std::move(actions))
{
    setObjectName("receiptCanvas");
    // Without tracking, move events arrive only while a button is down, and the cursor could not
    // change when the pointer merely passes over a handle.
    setMouseTracking(true);
    // paintEvent() leaves the margin around the page unpainted, so Qt has to fill the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

// "80mm" gives about 413.8 pixels; any other text, known or not, is treated as the narrow paper.
double ReceiptCanvas::canvasWidthFor(const QString& paperSize)
{
    return paperSize == u"80mm" ? 300.0 * 80.0 / 58.0 : 300.0;
}

// Replaces everything derived from the layout in one go. drag_ is left alone on purpose of the
// drag itself: the owner calls this after each reported delta, and clearing it would end the drag
// after its first step.
void ReceiptCanvas::setContent(const Json& layout, const QString& paperSize,
                               const std::optional<std::string>& selectedId)
{
    layout_ = layout;
    selectedId_ = selectedId;
    preview_ = print_template_designer_screen::buildPreviewDocument(layout);
    // Paths are trimmed here just as in paintEvent(), so the set names the pictures by the same
    // text they are later asked for.
    QSet<QString> pictures;
    for (const Json& element : preview_.elements)
        if (stringOf(element, "type") == "image")
            pictures.insert(QString::fromStdString(stringOf(element, "imagePath")).trimmed());
    pictures_.keepOnly(pictures);
    // Width and scale have to be set before sizeHint(), which reads both through pageRect(). A
    // page 400 units wide on 300 pixels gives a scale of 0.75.
    canvasWidth_ = canvasWidthFor(paperSize);
    scale_ = canvasWidth_ / preview_.pageWidth;
    const QSize size = sizeHint();
    if (size != this->size())
        updateGeometry();
    setFixedSize(size);
    update();
}

QRectF ReceiptCanvas::pageRect() const
{
    return {kInset, kInset, canvasWidth_, preview_.pageHeight * scale_};
}

// Rounded up so that no part of a pixel is cut off: for 80 mm paper 14 + 413.8 + 14 gives a width
// of 442.
QSize ReceiptCanvas::sizeHint() const
{
    const QRectF page = pageRect();
    return {static_cast<int>(std::ceil(page.right() + kInset)), static_cast<int>(std::ceil(page.bottom() + kInset))};
}

// A missing width or height counts as one unit and is then raised to the minimum, so even a
// damaged or tiny element keeps a box that can be clicked. The position is not limited to the
// page.
QRectF ReceiptCanvas::elementBox(const Json& element) const
{
    return {kInset + number(element, "x") * scale_, kInset + number(element, "y") * scale_,
            std::max(kSmallest, number(element, "w", 1) * scale_), std::max(kSmallest, number(element, "h", 1) * scale_)};
}

// For a box whose right edge is at 100, the 14 pixel width handle runs from 92.3 to 106.3. The
// corner handle reaches furthest out, 7.2 pixels, which still fits into the margin around the
// page. Handle::none gives an empty rectangle that contains no point.
QRectF ReceiptCanvas::handleRect(const QRectF& box, Handle handle) const
{
    const double d = handle == Handle::corner ? 16 : 14;
    // 0.45 of a handle lies past the edge it sits on.
    switch (handle) {
    case Handle::width:
        return {box.right() - 0.55 * d, box.center().y() - d / 2, d, d};
    case Handle::height:
        return {box.center().x() - d / 2, box.bottom() - 0.55 * d, d, d};
    case Handle::corner:
        return {box.right() - 0.55 * d, box.bottom() - 0.55 * d, d, d};
    case Handle::none:
        break;
    }
    return {};
}

// Paints from back to front: shadow, paper, grid, outline, elements, selection. A changed order
// would hide the earlier layers or put the frame under the content.
void ReceiptCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    const QRectF page = pageRect();

    // The sheet of paper with a soft shadow below it.
    for (int i = 1; i <= 4; ++i)
        painter.fillRect(page.translated(0, i).adjusted(-1, 0, 1, 0), QColor(0, 0, 0, 14));
    // Covers the shadow strips except for their rim: one pixel at each side and up to four below
    // the page.
    painter.fillRect(page, Qt::white);

    // The grid is a guide only: positions do not snap to it.
    const double step = 24 * scale_;
    painter.setPen(QPen(kGrid, 1));
    // Starts one step in and stops short of the far edge, because the outline drawn below marks
    // the borders.
    for (double x = step; x < page.width(); x += step)
        painter.drawLine(QPointF(page.left() + x, page.top()), QPointF(page.left() + x, page.bottom()));
    for (double y = step; y < page.height(); y += step)
        painter.drawLine(QPointF(page.left(), page.top() + y), QPointF(page.right(), page.top() + y));

    painter.setPen(QPen(QColor(0x11, 0x18, 0x20), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(page);

    // What the user sees of an element is its preview drawing; nothing is
    // clipped to the page.
    painter.save();
    // From here on element coordinates need scaling only. elementBox() adds the margin itself, so
    // the selection frame has to wait until this shift is undone.
    painter.translate(page.topLeft());
    for (const Json& element : preview_.elements) {
        const Json shown = screenForm(element, scale_);
        const QRectF box(number(shown, "x") * scale_, number(shown, "y") * scale_, number(shown, "w") * scale_,
                         number(shown, "h") * scale_);
        const std::string type = stringOf(shown, "type");
        // A guide for the designer, drawn here as a tinted box and not handed to the page
        // renderer.
        if (type == "billItemsArea") {
            painter.fillRect(box, QColor(kSelection.red(), kSelection.green(), kSelection.blue(), 20));
            painter.setPen(QPen(kSelection, 1));
            painter.drawRect(box);
            QFont font = painter.font();
            font.setPixelSize(10);
            font.setWeight(QFont::ExtraBold);
            painter.setFont(font);
            painter.drawText(box.adjusted(4, 3, -4, -3), Qt::AlignLeft | Qt::AlignTop,
                             QStringLiteral("Bill items area\nPut repeat-mode elements here"));
            continue;
        }
        if (type == "qrcode") {
            // White ground and border come first; the page renderer then draws the code over them.
            painter.fillRect(box, Qt::white);
            painter.setPen(QPen(QColor(0xB0, 0xB4, 0xB8), std::max(1.0, scale_)));
            painter.drawRect(box);
        }
        const QString path = QString::fromStdString(stringOf(shown, "imagePath")).trimmed();
        const bool localPicture = type == "image" && DesignPageRenderer::isLocalPicture(path);
        if (localPicture) {
            // Stretched into its box, as the page renderer prints it.
            if (const QImage picture = pictures_.picture(path); !picture.isNull()) {
                painter.drawImage(box, picture);
                continue;
            }
        }
        // The renderer takes a document, so each element is wrapped in one of its own. Going one
        // by one keeps the stacking order between elements drawn here and those the renderer
        // draws.
        Json single = Json::object();
        single["elements"] = Json::array({shown});
        DesignPageRenderer::paint(painter, single, scale_);
        // The icon marks images whose path is not a local picture. A local path that gave no
        // picture gets only what the renderer drew.
        if (type == "image" && !localPicture)
            paintPictureIcon(painter, box);
    }
    painter.restore();

    // The interactive frames: only the selected one shows, with its handles.
    if (!selectedId_)
        return;
    for (const Json& element : layout_["elements"]) {
        if (element["id"] != *selectedId_)
            continue;
        // The same box that hitAt() tests, so the frame shows exactly what the pointer can grab.
        const QRectF box = elementBox(element);
        painter.setPen(QPen(kSelection, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box);
        for (const Handle handle : {Handle::width, Handle::height, Handle::corner}) {
            const QRectF rect = handleRect(box, handle);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 0, 0, 40));
            const double radius = handle == Handle::corner ? 4 : rect.width() / 2;
            painter.drawRoundedRect(rect.translated(0, 1), radius, radius);
            painter.setPen(QPen(Qt::white, 1.5));
            painter.setBrush(kSelection);
            painter.drawRoundedRect(rect, radius, radius);
        }
        break;
    }
}

// Finds what lies under a point in widget pixels. The handles are tested together with their
// element, so an element stacked above the selected one takes the pointer even where it covers a
// handle.
std::optional<ReceiptCanvas::Hit> ReceiptCanvas::hitAt(const QPointF& point) const
{
    const Json& elements = layout_["elements"];
    // A later element lies over an earlier one and takes the pointer first.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        const Json& element = *it;
        const std::string id = stringOf(element, "id");
        const QRectF box = elementBox(element);
        // Handles come before the box they overlap, or their inner half would start a move. The
        // corner is first because on a small box the three handles overlap and it changes both
        // sides.
        if (selectedId_ && id == *selectedId_)
            for (const Handle handle : {Handle::corner, Handle::width, Handle::height})
                if (handleRect(box, handle).contains(point))
                    return Hit{id, handle};
        if (box.contains(point))
            return Hit{id, Handle::none};
    }
    return std::nullopt;
}

void ReceiptCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // Stored before select() runs, since that call comes back into setContent(). A press on empty
    // paper stores no hit and leaves the selection as it is.
    drag_ = hitAt(event->position());
    lastPointer_ = event->position();
    // A tap or the start of a drag selects; a resize handle belongs to the
    // selected element already.
    if (drag_ && drag_->handle == Handle::none && actions_.select)
        actions_.select(drag_->id);
    event->accept();
}

void ReceiptCanvas::mouseMoveEvent(QMouseEvent* event)
{
    // Without a drag the pointer only picks the cursor: a resize arrow over a handle, the move
    // cursor over an element, the plain arrow elsewhere.
    if (!drag_ || !(event->buttons() & Qt::LeftButton)) {
        const std::optional<Hit> hover = hitAt(event->position());
        const Handle handle = hover ? hover->handle : Handle::none;
        setCursor(handle == Handle::width    ? Qt::SizeHorCursor
                  : handle == Handle::height ? Qt::SizeVerCursor
                  : handle == Handle::corner ? Qt::SizeFDiagCursor
                  : hover                    ? Qt::SizeAllCursor
                                             : Qt::ArrowCursor);
        return;
    }
    // Measured from the previous event, not from the press, because the element has already taken
    // the earlier steps. At a scale of 0.75, 3 pixels are reported as 4 units.
    const QPointF pixels = event->position() - lastPointer_;
    lastPointer_ = event->position();
    const QPointF delta(pixels.x() / scale_, pixels.y() / scale_);
    // A copy, so the id stays valid through the callback whatever happens to drag_ meanwhile.
    const Hit hit = *drag_;
    if (hit.handle == Handle::none) {
        if (actions_.move)
            actions_.move(hit.id, delta);
    } else if (actions_.resize) {
        actions_.resize(hit.id, delta, hit.handle);
    }
    event->accept();
}

// Ends the drag without a report of its own, as each step was already passed on while moving.
void ReceiptCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    drag_.reset();
    event->accept();
}
