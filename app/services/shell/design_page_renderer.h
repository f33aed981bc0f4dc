#pragma once

#include <nlohmann/json.hpp>

#include <QImage>
#include <QPageSize>
#include <QRectF>
#include <QString>

#include <optional>
#include <string_view>

class QPainter;
class QPagedPaintDevice;

// Draws a concrete designed page (the builders' JSON) with QPainter: texts
// with their font size, weight and alignment, lines, boxes, local pictures
// and QR codes with their quiet zone. The Linux print platform prints it and
// the designer's preview shows it; tests read it back from an image.
class DesignPageRenderer
{
public:
    using Json = nlohmann::ordered_json;

    // Device pixels per design unit of the page picture that is printed.
    static constexpr double kPixelsPerUnit = 4;

    // Paints the page with its top-left corner at the painter's origin,
    // `pixelsPerUnit` device pixels to a design unit. Paints no background.
    // Elements wholly outside `visible` (in those pixels; empty: no limit)
    // are not drawn.
    static void paint(QPainter& painter, const Json& page, double pixelsPerUnit = kPixelsPerUnit,
                      const QRectF& visible = QRectF());

    // The whole page on white, at least 400 pixels each way, as it goes to
    // the printer.
    static QImage renderImage(const Json& page, double pixelsPerUnit = kPixelsPerUnit);
    // The same from page JSON text; none when the text is not a JSON object.
    static std::optional<QImage> renderImage(std::string_view pageJson, double pixelsPerUnit = kPixelsPerUnit);

    // How a page is cut for a printable area: the page picture (as
    // renderImage draws it) is scaled to the printable width, and each
    // printed page takes the picture rows that fit its height.
    struct Bands
    {
        double scale = 1;        // printable pixels per picture pixel
        int pictureWidth = 0;    // picture pixels
        int pictureHeight = 0;
        int rowsPerPage = 0;     // picture rows per printed page
        int count = 0;           // printed pages
    };
    static Bands bandsFor(const Json& page, const QSizeF& printableSize);

    // Paints band `index` of the page at the painter's origin, clipped to
    // the band. Drawn as vectors at the printer's resolution, so a long page
    // needs no picture of its whole length in memory.
    static void paintBand(QPainter& painter, const Json& page, const Bands& bands, int index);

    // Prints the page on the device, scaled to its width and cut into
    // bands, one per printed page. Returns the pages printed (0 when the
    // device cannot be painted on).
    static int print(QPagedPaintDevice& device, const Json& page);

    // The custom paper a page prints on: 58 mm wide (80 mm for "80mm") and as
    // long as the page's proportions ask, within 40 to 2000 mm.
    static QPageSize paperFor(const Json& page, const QString& paperSize);

    // True when a picture path names an existing file on this machine: not
    // a URL, not a network share.
    static bool isLocalPicture(const QString& path);
};
