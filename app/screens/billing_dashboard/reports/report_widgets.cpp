/*
 * Builds the labels, chips, tiles and framed panels from which the report boards are put together.
 * Most text passes through styled(), which sets the object name, font and colour in one place, and
 * the larger builders compose those labels inside a parent that owns them. Figures use a label
 * that picks its type size while painting, so a narrow tile needs no new layout. TileGrid has no
 * Qt layout of its own: it computes its height from its width and sets the geometry of its tiles
 * by hand on each resize.
 */
#include "screens/billing_dashboard/reports/report_widgets.h"

#include "components/elided_label.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/slot_operation_dialogs.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

using namespace billing_dashboard_screen;

namespace billing_reports {

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

// The style rule selects the frame by its object name, so the border and background do not spread
// to labels and frames inside it. Renaming the frame after this call would lose its look, because
// the rule keeps the old name.
QFrame* boardFrame(QWidget* parent, const char* objectName, QVBoxLayout** column, const QColor& border)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(objectName));
    const DashboardColors colors = dashboardColors();
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background-color: %2; border: 1px solid %3; border-radius: 14px; }")
                             .arg(frame->objectName(), cssColor(colors.surface),
                                  cssColor(border.isValid() ? border : colors.sectionBorder)));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(8);
    // The out parameter may be null for a caller that does not need the column; the layout belongs
    // to the frame either way.
    if (column)
        *column = layout;
    return frame;
}

namespace {

// Shared finish for the labels here. A null name leaves the label unnamed, a point size of 0 keeps
// the size the label already has, and an invalid colour falls back to the normal text colour. The
// transparent background and missing border keep a label from drawing a box of its own on a tinted
// tile.
QLabel* styled(QLabel* label, const char* objectName, int pointSize, bool bold, const QColor& color)
{
    if (objectName)
        label->setObjectName(QString::fromLatin1(objectName));
    QFont font = label->font();
    if (pointSize > 0)
        font.setPointSize(pointSize);
    font.setBold(bold);
    label->setFont(font);
    const QColor shown = color.isValid() ? color : pcTextColor();
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(cssColor(shown)));
    return label;
}

// A figure in large type on one line: the type shrinks until the figure
// fits, down to a floor, and past the floor the figure ends in an ellipsis
// (whole in its tooltip).
class FittedFigureLabel : public ElidedLabel
{
public:
    using ElidedLabel::ElidedLabel;

protected:
    // The size is chosen anew at each paint from the label's own font, which is not changed, so
    // the figure grows back when the label gets wider.
    void paintEvent(QPaintEvent*) override
    {
        constexpr qreal kSmallestPointSize = 10;
        const QRect area = contentsRect();
        QFont shown = font();
        // Steps down one point at a time until the text fits or the floor is reached. A 16 point
        // figure that first fits at 13 is measured at 16, 15, 14 and 13. The max keeps a
        // fractional size from passing the floor: 10.5 goes to 10, not 9.5, and the loop ends
        // there.
        while (shown.pointSizeF() > kSmallestPointSize
               && QFontMetricsF(shown).horizontalAdvance(text()) > area.width())
            shown.setPointSizeF(std::max(kSmallestPointSize, shown.pointSizeF() - 1));
        QPainter painter(this);
        painter.setFont(shown);
        painter.setPen(palette().color(foregroundRole()));
        // Keeps the label's horizontal alignment but centres the line vertically whatever the
        // label says. The ellipsis shows up only if the text is still too wide at the size chosen
        // above.
        painter.drawText(area, int((alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter),
                         QFontMetrics(shown).elidedText(text(), Qt::ElideRight, area.width()));
    }
};

} // namespace

QLabel* textLabel(QWidget* parent, const QString& text, const char* objectName, int pointSize, bool bold,
                  const QColor& color)
{
    return styled(new QLabel(text, parent), objectName, pointSize, bold, color);
}

QLabel* oneLineLabel(QWidget* parent, const QString& text, const char* objectName, int pointSize, bool bold,
                     const QColor& color)
{
    return styled(new ElidedLabel(text, parent), objectName, pointSize, bold, color);
}

QLabel* mutedLabel(QWidget* parent, const QString& text, const char* objectName, bool bold)
{
    return textLabel(parent, text, objectName, 0, bold, pcMutedTextColor());
}

QLabel* iconLabel(QWidget* parent, DashboardIcon icon, const QColor& color, int size)
{
    auto* label = new QLabel(parent);
    label->setPixmap(dashboardIconPixmap(icon, color, size));
    label->setFixedSize(size, size);
    label->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    return label;
}

QWidget* reportSectionHeader(QWidget* parent, const QString& title, const QString& subtitle)
{
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("reportSectionHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 8, 0, 0);
    auto* bar = new QFrame(header);
    bar->setFixedSize(4, 34);
    bar->setStyleSheet(QStringLiteral("background-color: #E1A94A; border-radius: 2px;"));
    row->addWidget(bar, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(textLabel(header, title, "reportSectionTitle", 15, true));
    column->addWidget(mutedLabel(header, subtitle, "reportSectionSubtitle"));
    row->addLayout(column, 1);
    return header;
}

// The value takes the caller's colour, or the normal text colour if that is invalid. A null object
// name leaves the metric unnamed.
QWidget* reportSmallMetric(QWidget* parent, const QString& label, const QString& value, const QColor& color,
                           const char* objectName)
{
    auto* metric = new QWidget(parent);
    if (objectName)
        metric->setObjectName(QString::fromLatin1(objectName));
    auto* column = new QVBoxLayout(metric);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(mutedLabel(metric, label, "reportSmallMetricLabel", true));
    column->addWidget(styled(new FittedFigureLabel(value, metric), "reportSmallMetricValue", 16, true, color));
    return metric;
}

QLabel* dayCloseChip(QWidget* parent, const QString& text)
{
    auto* chip = mutedLabel(parent, text, "dayCloseChip", true);
    QFont font = chip->font();
    // Scales the size the label already has instead of fixing one, so a 10 point font gives a 9
    // point chip.
    font.setPointSizeF(font.pointSizeF() * 0.9);
    chip->setFont(font);
    // Replaces the style sheet that mutedLabel set, so the text colour has to be given again here
    // along with the pill's fill and border.
    chip->setStyleSheet(QStringLiteral("color: %1; background-color: %2; border: 1px solid %3; border-radius: 11px;"
                                       " padding: 3px 9px;")
                            .arg(cssColor(pcMutedTextColor()), cssColor(pcSurfaceAltColor()),
                                 cssColor(pcSectionBorderColor())));
    return chip;
}

QWidget* chipRow(QWidget* parent, const QStringList& texts, const char* objectName)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QString::fromLatin1(objectName));
    auto* flow = new detail::ChipFlowLayout(row, 6);
    for (const QString& text : texts)
        flow->addWidget(dayCloseChip(row, text));
    return row;
}

// The two styles swap where the colour goes: a tinted tile has a faint fill of it and a neutral
// border, an outlined tile has the plain surface and a border in the colour itself. Icon and label
// carry the colour in both.
QWidget* metricTile(QWidget* parent, const MetricData& data, MetricStyle style)
{
    auto* tile = new QFrame(parent);
    tile->setObjectName(QStringLiteral("reportMetricTile"));
    tile->setProperty("metricLabel", data.label);
    QColor tint = data.color;
    // An alpha of 28 out of 255 is about 11 percent, which lets the board behind show through and
    // keeps the text readable.
    tint.setAlpha(28);
    const QString background = style == MetricStyle::tinted
        ? QStringLiteral("rgba(%1, %2, %3, %4)").arg(tint.red()).arg(tint.green()).arg(tint.blue()).arg(tint.alpha())
        : cssColor(pcSurfaceColor());
    const QColor border = style == MetricStyle::tinted ? pcSectionBorderColor() : data.color;
    // Matched by a property, not the object name: boards rename their tiles
    // for tests and people to find them.
    tile->setProperty("reportMetricTile", true);
    tile->setStyleSheet(QStringLiteral("QFrame[reportMetricTile=\"true\"] { background-color: %1; border: 1px solid %2;"
                                       " border-radius: 12px; }")
                            .arg(background, cssColor(border)));
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(iconLabel(tile, data.icon, data.color, 18));
    head->addWidget(oneLineLabel(tile, data.label, "metricTileLabel", 0, true, data.color), 1);
    column->addLayout(head);
    // The invalid colour makes styled() fall back to the normal text colour, so the value does not
    // take the tile's colour.
    column->addWidget(styled(new FittedFigureLabel(data.value, tile), "metricTileValue", 17, true, QColor()));
    column->addWidget(oneLineLabel(tile, data.caption, "metricTileCaption", 0, false, pcMutedTextColor()));
    column->addStretch(1);
    return tile;
}

// Takes over the tiles by making itself their parent, so none of them may be null. The column
// function must be callable too, since place() calls it even when there are no tiles.
TileGrid::TileGrid(std::vector<QWidget*> tiles, ColumnsForWidth columns, int tileHeight, QWidget* parent)
    : QWidget(parent), tiles_(std::move(tiles)), columns_(std::move(columns)), tileHeight_(tileHeight)
{
    setObjectName(QStringLiteral("reportTileGrid"));
    for (QWidget* tile : tiles_)
        tile->setParent(this);
    // Without this flag on the size policy a surrounding layout would not ask heightForWidth, and
    // the grid would keep one height however its rows wrap.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int TileGrid::heightForWidth(int width) const
{
    if (tiles_.empty())
        return 0;
    const int across = std::max(1, columns_(width));
    // Division rounded up, so a part-filled last row counts. Seven tiles at three across give (7 +
    // 2) / 3 = 3 rows; at a tile height of 100 that is 3 * 100 + 2 * 10 = 320.
    const int rows = int((tiles_.size() + std::size_t(across) - 1) / std::size_t(across));
    return rows * tileHeight_ + (rows - 1) * 10;
}

QSize TileGrid::sizeHint() const
{
    return {600, heightForWidth(600)};
}

QSize TileGrid::minimumSizeHint() const
{
    // The minimum height follows the present width, so a narrow grid with more rows asks for
    // enough height to show them all. A width of zero falls back to 600, as in sizeHint.
    return {200, heightForWidth(width() > 0 ? width() : 600)};
}

void TileGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
    // A new width can change the number of rows, for instance when threeAcross drops from 3 to 2
    // at 560. The surrounding layout is then asked to measure again; when the height already fits,
    // nothing is asked, which keeps resizing from setting off needless layout passes.
    if (height() != heightForWidth(width()))
        updateGeometry();
}

// Fills the rows from left to right. At width 620 with three across, each tile is (620 - 20) / 3 =
// 200 wide, and the tile at index 4 lands in row 1, column 1, at x = 210. The count is held to at
// least 1 so the divisions cannot be by zero, and tiles stay at least 40 wide even if they then
// run past the right edge.
void TileGrid::place()
{
    const int across = std::max(1, columns_(width()));
    const int tileWidth = std::max(40, (width() - (across - 1) * 10) / across);
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        const int row = int(i) / across;
        const int col = int(i) % across;
        tiles_[i]->setGeometry(col * (tileWidth + 10), row * (tileHeight_ + 10), tileWidth, tileHeight_);
    }
}

} // namespace billing_reports
