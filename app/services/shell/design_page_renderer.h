#pragma once

#include "services/billing_store/billing_json.h"

#include <QRectF>
#include <QSizeF>

class QPainter;
class QPrinter;

// Draws one concrete design page (page size in layout units, elements with
// tables expanded and placeholders filled, QR matrices added) the way the
// Windows design script draws it: a picture 4 pixels per layout unit, then
// printed on receipt paper of the chosen width in bands from the top. The
// designer's preview draws with the same class.
class DesignPageRenderer
{
public:
    static constexpr double kPixelsPerUnit = 4.0;

    explicit DesignPageRenderer(BillingJson design);

    // The page in layout units: at least 100 by 100.
    QSizeF pageSize() const;
    // The picture size in pixels: at least 400 by 400.
    QSizeF pictureSize() const;

    // Paints the page in picture pixels, white background included.
    void paint(QPainter& painter) const;

    // Receipt paper for `paperSize` ("80mm" or else 58 mm) whose length
    // follows the page, in hundredths of an inch, rounded halves to even.
    QSizeF paperSizeHundredths(const std::string& paperSize) const;

    // Prints on `printer` (its margins already set): the paper, then the
    // picture scaled to the printable width, a new page per band.
    void print(QPrinter& printer, const std::string& paperSize) const;

private:
    BillingJson design_;
};
