#include "screens/billing_dashboard/home/current_bill_panel.h"

#include "components/elided_label.h"
#include "components/fitted_label.h"
#include "components/key_group.h"
#include "components/key_rules.h"
#include "components/line_icons.h"
#include "components/rounded_panel.h"
#include "components/settled_layouts.h"
#include "components/tap_target.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/logic/slot_operations_logic.h"
#include "models/billing_formatters.h"
#include "services/shell/appearance_service.h"
#include "models/stock_quantity.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace billing_dashboard_screen {

namespace {

// The ground of the bill's lines, in the panel's own colour. Opaque, the
// list is moved as a picture when it scrolls to follow a line: only the
// lines that come into sight are drawn, not every line in view again.
class BillListGround : public QWidget
{
public:
    BillListGround()
    {
        setObjectName("currentBillList");
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    void setColor(const QColor& color)
    {
        if (color == color_)
            return;
        color_ = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override { QPainter(this).fillRect(event->rect(), color_); }

private:
    QColor color_;
};

const QColor kPendingOrange(0xC4, 0x5A, 0x1D);
const QColor kPrintedGreen(0x0F, 0x7B, 0x5F);

QString qty(double value)
{
    return QString::fromStdString(stock_quantity::formatStockQty(value));
}

QString rupees(double amount)
{
    return QStringLiteral("Rs ") + QString::fromStdString(wholeRupeesText(amount));
}

QLabel* label(const QString& text, const char* name, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromUtf8(name));
    return l;
}

// How tall a line's tile is at its tallest: a name long enough for two lines,
// in the taller Devanagari, a history under its quantity and both print
// states, as the narrow layout draws it.
int tallestTileHeight(QWidget* panel)
{
    const std::string name = QStringLiteral("Ag \u0926\u0941\u0915\u093E\u0928 ").repeated(30).toStdString();
    const billing_home::BillItem tallest =
        *billing_home::BillItem({.productName = name, .rate = 2499999.5, .kotEnabled = true, .tokenEnabled = true})
             .applyQuantityChange(1, billing_home::kStepQuantitySource);
    BillItemTile probe(tallest, false, false, panel);
    probe.ensurePolished();
    return probe.sizeHint().height();
}

// A line's - or +: a round outline and its glyph, drawn once as a picture
// for each look and copied. Restyled by the panel's sheet, every line's two
// buttons stroked their round border and shaped their glyph anew in each
// frame that crossed them (a slot switch, the list moving under the entry
// card).
class LineStepButton : public QToolButton
{
public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const DashboardColors colors = dashboardColors();
        rounded_panel::paintGlyphFace(*this, text(), {Qt::transparent, colors.slotBorder, 1, 12},
                                      colors.accentStrong);
    }
};

} // namespace

QString billItemPrintStatus(const billing_home::BillItem& line)
{
    QStringList parts;
    if (line.kotEnabled())
        parts << (line.kotPendingQuantity() < 1 ? QStringLiteral("KOT printed")
                                                : QStringLiteral("KOT pending %1").arg(line.kotPendingQuantity()));
    if (line.tokenEnabled())
        parts << (line.tokenPendingQuantity() < 1 ? QStringLiteral("Token printed")
                                                  : QStringLiteral("Token pending %1").arg(line.tokenPendingQuantity()));
    return parts.join(QStringLiteral(" | "));
}

QColor billItemPrintStatusColor(const billing_home::BillItem& line)
{
    return line.kotPendingQuantity() >= 1 || line.tokenPendingQuantity() >= 1 ? kPendingOrange : kPrintedGreen;
}

// --- Line tile -----------------------------------------------------------------

BillItemTile::BillItemTile(const billing_home::BillItem& line, bool transferMode, bool desktopLayout, QWidget* parent)
    : QFrame(parent)
{
    setCursor(Qt::PointingHandCursor);
    setProperty("billTile", true);
    // The - and + take their own clicks; a click anywhere else is the tile's.
    TapTarget::attach(this, [this] { emit tapped(); });
    row_ = new QHBoxLayout(this);
    row_->setSpacing(6);
    texts_ = new QVBoxLayout;
    texts_->setSpacing(1);
    // The name takes the room the amount and the buttons leave: two lines,
    // the second cut with an ellipsis, however long the name typed.
    name_ = ElidedLabel::make(QString(), QStringLiteral("billItemName"), this, true, 2);
    texts_->addWidget(name_);
    detail_ = ElidedLabel::make(QString(), QStringLiteral("billItemDetail"), this);
    texts_->addWidget(detail_);
    row_->addLayout(texts_, 1);
    // A seven-digit amount takes a smaller type rather than lose a digit.
    amount_ = new FittedLabel(QString(), this);
    amount_->setObjectName("billItemAmount");
    amount_->setFont(name_->font());
    amount_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row_->addWidget(amount_);
    const auto stepButton = [this](const char* name, const QString& glyph, const QString& tip) {
        auto* button = new LineStepButton(this);
        button->setObjectName(QString::fromUtf8(name));
        button->setText(glyph);
        QFont bold = button->font();
        bold.setBold(true);
        button->setFont(bold);
        button->setToolTip(tip);
        button->setFixedSize(24, 24);
        // Reached by the list's arrows; a click leaves the focus where it is.
        button->setFocusPolicy(Qt::TabFocus);
        return button;
    };
    auto* minus = stepButton("billItemDecrease", QStringLiteral("\u2212"), QStringLiteral("Decrease quantity"));
    auto* plus = stepButton("billItemIncrease", QStringLiteral("+"), QStringLiteral("Increase quantity"));
    row_->addWidget(minus);
    row_->addWidget(plus);
    connect(minus, &QToolButton::clicked, this, &BillItemTile::decreaseRequested);
    connect(plus, &QToolButton::clicked, this, &BillItemTile::increaseRequested);
    decrease_ = minus;
    increase_ = plus;
    setLine(line, transferMode, desktopLayout);
}

void BillItemTile::paintEvent(QPaintEvent* event)
{
    const DashboardColors colors = dashboardColors();
    rounded_panel::paintOn(*this, {colors.surfaceAlt, colors.slotBorder, 1, 10});
    QFrame::paintEvent(event);
}

void BillItemTile::setLine(const billing_home::BillItem& line, bool transferMode, bool desktopLayout)
{
    const QMargins margins(10, desktopLayout ? 6 : 8, 6, desktopLayout ? 6 : 8);
    if (row_->contentsMargins() != margins)
        row_->setContentsMargins(margins);
    name_->setWholeText(QString::fromStdString(line.productName()));
    detail_->setWholeText(transferMode
                              ? QStringLiteral("Transfer Qty ") + qty(line.quantity())
                              : QStringLiteral("Qty ") + qty(line.quantity()) + QStringLiteral(" x Rs ")
                                    + QString::fromStdString(billing_formatters::formatTwoDecimals(line.rate())));

    const bool withHistory = line.quantityChanges().size() >= 2;
    if (withHistory && !history_) {
        history_ = ElidedLabel::make(QString(), QStringLiteral("billItemHistory"), this);
        texts_->insertWidget(2, history_);
    }
    if (history_) {
        if (withHistory)
            history_->setWholeText(QString::fromStdString(line.quantityExpression()));
        history_->setVisible(withHistory);
    }

    const bool withStatus = line.kotEnabled() || line.tokenEnabled();
    if (withStatus && !status_) {
        status_ = ElidedLabel::make(QString(), QStringLiteral("billItemPrintStatus"), this);
        texts_->addWidget(status_);
    }
    if (status_) {
        if (withStatus) {
            status_->setWholeText(billItemPrintStatus(line));
            const QColor color = billItemPrintStatusColor(line);
            if (color != statusColor_) {
                statusColor_ = color;
                status_->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(color)));
            }
        }
        status_->setVisible(withStatus);
    }

    amount_->setText(transferMode ? QStringLiteral("Qty ") + qty(line.quantity()) : rupees(line.total()));
    const int amountWidth = desktopLayout ? 108 : 70;
    if (amount_->minimumWidth() != amountWidth || amount_->maximumWidth() != amountWidth)
        amount_->setFixedWidth(amountWidth);
}

// --- Panel -------------------------------------------------------------------------

CurrentBillPanel::CurrentBillPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName("currentBillPanel");
    keys_ = new KeyGroup(this, KeyGroup::Arrows::Grid);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);

    header_ = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header_);
    headerRow->setContentsMargins(0, 0, 0, 0);
    icon_ = label(QString(), "currentBillIcon", header_);
    icon_->setFixedSize(30, 30);
    icon_->setAlignment(Qt::AlignCenter);
    headerRow->addWidget(icon_);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    title_ = ElidedLabel::make(QString(), QStringLiteral("currentBillTitle"), header_);
    QFont bold = title_->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.1);
    title_->setFont(bold);
    counts_ = label(QString(), "currentBillCounts", header_);
    titles->addWidget(title_);
    titles->addWidget(counts_);
    headerRow->addLayout(titles, 1);
    badge_ = label(QString(), "currentBillBadge", header_);
    badge_->setFont(bold);
    headerRow->addWidget(badge_);
    column->addWidget(header_);

    plainTitle_ = label(QStringLiteral("Current Items"), "currentItemsTitle", this);
    plainTitle_->setFont(bold);
    column->addWidget(plainTitle_);

    tableHeader_ = new QWidget(this);
    tableHeader_->setObjectName("desktopBillTableHeader");
    auto* columns = new QHBoxLayout(tableHeader_);
    columns->setContentsMargins(10, 4, 6, 0);
    QFont small = font();
    small.setBold(true);
    small.setPointSizeF(small.pointSizeF() * 0.8);
    auto* product = label(QStringLiteral("PRODUCT"), "billColumnProduct", tableHeader_);
    auto* amount = label(QStringLiteral("AMOUNT"), "billColumnAmount", tableHeader_);
    auto* quantity = label(QStringLiteral("QTY"), "billColumnQuantity", tableHeader_);
    amount->setFixedWidth(126);
    amount->setAlignment(Qt::AlignRight);
    quantity->setFixedWidth(66);
    quantity->setAlignment(Qt::AlignCenter);
    for (QLabel* l : {product, amount, quantity})
        l->setFont(small);
    columns->addWidget(product, 1);
    columns->addWidget(amount);
    columns->addWidget(quantity);
    column->addWidget(tableHeader_);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("currentBillScroll");
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The lines are the keys' stop; their arrows scroll the list.
    scroll_->setFocusPolicy(Qt::NoFocus);
    listHost_ = new BillListGround;
    list_ = new QVBoxLayout(listHost_);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(6);
    // While the bill is empty: a picture over the words.
    emptyIcon_ = new QLabel(listHost_);
    emptyIcon_->setObjectName("emptyBillIcon");
    emptyIcon_->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    emptyIcon_->setMinimumHeight(40);
    list_->addWidget(emptyIcon_);
    emptyText_ = new QLabel(listHost_);
    emptyText_->setObjectName("emptyBillState");
    emptyText_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    emptyText_->setWordWrap(true);
    emptyText_->setMinimumHeight(80);
    list_->addWidget(emptyText_);
    // The lines stand above it, at the top of the list.
    list_->addStretch(1);
    scroll_->setWidget(listHost_);
    scroll_->viewport()->installEventFilter(this);
    column->addWidget(scroll_, 1);
    connect(&AppearanceService::instance(), &AppearanceService::changed, this, &CurrentBillPanel::applyColors);
    applyColors();
    // Where the page is short (a laptop's screen, the suggestions open, the
    // guide banner shown) the list gives up its room down to one line, whole
    // however tall a line grows, and scrolls, rather than the page asking
    // the window for more. Measured in the tiles' own style, borders and all.
    scroll_->setMinimumHeight(tallestTileHeight(this));
}

void CurrentBillPanel::setInputs(const Inputs& inputs)
{
    desktop_ = inputs.desktopLayout;
    header_->setVisible(desktop_);
    plainTitle_->setVisible(!desktop_);
    title_->setText(QStringLiteral("Current Bill - ") + inputs.slotLabel);
    title_->setToolTip(title_->text());
    const QString saving = inputs.saving ? QStringLiteral("Saving this bill... ") : QString();
    counts_->setText(saving + QStringLiteral("%1 lines - %2 qty").arg(inputs.lines.size()).arg(inputs.itemCount));
    plainTitle_->setText(inputs.saving ? QStringLiteral("Current Items - Saving this bill...")
                                       : QStringLiteral("Current Items"));
    badge_->setText(inputs.transferMode ? QStringLiteral("%1 items").arg(inputs.itemCount) : rupees(inputs.total));
    tableHeader_->setVisible(desktop_ && !inputs.lines.empty());

    // Where the keys stand on the list, by place, to stand there again when
    // lines come or go: the line stepped keeps its - or +.
    const QList<QWidget*> oldItems = keys_->items();
    const int focusedPlace = int(oldItems.indexOf(QApplication::focusWidget()));
    if (inputs.slotLabel != keySlot_) {
        keySlot_ = inputs.slotLabel;
        keyPlace_.reset();
        // Another bill starts at its top, not where the list followed the
        // last one's lines to.
        followIndex_ = -1;
        scroll_->verticalScrollBar()->setValue(0);
    } else if (keys_->current()) {
        keyPlace_ = int(oldItems.indexOf(keys_->current()));
    }

    // A bill of fewer lines hides the tiles it does not need; a bill of more
    // shows them again with its lines, so switching between two bills makes
    // no tile. A tile keeps its place, and so the index its signals carry.
    const std::size_t count = inputs.lines.size();
    // Each line shown or hidden would lay the list out again at once: the
    // list is laid out once, when all of them are.
    list_->setEnabled(false);
    const QString emptyWords =
        QStringLiteral("No items in this %1 yet. Choose a %1 above, then add products here.").arg(inputs.slotTerm);
    emptyText_->setText(emptyWords);
    for (std::size_t i = 0; i < count; ++i) {
        if (i < tiles_.size()) {
            tiles_[i]->setLine(inputs.lines[i], inputs.transferMode, desktop_);
            continue;
        }
        auto* tile = new BillItemTile(inputs.lines[i], inputs.transferMode, desktop_, listHost_);
        tile->setObjectName(QStringLiteral("billItemTile%1").arg(i));
        const int index = int(i);
        connect(tile, &BillItemTile::tapped, this, [this, index] { emit lineTapped(index); });
        connect(tile, &BillItemTile::decreaseRequested, this, [this, index] { emit lineStepRequested(index, -1); });
        connect(tile, &BillItemTile::increaseRequested, this, [this, index] { emit lineStepRequested(index, 1); });
        // After the empty state, before the stretch that keeps the lines at
        // the top.
        list_->insertWidget(int(i) + 2, tile);
        tiles_.push_back(tile);
    }
    // The tiles going are hidden once the keys have moved on from them.
    std::vector<BillItemTile*> going;
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        if (i < count && i >= shown_)
            tiles_[i]->show();
        else if (i >= count && i < shown_)
            going.push_back(tiles_[i]);
    }
    shown_ = count;
    emptyIcon_->setVisible(count == 0);
    emptyText_->setVisible(count == 0);
    list_->setEnabled(true);
    list_->activate();
    QList<QWidget*> items;
    for (std::size_t i = 0; i < shown_; ++i)
        items << tiles_[i] << tiles_[i]->decreaseButton() << tiles_[i]->increaseButton();

    // The same line (the last, when lines went) and the same part of it.
    const auto samePlace = [&items](int place) -> QWidget* {
        if (place < 0 || items.isEmpty())
            return nullptr;
        const int line = std::min(place / 3, int(items.size()) / 3 - 1);
        return items.at(line * 3 + place % 3);
    };
    QWidget* current = samePlace(focusedPlace >= 0 ? focusedPlace : keyPlace_.value_or(-1));
    keys_->setItems(items, current);
    if (focusedPlace >= 0) {
        if (current) {
            keys_->focusItem(current);
        } else {
            emit keysLeftEmptyList();
        }
    }
    list_->setEnabled(false);
    for (BillItemTile* tile : going)
        tile->hide();
    list_->setEnabled(true);
    if (!going.empty())
        list_->activate();
}

std::vector<BillItemTile*> CurrentBillPanel::tiles() const
{
    return {tiles_.begin(), tiles_.begin() + std::ptrdiff_t(shown_)};
}

void CurrentBillPanel::followLine(int index)
{
    followIndex_ = index;
    if (followPending_)
        return;
    followPending_ = true;
    // Once the change is laid out: the tile may have grown a line, the list
    // a tile, and the entry card above may have shrunk.
    QTimer::singleShot(0, this, [this] {
        followPending_ = false;
        settleLayouts();
        if (followIndex_ >= 0 && std::size_t(followIndex_) < shown_)
            showInScrollAreas(tiles_[std::size_t(followIndex_)]);
    });
}

bool CurrentBillPanel::followedLineWhole(int viewHeight) const
{
    if (followIndex_ < 0 || std::size_t(followIndex_) >= shown_)
        return false;
    const BillItemTile* tile = tiles_[std::size_t(followIndex_)];
    const int top = tile->mapTo(listHost_, QPoint(0, 0)).y() - scroll_->verticalScrollBar()->value();
    return top >= 0 && top + tile->height() <= viewHeight;
}

// While the next code is typed the suggestions open above the list: it
// loses room, or (where the page scrolls) moves down. The line just
// followed, whole in sight until then, stays so.
bool CurrentBillPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize) {
        const auto* resize = static_cast<QResizeEvent*>(event);
        if (resize->size().height() < resize->oldSize().height() && followedLineWhole(resize->oldSize().height()))
            followLine(followIndex_);
    }
    return QFrame::eventFilter(watched, event);
}

void CurrentBillPanel::moveEvent(QMoveEvent* event)
{
    QFrame::moveEvent(event);
    if (event->pos().y() > event->oldPos().y() && followedLineWhole(scroll_->viewport()->height()))
        followLine(followIndex_);
}

QList<QWidget*> CurrentBillPanel::keyItems() const
{
    return keys_->items();
}

void CurrentBillPanel::paintEvent(QPaintEvent* event)
{
    rounded_panel::paintOn(*this, dashboardCardLook());
    QFrame::paintEvent(event);
}

void CurrentBillPanel::applyColors()
{
    const DashboardColors colors = dashboardColors();
    // The panel's and the line tiles' rounded grounds are drawn by them
    // (paintEvent); the style keeps their one-pixel borders' room.
    setDashboardStyleSheet(this, [](const DashboardColors& colors) {
        return QStringLiteral(
                   "QFrame#currentBillPanel { border: 1px solid transparent; }"
                   "QScrollArea { background: transparent; }"
                   "QLabel { color: %1; }"
                   "QLabel#currentBillCounts, QLabel#billItemDetail, QLabel#billItemHistory,"
                   " QLabel#emptyBillState, QLabel#billColumnProduct, QLabel#billColumnAmount,"
                   " QLabel#billColumnQuantity { color: %2; }"
                   "QLabel#currentBillBadge { background: %3; color: %4; border-radius: 10px; padding: 4px 10px; }"
                   "QLabel#currentBillIcon { background: %3; color: %4; border-radius: 8px; }"
                   "QFrame[billTile=\"true\"] { border: 1px solid transparent; }"
                   "QToolButton { color: %4; border: 1px solid %5; border-radius: 12px; font-weight: bold; }")
            .arg(cssColor(colors.text), cssColor(colors.mutedText), cssColor(colors.surfaceAlt),
                 cssColor(colors.accentStrong), cssColor(colors.slotBorder));
    });
    static_cast<BillListGround*>(listHost_)->setColor(dashboardCardLook().fill);
    icon_->setPixmap(lineIconPixmap(LineIcon::List, colors.accentStrong, 20));
    emptyIcon_->setPixmap(lineIconPixmap(LineIcon::List, colors.mutedText, 28));
}

} // namespace billing_dashboard_screen
