#pragma once

// What a change of appearance must leave nothing of: the colours only the
// old appearance draws, found in a window as drawn.

#include "components/theme/app_theme.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QString>
#include <QWidget>

#include <initializer_list>
#include <string>

namespace pelmar_test {

namespace appearance_colours_detail {

inline QSet<QRgb> setOf(std::initializer_list<QColor> colours)
{
    QSet<QRgb> set;
    for (const QColor& c : colours)
        set.insert(c.rgb());
    return set;
}

// Every colour an appearance names, so none of them counts as left over.
inline QSet<QRgb> everyColourOf(bool light)
{
    using billing_dashboard_screen::dashboardColorsFor;
    const auto d = dashboardColorsFor(light);
    const app_main::PelmarTheme t = app_main::pelmarTheme(light);
    return setOf({d.canvas, d.surface, d.surfaceAlt, d.header, d.pageHeader, d.pageHeaderForeground, d.text,
                  d.mutedText, d.accent, d.accentStrong, d.sectionBorder, d.slotBorder, d.borrowerPanel,
                  d.borrowerAccent, d.borrowerText, d.supplierPanel, d.supplierAccent, d.supplierText,
                  d.darkPanelText, d.darkPanelMutedText, d.darkPanelWarningText, d.darkPanelDangerText, t.primary,
                  t.onPrimary, t.secondary, t.surface, t.onSurface, t.muted, t.outline, t.appBar, t.background,
                  t.fieldFill, t.error, t.focusRing});
}

} // namespace appearance_colours_detail

// An appearance's own colours, the other one's taken out: its grounds
// (window, cards, fields, bars) and its ink (texts, borders).
struct OwnColours
{
    QSet<QRgb> grounds;
    QSet<QRgb> ink;
};

inline OwnColours coloursOnlyOf(bool light)
{
    using namespace appearance_colours_detail;
    using billing_dashboard_screen::dashboardColorsFor;
    const auto d = dashboardColorsFor(light);
    const app_main::PelmarTheme t = app_main::pelmarTheme(light);
    const QSet<QRgb> other = everyColourOf(!light);
    OwnColours own;
    own.grounds = setOf({d.canvas, d.surface, d.surfaceAlt, d.header, t.surface, t.appBar, t.background, t.fieldFill})
                  - other;
    // White and black are ink in either appearance (on filled buttons, in
    // badges).
    own.ink = setOf({d.text, d.mutedText, d.sectionBorder, d.slotBorder, t.onSurface, t.muted, t.outline}) - other
              - setOf({Qt::white, Qt::black});
    return own;
}

// Where a window still shows an appearance's own colours: ground that fills
// a patch of at least 5 x 5 pixels (a card, a field, a page), and ink
// anywhere (a letter, a border).
struct ColoursLeft
{
    int groundPixels = 0;
    int inkPixels = 0;
    QString commonest;

    std::string describe() const
    {
        return QStringLiteral("%1 ground pixels, %2 ink pixels, most of them %3")
            .arg(groundPixels)
            .arg(inkPixels)
            .arg(commonest)
            .toStdString();
    }
};

inline ColoursLeft coloursLeftIn(QWidget* widget, const OwnColours& colours)
{
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const auto at = [&image](int x, int y) {
        return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x] | 0xff000000u;
    };
    const auto filledPatch = [&](int x, int y, QRgb colour) {
        if (x < 2 || y < 2 || x + 2 >= image.width() || y + 2 >= image.height())
            return false;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (at(x + dx, y + dy) != colour)
                    return false;
        return true;
    };
    QHash<QRgb, int> counts;
    ColoursLeft left;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = at(x, y);
            if (colours.ink.contains(pixel)) {
                ++left.inkPixels;
                ++counts[pixel];
            } else if (colours.grounds.contains(pixel) && filledPatch(x, y, pixel)) {
                ++left.groundPixels;
                ++counts[pixel];
            }
        }
    }
    int most = 0;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        if (it.value() > most) {
            most = it.value();
            left.commonest = QColor(it.key()).name() + QStringLiteral(" x%1").arg(it.value());
        }
    }
    return left;
}

// A few pixels of ink can match an old colour by chance where two colours
// blend at an edge; a label left in the old colours covers far more.
inline constexpr int kStrayInkPixels = 24;

inline bool nothingLeft(const ColoursLeft& left)
{
    return left.groundPixels == 0 && left.inkPixels <= kStrayInkPixels;
}

} // namespace pelmar_test
