#pragma once

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QString>

// Pictures of the designer's page, decoded once at a size fit for the
// screen. The whole canvas is painted again at every drag step, and a
// camera photo used as a logo takes a tenth of a second to decode at full
// size. A picture is read again when its file changes.
class DesignerPictureCache
{
public:
    // The longest side a picture is kept at: more than the page ever shows.
    static constexpr int kLongestSide = 1200;

    // The picture at `path`, at most kLongestSide on its longer side; a null
    // image when the file cannot be read.
    QImage picture(const QString& path);
    // Forgets every picture whose path is not in `paths`.
    void keepOnly(const QSet<QString>& paths);

    // How many times a file was decoded.
    int reads() const { return reads_; }

private:
    struct Entry
    {
        QDateTime modified;
        qint64 size = -1;
        QImage image;
    };
    QHash<QString, Entry> entries_;
    int reads_ = 0;
};
