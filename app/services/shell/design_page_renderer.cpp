/*
 * Draws a designed page's JSON with QPainter, onto an image or a paged device. paint() walks the
 * elements in array order, so a later one covers an earlier one, and hands each to a drawing
 * helper by its type. renderImage() calls it once for the whole page, while print() cuts the page
 * with bandsFor() and lets paintBand() call it for each band. Both take the page's measures from
 * pictureSize(), and members that are missing or malformed fall back to defaults instead of
 * stopping the page. Nothing is kept between calls.
 */
#include "services/shell/design_page_renderer.h"

#include "services/print_design/design_qr_matrix.h"

#include <QFileInfo>
#include <QFont>
#include <QImageReader>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>
#include <QTextOption>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

using Json = DesignPageRenderer::Json;

// Stands in wherever an element's own colour is missing or not six hex digits.
const QColor kPageInk(0x11, 0x18, 0x20);

// A number of the page: a JSON number, or a text holding one.
double elementNumber(const Json& element, const char* key, double fallback)
{
    const auto it = element.find(key);
    if (it == element.end())
        return fallback;
    if (it->is_number())
        return it->get<double>();
    if (it->is_string()) {
        bool ok = false;
        const double value = QString::fromStdString(it->get<std::string>()).trimmed().toDouble(&ok);
        return ok && std::isfinite(value) ? value : fallback;
    }
    // A boolean, null, array or object is no number either.
    return fallback;
}

// A missing or null member gives an empty text; a number or boolean gives its JSON form, so 12
// reads as "12".
QString elementText(const Json& element, const char* key)
{
    const auto it = element.find(key);
    if (it == element.end() || it->is_null())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    // With the default handler dump() throws on invalid UTF-8; this one puts a replacement
    // character there.
    return QString::fromStdString(it->dump(-1, ' ', false, Json::error_handler_t::replace));
}

QColor colour(const Json& element, const char* key)
{
    QString value = elementText(element, key).trimmed();
    if (value.startsWith(u'#'))
        value.remove(0, 1);
    const bool hex = value.size() == 6 && std::all_of(value.begin(), value.end(), [](QChar c) {
                         return c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f');
                     });
    // "#1A2B3C" and "1a2b3c" give the same colour. fromRgb() ignores the alpha byte, which is zero
    // here, so the result is opaque.
    return hex ? QColor::fromRgb(static_cast<QRgb>(value.toUInt(nullptr, 16))) : kPageInk;
}

void drawQr(QPainter& painter, const Json& element, const QRectF& box)
{
    std::vector<std::vector<int>> rows;
    const auto modules = element.find("qrModules");
    // The module count only decides whether the page's own matrix is used; the drawn size comes
    // from the rows themselves.
    if (elementNumber(element, "qrModuleCount", 0) > 0 && modules != element.end() && modules->is_array()
        && !modules->empty()) {
        for (const Json& row : *modules) {
            std::vector<int> cells;
            // A row that is no array stays in as an empty one, so the rows after it keep their
            // places.
            if (row.is_array())
                for (const Json& cell : row)
                    cells.push_back(cell.is_number() && cell.get<double>() != 0 ? 1 : 0);
            rows.push_back(std::move(cells));
        }
    } else {
        // A page straight from the builders carries no matrix yet.
        const std::optional<DesignQrMatrix> matrix = DesignQrMatrix::encode(elementText(element, "text").trimmed().toStdString());
        if (!matrix)
            return;
        rows = matrix->rows();
    }
    const int count = static_cast<int>(rows.size());
    const int quiet = static_cast<int>(std::clamp(elementNumber(element, "qrQuietZone", 4), 0.0, 40.0));
    const int total = count + 2 * quiet;
    // Modules get a whole number of pixels so that they are all equally wide. In a box of 200 by
    // 240, 25 modules with a quiet zone of 4 make 33 in all: 200 / 33 rounds down to 6, the side
    // is 198, and the corner moves in by 1 and 21. A box with fewer pixels than modules still gets
    // 1 pixel each, so the symbol then runs past it.
    const double module = std::max(1.0, std::floor(std::min(box.width(), box.height()) / total));
    const double side = module * total;
    const QPointF corner(box.x() + (box.width() - side) / 2, box.y() + (box.height() - side) / 2);
    painter.save();
    // Smoothed edges would leave grey seams between neighbouring modules.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The white square includes the quiet zone, which covers whatever earlier elements drew there.
    painter.fillRect(QRectF(corner, QSizeF(side, side)), Qt::white);
    for (int row = 0; row < count; ++row)
        for (int column = 0; column < static_cast<int>(rows[static_cast<std::size_t>(row)].size()); ++column)
            if (rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] != 0)
                painter.fillRect(QRectF(corner.x() + (column + quiet) * module, corner.y() + (row + quiet) * module,
                                        module, module),
                                 Qt::black);
    painter.restore();
}

void drawPicture(QPainter& painter, const Json& element, const QRectF& box)
{
    const QString path = elementText(element, "imagePath").trimmed();
    if (DesignPageRenderer::isLocalPicture(path)) {
        QImageReader reader(path);
        const QImage picture = reader.read();
        if (!picture.isNull()) {
            // The picture is stretched to fill the box; its own proportions are not kept.
            painter.drawImage(box, picture);
            return;
        }
    }
    // A missing, remote or unreadable picture shows where it would be.
    painter.save();
    painter.setPen(QPen(QColor(0x9A, 0xA0, 0xA6), 1, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen is centred on its path, so half a pixel inwards keeps the whole line within
    // the box.
    painter.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.restore();
}

void drawText(QPainter& painter, const Json& element, const QRectF& box, double pixelsPerUnit)
{
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    // The size is given in design units: 10 at 4 pixels per unit is 40 pixels. Sizes under 2 units
    // are raised to 2, and the outer limit keeps at least 2 pixels when the scale is small.
    font.setPixelSize(std::max(2, static_cast<int>(std::lround(
                                      std::max(2 * pixelsPerUnit, elementNumber(element, "fontSize", 10) * pixelsPerUnit)))));
    const auto bold = element.find("bold");
    // Only a JSON true makes the text bold; 1 or "true" does not.
    font.setBold(bold != element.end() && bold->is_boolean() && bold->get<bool>());
    const QString align = elementText(element, "align");
    const Qt::Alignment horizontal = align == u"center" ? Qt::AlignHCenter
                                     : align == u"right" ? Qt::AlignRight
                                                         : Qt::AlignLeft;
    painter.save();
    painter.setFont(font);
    painter.setPen(colour(element, "color"));
    // Lines that do not fit the box's height are cut off. Intersecting keeps a clip already set,
    // such as the band's in paintBand().
    painter.setClipRect(box, Qt::IntersectClip);
    // Words wrap at blanks; a word longer than the box breaks inside it
    // rather than running out of its column.
    QTextOption option(horizontal | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    painter.drawText(box, elementText(element, "text"), option);
    painter.restore();
}

} // namespace

void DesignPageRenderer::paint(QPainter& painter, const Json& page, double pixelsPerUnit, const QRectF& visible)
{
    const auto elements = page.find("elements");
    if (elements == page.end() || !elements->is_array())
        return;
    for (const Json& element : *elements) {
        if (!element.is_object())
            continue;
        // Width and height are at least one pixel, so an element given a height of 0 still has a
        // box that can intersect the visible part.
        const QRectF box(elementNumber(element, "x", 0) * pixelsPerUnit, elementNumber(element, "y", 0) * pixelsPerUnit,
                         std::max(1.0, elementNumber(element, "w", 1) * pixelsPerUnit),
                         std::max(1.0, elementNumber(element, "h", 1) * pixelsPerUnit));
        const QString type = element.contains("type") ? elementText(element, "type") : QStringLiteral("text");
        const double stroke = std::max(1.0, elementNumber(element, "strokeWidth", 1) * pixelsPerUnit);
        // A long page is printed band by band; most of its elements lie in
        // other bands.
        const double reach = stroke / 2 + 1;
        // Half of a stroke lies outside its outline: a 4 pixel border reaches 2 pixels past the
        // box, and one more allows for smoothing. An element across a cut is drawn in both bands,
        // each clip showing its part.
        if (!visible.isEmpty() && !visible.intersects(box.adjusted(-reach, -reach, reach, reach)))
            continue;
        if (type == u"line") {
            painter.setPen(QPen(colour(element, "color"), stroke, Qt::SolidLine, Qt::FlatCap));
            // A line runs along the top edge of its box; the height plays no part.
            painter.drawLine(QPointF(box.left(), box.top()), QPointF(box.left() + box.width(), box.top()));
        } else if (type == u"box") {
            painter.setPen(QPen(colour(element, "borderColor"), stroke));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(box);
        } else if (type == u"image") {
            drawPicture(painter, element, box);
        } else if (type == u"qrcode") {
            drawQr(painter, element, box);
        } else {
            // Unknown types are drawn as text as well.
            drawText(painter, element, box, pixelsPerUnit);
        }
    }
}

namespace {

QSize pictureSize(const Json& page, double pixelsPerUnit)
{
    const double width = std::max(100.0, elementNumber(page, "pageWidth", 100));
    const double height = std::max(100.0, elementNumber(page, "pageHeight", 100));
    return {std::max(400, static_cast<int>(std::ceil(width * pixelsPerUnit))),
            std::max(400, static_cast<int>(std::ceil(height * pixelsPerUnit)))};
}

} // namespace

QImage DesignPageRenderer::renderImage(const Json& page, double pixelsPerUnit)
{
    QImage image(pictureSize(page, pixelsPerUnit), QImage::Format_RGB32);
    // The image is null when its memory cannot be had; the caller gets it as it is.
    if (image.isNull())
        return image;
    // A new QImage holds undefined pixels, and paint() draws no background.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    paint(painter, page, pixelsPerUnit);
    return image;
}

std::optional<QImage> DesignPageRenderer::renderImage(std::string_view pageJson, double pixelsPerUnit)
{
    // With exceptions turned off, broken JSON gives a discarded value, which the object test below
    // refuses.
    const Json page = Json::parse(pageJson.begin(), pageJson.end(), nullptr, false);
    if (!page.is_object())
        return std::nullopt;
    return renderImage(page, pixelsPerUnit);
}

// A page of 100 by 500 units is a picture of 400 by 2000. On a printable area of 800 by 1500 the
// scale is 2, each printed page takes 750 rows, and three bands of 750, 750 and 500 rows result.
DesignPageRenderer::Bands DesignPageRenderer::bandsFor(const Json& page, const QSizeF& printableSize)
{
    Bands bands;
    const QSize picture = pictureSize(page, kPixelsPerUnit);
    bands.pictureWidth = picture.width();
    bands.pictureHeight = picture.height();
    bands.scale = printableSize.width() / picture.width();
    // Put this way round, the test catches NaN as well as zero and negative scales, which the
    // division below could not use.
    if (!(bands.scale > 0))
        bands.scale = 1;
    bands.rowsPerPage = static_cast<int>(std::floor(printableSize.height() / bands.scale));
    // A page too short for one row takes the whole picture.
    if (bands.rowsPerPage < 1)
        bands.rowsPerPage = picture.height();
    // Division rounded up, so a last band that is only partly filled still gets its page.
    bands.count = (picture.height() + bands.rowsPerPage - 1) / bands.rowsPerPage;
    return bands;
}

void DesignPageRenderer::paintBand(QPainter& painter, const Json& page, const Bands& bands, int index)
{
    const int top = index * bands.rowsPerPage;
    const int rows = std::min(bands.rowsPerPage, bands.pictureHeight - top);
    if (rows <= 0)
        return;
    painter.save();
    // The clip is set before scaling and is therefore in device pixels. Without it, an element
    // across the cut would run on below the band.
    painter.setClipRect(QRectF(0, 0, bands.pictureWidth * bands.scale, rows * bands.scale), Qt::IntersectClip);
    painter.scale(bands.scale, bands.scale);
    // After scaling, the shift counts in picture pixels: with 750 rows per page, band 1 moves up
    // by 750 and starts at the top of its page.
    painter.translate(0, -top);
    paint(painter, page, kPixelsPerUnit, QRectF(0, top, bands.pictureWidth, rows));
    painter.restore();
}

int DesignPageRenderer::print(QPagedPaintDevice& device, const Json& page)
{
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    const Bands bands = bandsFor(page, QSizeF(device.width(), device.height()));
    int printed = 0;
    for (int index = 0; index < bands.count; ++index) {
        // begin() has already opened the first page. When a further one cannot be started, the
        // count tells how many bands were painted.
        if (index > 0 && !device.newPage())
            break;
        paintBand(painter, page, bands, index);
        ++printed;
    }
    painter.end();
    return printed;
}

QPageSize DesignPageRenderer::paperFor(const Json& page, const QString& paperSize)
{
    const double width = std::max(100.0, elementNumber(page, "pageWidth", 100));
    const double height = std::max(100.0, elementNumber(page, "pageHeight", 100));
    const double paperWidth = paperSize == u"80mm" ? 80 : 58;
    // A page of 576 by 1440 units on 80 mm paper becomes 200 mm long.
    const double length = std::clamp(height / width * paperWidth, 40.0, 2000.0);
    // An exact match keeps Qt from replacing the size with a standard one close to it.
    return QPageSize(QSizeF(paperWidth, length), QPageSize::Millimeter, QStringLiteral("PelmarReceipt"),
                     QPageSize::ExactMatch);
}

bool DesignPageRenderer::isLocalPicture(const QString& path)
{
    if (path.trimmed().isEmpty())
        return false;
    // "C:\..." reads as a URL with the scheme "c"; a scheme of two letters or
    // more is a remote or special location.
    const QUrl url(path);
    // This refuses "file:" addresses too, even for a local file.
    if (url.scheme().size() > 1)
        return false;
    if (path.startsWith(QStringLiteral("\\\\")) || path.startsWith(QStringLiteral("//")))
        return false;
    const QFileInfo info(path);
    // A folder exists as well, but is no picture.
    return info.exists() && info.isFile();
}
