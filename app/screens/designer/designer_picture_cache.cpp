/*
 * Decodes pictures on demand and keeps them by path, reusing an entry while the file's
 * modification time and size both stay the same.
 */
#include "screens/designer/designer_picture_cache.h"

#include <QFileInfo>
#include <QImageReader>

QImage DesignerPictureCache::picture(const QString& path)
{
    const QFileInfo file(path);
    const QDateTime modified = file.lastModified();
    const qint64 size = file.size();
    const auto found = entries_.constFind(path);
    if (found != entries_.constEnd() && found->modified == modified && found->size == size)
        return found->image;

    ++reads_;
    QImageReader reader(path);
    const QSize full = reader.size();
    // Formats that can decode straight to a smaller size do so, which is
    // much quicker than decoding the whole picture.
    if (full.isValid() && (full.width() > kLongestSide || full.height() > kLongestSide))
        reader.setScaledSize(full.scaled(kLongestSide, kLongestSide, Qt::KeepAspectRatio));
    // The size can be unknown before decoding, so the result is measured again: 4000 x 3000
    // becomes 1200 x 900.
    QImage image = reader.read();
    if (!image.isNull() && (image.width() > kLongestSide || image.height() > kLongestSide))
        image = image.scaled(kLongestSide, kLongestSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // A failed read is stored as a null image too, so the file is not tried again until its time
    // or size changes.
    entries_.insert(path, Entry{modified, size, image});
    return image;
}

void DesignerPictureCache::keepOnly(const QSet<QString>& paths)
{
    for (auto it = entries_.begin(); it != entries_.end();)
        it = paths.contains(it.key()) ? std::next(it) : entries_.erase(it);
}
