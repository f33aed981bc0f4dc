#include "services/shell/qt_thermal_image_decoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <cstring>
#include <stdexcept>

namespace qt_thermal_image_decoder {

std::optional<ThermalImage> decode(const std::vector<std::uint8_t>& fileBytes, int maxWidth)
{
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(fileBytes.data()),
                                                    static_cast<qsizetype>(fileBytes.size()));
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // A wide picture is decoded straight at the paper's width, so a large
    // logo is never held at full size.
    if (size.isValid() && size.width() > maxWidth) {
        const int height = std::max(1, static_cast<int>(static_cast<long long>(size.height()) * maxWidth / size.width()));
        reader.setScaledSize(QSize(maxWidth, height));
    }
    QImage image = reader.read();
    if (image.isNull())
        throw std::runtime_error(reader.errorString().toStdString());
    if (image.width() > maxWidth)
        image = image.scaledToWidth(maxWidth, Qt::SmoothTransformation);
    // Straight alpha: the raster blends each pixel onto white itself, so
    // premultiplied pixels would be darkened twice.
    image = image.convertToFormat(QImage::Format_RGBA8888);
    ThermalImage result;
    result.width = image.width();
    result.height = image.height();
    result.rgba.resize(static_cast<std::size_t>(result.width) * result.height * 4);
    for (int y = 0; y < result.height; ++y)
        std::memcpy(result.rgba.data() + static_cast<std::size_t>(y) * result.width * 4, image.constScanLine(y),
                    static_cast<std::size_t>(result.width) * 4);
    return result;
}

namespace {

// Installed when the library is loaded, before any print job can run.
const bool kDecoderInstalled = [] {
    thermal_image::setDecoder(&decode);
    return true;
}();

} // namespace

} // namespace qt_thermal_image_decoder
