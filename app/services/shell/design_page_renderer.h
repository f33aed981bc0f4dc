#pragma once

#include <nlohmann/json.hpp>

#include <QImage>
#include <QPageSize>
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
    static void paint(QPainter& painter, const Json& page, double pixelsPerUnit = kPixelsPerUnit);

    // The whole page on white, at least 400 pixels each way, as it goes to
    // the printer.
    static QImage renderImage(const Json& page, double pixelsPerUnit = kPixelsPerUnit);
    // The same from page JSON text; none when the text is not a JSON object.
    static std::optional<QImage> renderImage(std::string_view pageJson, double pixelsPerUnit = kPixelsPerUnit);

    // Prints the picture scaled to the device's width, in bands from the top:
    // each page takes the rows that fit its height, and the rest continues
    // on the next page. Returns the number of pages drawn (0 when the device
    // cannot be painted on).
    static int printBands(QPagedPaintDevice& device, const QImage& picture);

    // The custom paper a page prints on: 58 mm wide (80 mm for "80mm") and as
    // long as the page's proportions ask, within 40 to 2000 mm.
    static QPageSize paperFor(const Json& page, const QString& paperSize);

    // True when a picture path names an existing file on this machine: not
    // a URL, not a network share.
    static bool isLocalPicture(const QString& path);
};
