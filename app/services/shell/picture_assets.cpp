#include "services/shell/picture_assets.h"

#include "services/preferences/preference_store.h"
#include "utils/utf8_path.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <stdexcept>

namespace picture_assets {

bool decodesAsPicture(std::string_view bytes)
{
    QByteArray data = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    // No format given: the reader tells it from the bytes themselves.
    QImageReader reader(&buffer);
    const QByteArray format = reader.format().toLower();
    if (format != "png" && format != "jpeg" && format != "bmp")
        return false;
    QImage image;
    return reader.read(&image) && !image.isNull();
}

std::filesystem::path applicationSupportFolder()
{
    try {
        return utf8_path::pathFromUtf8(PreferenceStore::instance()->filePath()).parent_path();
    } catch (const std::logic_error&) {
        // No preference file chosen: there is no folder of the program's own.
        return {};
    }
}

} // namespace picture_assets
