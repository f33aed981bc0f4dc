#include "services/shell/design_page_renderer.h"

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPen>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace {

double numberOf(const BillingJson& element, const char* key, double fallback)
{
    const auto found = element.find(key);
    if (found == element.end() || found->is_null())
        return fallback;
    if (found->is_number())
        return found->get<double>();
    if (found->is_string()) {
        bool ok = false;
        const double value = QString::fromStdString(found->get<std::string>()).trimmed().toDouble(&ok);
        return ok ? value : fallback;
    }
    return fallback;
}

QString textOf(const BillingJson& element, const char* key)
{
    const auto found = element.find(key);
    if (found == element.end() || found->is_null())
        return {};
    if (found->is_string())
        return QString::fromStdString(found->get<std::string>());
    return QString::fromStdString(found->dump());
}

QColor colourOf(const BillingJson& element, const char* key)
{
    const QColor fallback(17, 24, 32);
    QString text = textOf(element, key).trimmed();
    if (text.startsWith(QLatin1Char('#')))
        text.remove(0, 1);
    if (text.size() != 6)
        return fallback;
    bool ok = false;
    const uint rgb = text.toUInt(&ok, 16);
    return ok ? QColor::fromRgb(rgb) : fallback;
}

double roundHalfEven(double value)
{
    return std::nearbyint(value);
}

} // namespace

DesignPageRenderer::DesignPageRenderer(BillingJson design) : design_(std::move(design)) {}

QSizeF DesignPageRenderer::pageSize() const
{
    return {std::max(100.0, numberOf(design_, "pageWidth", 100)), std::max(100.0, numberOf(design_, "pageHeight", 100))};
}

QSizeF DesignPageRenderer::pictureSize() const
{
    const QSizeF page = pageSize();
    return {std::max(400.0, std::ceil(page.width() * kPixelsPerUnit)),
            std::max(400.0, std::ceil(page.height() * kPixelsPerUnit))};
}

void DesignPageRenderer::paint(QPainter& painter) const
{
    const QSizeF picture = pictureSize();
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.fillRect(QRectF(QPointF(0, 0), picture), Qt::white);
    const auto elements = design_.find("elements");
    if (elements != design_.end() && elements->is_array()) {
        for (const BillingJson& element : *elements) {
            if (!element.is_object())
                continue;
            const QString type = element.contains("type") ? textOf(element, "type") : QStringLiteral("text");
            const double x = numberOf(element, "x", 0) * kPixelsPerUnit;
            const double y = numberOf(element, "y", 0) * kPixelsPerUnit;
            const double w = std::max(1.0, numberOf(element, "w", 1) * kPixelsPerUnit);
            const double h = std::max(1.0, numberOf(element, "h", 1) * kPixelsPerUnit);
            const double stroke = std::max(1.0, numberOf(element, "strokeWidth", 1) * kPixelsPerUnit);
            if (type == QLatin1String("line")) {
                painter.setPen(QPen(colourOf(element, "color"), stroke));
                painter.drawLine(QPointF(x, y), QPointF(x + w, y));
            } else if (type == QLatin1String("box")) {
                painter.setPen(QPen(colourOf(element, "borderColor"), stroke));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(QRectF(x, y, w, h));
            } else if (type == QLatin1String("image")) {
                const QString path = textOf(element, "imagePath").trimmed();
                if (!path.isEmpty() && QFileInfo(path).isFile()) {
                    const QImage image(path);
                    if (!image.isNull())
                        painter.drawImage(QRectF(x, y, w, h), image);
                }
            } else if (type == QLatin1String("qrcode")) {
                const int count = static_cast<int>(numberOf(element, "qrModuleCount", 0));
                const auto modules = element.find("qrModules");
                if (count <= 0 || modules == element.end() || !modules->is_array() || modules->empty())
                    continue;
                const int quiet = static_cast<int>(numberOf(element, "qrQuietZone", 4));
                const int total = count + 2 * quiet;
                const double module = std::max(1.0, std::floor(std::min(w, h) / total));
                const double side = module * total;
                const double left = x + (w - side) / 2;
                const double top = y + (h - side) / 2;
                int row = 0;
                for (const BillingJson& cells : *modules) {
                    int col = 0;
                    if (cells.is_array())
                        for (const BillingJson& cell : cells) {
                            if (cell.is_number() && cell.get<double>() != 0)
                                painter.fillRect(QRectF(left + (col + quiet) * module, top + (row + quiet) * module,
                                                        module, module),
                                                 Qt::black);
                            ++col;
                        }
                    ++row;
                }
            } else {
                QFont font(QStringLiteral("Arial"));
                font.setPixelSize(std::max(8, static_cast<int>(std::lround(numberOf(element, "fontSize", 10) * kPixelsPerUnit))));
                const auto bold = element.find("bold");
                font.setBold(bold != element.end() && bold->is_boolean() && bold->get<bool>());
                const QString align = textOf(element, "align");
                const Qt::Alignment horizontal = align == QLatin1String("center") ? Qt::AlignHCenter
                                                 : align == QLatin1String("right") ? Qt::AlignRight
                                                                                   : Qt::AlignLeft;
                painter.setFont(font);
                painter.setPen(colourOf(element, "color"));
                painter.drawText(QRectF(x, y, w, h), static_cast<int>(horizontal | Qt::AlignTop | Qt::TextWordWrap),
                                 textOf(element, "text"));
            }
        }
    }
    painter.restore();
}

QSizeF DesignPageRenderer::paperSizeHundredths(const std::string& paperSize) const
{
    const double widthMm = paperSize == "80mm" ? 80.0 : 58.0;
    const QSizeF page = pageSize();
    const double lengthMm = std::clamp(page.height() / page.width() * widthMm, 40.0, 2000.0);
    return {roundHalfEven(std::max(200.0, widthMm / 25.4 * 100)), roundHalfEven(std::max(400.0, lengthMm / 25.4 * 100))};
}

void DesignPageRenderer::print(QPrinter& printer, const std::string& paperSize) const
{
    const QSizeF paper = paperSizeHundredths(paperSize);
    printer.setPageSize(QPageSize(QSizeF(paper.width() / 100.0, paper.height() / 100.0), QPageSize::Inch,
                                  QStringLiteral("PelmarReceipt"), QPageSize::ExactMatch));
    printer.setPageOrientation(QPageLayout::Portrait);
    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error("The printer could not be opened for drawing.");
    const QRectF printable = printer.pageLayout().paintRectPixels(printer.resolution());
    const QSizeF picture = pictureSize();
    const double scale = printable.width() > 0 ? printable.width() / picture.width() : 1.0;
    double rowsPerPage = std::floor(printable.height() / scale);
    double offset = 0;
    while (offset < picture.height()) {
        const double rows = rowsPerPage < 1 ? picture.height() - offset : std::min(rowsPerPage, picture.height() - offset);
        if (offset > 0)
            printer.newPage();
        painter.save();
        painter.setClipRect(QRectF(0, 0, picture.width() * scale, rows * scale));
        painter.scale(scale, scale);
        painter.translate(0, -offset);
        paint(painter);
        painter.restore();
        offset += rows;
    }
    painter.end();
}
