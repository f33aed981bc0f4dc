#pragma once

#include "screens/billing_dashboard/shared/dashboard_icons.h"

#include <QColor>
#include <QFrame>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QLabel;
class QVBoxLayout;

// The small views the report boards share: the frame of a board, section
// headers, metrics, chips and the grid their tiles stand in. They build from
// the values handed in and keep no state.
namespace billing_reports {

inline const QColor kReportGreen{0x0F, 0x7B, 0x5F};
inline const QColor kReportBlue{0x2F, 0x6F, 0xED};
inline const QColor kReportOrange{0xC4, 0x5A, 0x1D};
inline const QColor kReportRed{0xD3, 0x2F, 0x2F};
inline const QColor kReportDarkGreen{0x1B, 0x5E, 0x20};
inline const QColor kReportAmber{0xE5, 0xA4, 0x43};

QString qs(const std::string& text);

// A rounded panel on the surface colour with the section border (or the
// colour given), and its column.
QFrame* boardFrame(QWidget* parent, const char* objectName, QVBoxLayout** column, const QColor& border = QColor());

// A label in the text colour, the muted colour or the colour given.
QLabel* textLabel(QWidget* parent, const QString& text, const char* objectName = nullptr, int pointSize = 0,
                  bool bold = false, const QColor& color = QColor());
QLabel* mutedLabel(QWidget* parent, const QString& text, const char* objectName = nullptr, bool bold = false);
// The same on one line that ends in an ellipsis when its room is too narrow;
// its tooltip holds the whole text.
QLabel* oneLineLabel(QWidget* parent, const QString& text, const char* objectName = nullptr, int pointSize = 0,
                     bool bold = false, const QColor& color = QColor());
QLabel* iconLabel(QWidget* parent, billing_dashboard_screen::DashboardIcon icon, const QColor& color, int size = 20);

// A short gold bar, the title in large bold text and the subtitle under it.
QWidget* reportSectionHeader(QWidget* parent, const QString& title, const QString& subtitle);
// The label in muted bold text over the value in large bold text of `color`,
// whose type shrinks until it fits one line.
QWidget* reportSmallMetric(QWidget* parent, const QString& label, const QString& value, const QColor& color,
                           const char* objectName = nullptr);
// A pill with the text in small bold muted letters.
QLabel* dayCloseChip(QWidget* parent, const QString& text);
// Chips left to right, wrapping onto new lines.
QWidget* chipRow(QWidget* parent, const QStringList& texts, const char* objectName);

// A metric tile: icon and label in the tile's colour (one line), the value
// large (its type shrinks until it fits one line), the caption small and
// muted (one line). Tinted with the colour (accounting tiles) or on
// the surface with a border of it (profit tiles).
struct MetricData
{
    QString label;
    QString value;
    QString caption;
    billing_dashboard_screen::DashboardIcon icon = billing_dashboard_screen::DashboardIcon::Reports;
    QColor color;
};
enum class MetricStyle
{
    tinted,
    outlined,
};
QWidget* metricTile(QWidget* parent, const MetricData& data, MetricStyle style);

// Tiles of one height in rows, 10 apart; the number in a row follows the
// available width.
class TileGrid : public QWidget
{
    Q_OBJECT
public:
    using ColumnsForWidth = std::function<int(int width)>;
    TileGrid(std::vector<QWidget*> tiles, ColumnsForWidth columns, int tileHeight, QWidget* parent = nullptr);

    // Three tiles to a row above 560, else two; four above 560, else two.
    static int threeAcross(int width) { return width > 560 ? 3 : 2; }
    static int fourAcross(int width) { return width > 560 ? 4 : 2; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    std::vector<QWidget*> tiles_;
    ColumnsForWidth columns_;
    int tileHeight_;
};

} // namespace billing_reports
