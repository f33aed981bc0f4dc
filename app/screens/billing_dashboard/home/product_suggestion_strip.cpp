/*
 * Shows product matches in a list that paints its own items, either as full-width rows with a
 * name, a caption and a figure, or as chips side by side. setMatches is the way in: it puts the
 * matches, the form and the chosen id into the model, and the delegate reads them there while it
 * measures and paints. The chosen item is an id held apart from the view's own selection, which is
 * switched off. A click emits the product of the clicked row. Calling resetScroll before a new
 * showing makes the next setMatches leave the list at its top.
 */
#include "screens/billing_dashboard/home/product_suggestion_strip.h"

#include "components/line_icons.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/home/suggestion_row_texts.h"

#include <QAbstractListModel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

namespace billing_dashboard_screen {

namespace {

// A row is painted 28 pixels high but takes up 31, which leaves 3 between neighbours. The class's
// rowPitch() returns the same 31 as a plain number, so the two have to change together.
constexpr int kRowHeight = 28;
constexpr int kRowPitch = 31;
constexpr int kChipRowHeight = 38;
constexpr int kChipGap = 7;
// The rows the desktop list keeps in sight however short the page's room.
constexpr int kLeastRows = 2;

} // namespace

// Only the products change through a model reset. The other fields are plain values that send no
// signal, so whoever writes them has to see to the repaint, as setMatches does.
class SuggestionModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // The rows have no children, so a valid parent has to answer 0.
        return parent.isValid() ? 0 : int(products.size());
    }
    // The list asks for every row's index each time it lays its rows out,
    // 50,000 of them after a one-letter search; the base class would ask the
    // row and column counts again for each.
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override
    {
        // A row outside the matches gets an invalid index, which data() answers with an empty
        // value instead of reading past the end.
        if (column != 0 || parent.isValid() || row < 0 || std::size_t(row) >= products.size())
            return {};
        return createIndex(row, 0);
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return QString::fromStdString(products[std::size_t(index.row())]->name);
    }
    void reset(billing_home::ProductMatches next)
    {
        // The products are replaced between the two calls, so the view lets go of what it knew
        // about the old rows before it asks about the new ones.
        beginResetModel();
        products = std::move(next);
        endResetModel();
    }

    billing_home::ProductMatches products;
    bool transferMode = false;
    std::string selectedId;
    bool desktop = true;
};

namespace {

class SuggestionDelegate : public QStyledItemDelegate
{
public:
    explicit SuggestionDelegate(SuggestionModel* model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

    // Expects an index within the matches, since the chip branch reads the product without a
    // check. Rows need no measuring, which keeps a long list cheap to lay out.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (model_->desktop)
            return {option.rect.width() > 0 ? option.rect.width() : 200, kRowPitch};
        const auto& product = *model_->products[std::size_t(index.row())];
        QFont font = option.font;
        // Measured in bold although only the chosen chip is painted bold, so the width asked for
        // leaves room for the heavier text as well.
        font.setBold(true);
        const QString label = QString::fromStdString(billing_home::suggestionChipLabel(product, model_->transferMode));
        const int text = texts_.advance(label, font);
        // A label 100 wide asks for 100 + 44 = 144, plus the gap of 7, so 151. When chosen,
        // paintChip takes 20 for its sides and 18 for the icon, which leaves 106 for the text. A
        // label over 236 wide meets the limit of 280 and may be cut.
        return {std::min(text + 44, 280) + kChipGap, kChipRowHeight - 8};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto& product = *model_->products[std::size_t(index.row())];
        // Compared by id and not by row, so the highlight stays with its product when new matches
        // put it in another place.
        const bool selected = product.id == model_->selectedId;
        const DashboardColors colors = dashboardColors();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (model_->desktop)
            paintRow(painter, option, product, selected, colors);
        else
            paintChip(painter, option, product, selected, colors);
        painter->restore();
    }

private:
    // Works inwards from both ends: the icon stands at the left, the figure and the Enter cap at
    // the right, and the name and caption are cut to the room between them.
    void paintRow(QPainter* painter, const QStyleOptionViewItem& option, const BillingProduct& product, bool selected,
                  const DashboardColors& colors) const
    {
        const QRectF row(option.rect.x() + 2, option.rect.y(), option.rect.width() - 4, kRowHeight);
        if (selected) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(colors.accentStrong);
            painter->drawRoundedRect(row, 6, 6);
        }
        const QColor text = selected ? QColor(Qt::white) : colors.text;
        const QColor muted = selected ? QColor(255, 255, 255, 200) : colors.mutedText;
        const QRectF icon(row.x() + 4, row.y() + 4, 20, 20);
        painter->setPen(QPen(text, 1.2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(icon, 4, 4);
        paintLineIcon(*painter, selected ? LineIcon::Enter : LineIcon::List, text, icon.adjusted(3, 3, -3, -3));

        QFont nameFont = option.font;
        nameFont.setBold(true);
        nameFont.setPointSizeF(nameFont.pointSizeF() * 0.92);
        QFont captionFont = option.font;
        captionFont.setPointSizeF(captionFont.pointSizeF() * 0.78);
        const QString figure = QString::fromStdString(billing_home::suggestionRowFigure(product, model_->transferMode));
        const int capWidth = selected ? 58 : 0;
        const int figureWidth = texts_.advance(figure, nameFont) + 8;
        // With the row's right edge at 300 and a figure 40 wide, figureWidth is 48 and the box
        // starts at 300 - 48 - 4 = 248. On the chosen row the cap takes 58 more and the box starts
        // at 190, so the name is cut earlier there. The text box ends 4 pixels before this one.
        const QRectF figureBox(row.right() - capWidth - figureWidth - 4, row.y(), figureWidth, row.height());
        const QRectF textBox(icon.right() + 8, row.y(), figureBox.left() - icon.right() - 12, row.height());
        painter->setFont(nameFont);
        painter->setPen(text);
        // The two lines share the row's 28 pixels: the name takes 1 to 15, the caption 14 to 27.
        texts_.draw(painter, QRectF(textBox.x(), row.y() + 1, textBox.width(), 14), Qt::AlignLeft | Qt::AlignVCenter,
                    texts_.elided(QString::fromStdString(product.name), nameFont, int(textBox.width())));
        painter->setFont(captionFont);
        painter->setPen(muted);
        const QString caption = QString::fromStdString(billing_home::suggestionRowCaption(product, model_->transferMode));
        texts_.draw(painter, QRectF(textBox.x(), row.y() + 14, textBox.width(), 13), Qt::AlignLeft | Qt::AlignVCenter,
                    texts_.elided(caption, captionFont, int(textBox.width())));
        painter->setFont(nameFont);
        painter->setPen(text);
        texts_.draw(painter, figureBox, Qt::AlignRight | Qt::AlignVCenter, figure);
        if (selected) {
            const QRectF cap(row.right() - capWidth, row.y() + 3, capWidth - 4, 22);
            painter->setPen(QPen(QColor(255, 255, 255, 160), 1));
            painter->setBrush(QColor(255, 255, 255, 40));
            painter->drawRoundedRect(cap, 5, 5);
            painter->setPen(Qt::white);
            texts_.draw(painter, cap, Qt::AlignCenter, QStringLiteral("Enter"));
        }
    }

    void paintChip(QPainter* painter, const QStyleOptionViewItem& option, const BillingProduct& product, bool selected,
                   const DashboardColors& colors) const
    {
        const QRectF chip(option.rect.x(), option.rect.y() + 2, option.rect.width() - kChipGap, option.rect.height() - 4);
        QColor tint = colors.accent;
        tint.setAlpha(selected ? 60 : 0);
        painter->setBrush(selected ? tint : colors.surfaceAlt);
        painter->setPen(QPen(selected ? colors.accentStrong : colors.slotBorder, 1));
        painter->drawRoundedRect(chip, 8, 8);
        QFont font = option.font;
        font.setBold(selected);
        painter->setFont(font);
        painter->setPen(colors.text);
        const QString label = QString::fromStdString(billing_home::suggestionChipLabel(product, model_->transferMode));
        // The chosen chip leads with the Enter icon.
        const double lead = selected ? kChipIconSize + 4 : 0;
        if (selected)
            paintLineIcon(*painter, LineIcon::Enter, colors.text,
                          QRectF(chip.x() + 10, chip.center().y() - kChipIconSize / 2, kChipIconSize, kChipIconSize));
        // The insets have to match the width given to elided(): 10 on each side, and 18 more on
        // the left when the icon is there. If they differ, the text is cut too early or runs past
        // the chip.
        texts_.draw(painter, chip.adjusted(10 + lead, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft,
                    texts_.elided(label, font, int(chip.width() - 20 - lead)));
    }

    static constexpr double kChipIconSize = 14;

    SuggestionModel* model_;
    // Painting is const to the view; the cache only remembers.
    mutable SuggestionRowTexts texts_;
};

} // namespace

// The model and the delegate are children of the strip because a Qt view does not take ownership
// of either. With focus and selection off, the highlight comes from setMatches alone.
ProductSuggestionStrip::ProductSuggestionStrip(QWidget* parent) : QListView(parent), model_(new SuggestionModel(this))
{
    setObjectName("productSuggestionStrip");
    setModel(model_);
    setItemDelegate(new SuggestionDelegate(model_, this));
    setFocusPolicy(Qt::NoFocus);
    setSelectionMode(QAbstractItemView::NoSelection);
    // Scroll bar values have to be pixels in both directions, as wheelEvent and
    // ensureSelectedVisible calculate in pixels and not in rows.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && index.row() < int(model_->products.size()))
            emit chosen(model_->products[std::size_t(index.row())]);
    });
}

ProductSuggestionStrip::~ProductSuggestionStrip() = default;

void ProductSuggestionStrip::setMatches(const billing_home::ProductList& matches, bool transferMode,
                                        const std::string& selectedId, bool desktopLayout)
{
    setMatches(billing_home::ProductMatches(matches), transferMode, selectedId, desktopLayout);
}

// Compares the new state with the old, stores it, then redraws, sizes and scrolls as far as the
// differences ask for. All the comparisons come before the fields they read are overwritten, so a
// new one belongs at the top too.
void ProductSuggestionStrip::setMatches(const billing_home::ProductMatches& matches, bool transferMode,
                                        const std::string& selectedId, bool desktopLayout)
{
    const bool formChanged = desktopLayout != desktop_;
    const bool looksChanged = transferMode != model_->transferMode || selectedId != selectedId_;
    desktop_ = desktopLayout;
    // Set before the reset below, because the view measures its items again after it and the
    // delegate picks the row or chip size from this flag.
    model_->desktop = desktopLayout;
    model_->transferMode = transferMode;
    const bool moved = selectedId != selectedId_ || int(matches.size()) != shownCount_;
    // A count of -1 means nothing was shown since construction or resetScroll. The scroll to the
    // chosen row is then left out, so the list opens at its top.
    const bool firstShow = shownCount_ < 0;
    selectedId_ = selectedId;
    model_->selectedId = selectedId;
    // The card hands the same matches again on every refresh (a typed key
    // while its search runs, a focus change); only what changed is redrawn,
    // so a keystroke does not paint the list twice.
    if (!(matches == model_->products) || formChanged)
        model_->reset(matches);
    else if (looksChanged)
        viewport()->update();
    shownCount_ = int(matches.size());
    if (formChanged) {
        setFlow(desktopLayout ? QListView::TopToBottom : QListView::LeftToRight);
        setWrapping(false);
    }
    // Each of these lays the list's frame out again, even when it is set to
    // what it holds.
    const auto margins = [this](int margin) {
        if (viewportMargins() != QMargins(margin, margin, margin, margin))
            setViewportMargins(margin, margin, margin, margin);
    };
    const auto policies = [this](Qt::ScrollBarPolicy horizontal, Qt::ScrollBarPolicy vertical) {
        if (horizontalScrollBarPolicy() != horizontal)
            setHorizontalScrollBarPolicy(horizontal);
        if (verticalScrollBarPolicy() != vertical)
            setVerticalScrollBarPolicy(vertical);
    };
    if (desktopLayout) {
        // Its full height where the page has the room, else what the page
        // can spare, down to two rows: the list scrolls, and the page and the
        // window keep their size.
        const int full = billing_home::suggestionStripHeight(int(matches.size()));
        // The smaller of the two keeps the minimum from passing the maximum: with a single match
        // the full height is less than that of two rows, and both limits become the full height.
        setHeights(std::min(full, billing_home::suggestionStripHeight(kLeastRows)), full);
        margins(2);
        // From 8 matches on the bar stays in view. With 7 or fewer it appears only when the page
        // has squeezed the list below its full height.
        policies(Qt::ScrollBarAlwaysOff, matches.size() > 7 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    } else {
        setHeights(kChipRowHeight, kChipRowHeight);
        margins(0);
        policies(Qt::ScrollBarAlwaysOff, Qt::ScrollBarAlwaysOff);
    }
    if (desktopLayout && moved && !firstShow) {
        QPointer<ProductSuggestionStrip> self(this);
        // Waits for the event loop, so that the list has its new height and scroll range by the
        // time the target is worked out. The strip may be hidden by then, hence the check.
        QTimer::singleShot(0, this, [self] {
            if (self && self->isVisible())
                self->ensureSelectedVisible();
        });
    }
}

void ProductSuggestionStrip::setHeights(int least, int full)
{
    // Setting the limits again would lay the page out for nothing, and setMatches comes here on
    // each refresh.
    if (least == minimumHeight() && full == maximumHeight())
        return;
    // Stored before the limits change, since sizeHint() reads it as soon as the layout asks again.
    fullHeight_ = full;
    setMinimumHeight(least);
    setMaximumHeight(full);
    updateGeometry();
}

QSize ProductSuggestionStrip::sizeHint() const
{
    const QSize base = QListView::sizeHint();
    // Until setHeights has run, fullHeight_ is 0 and the view's own height stands in.
    return {base.width(), fullHeight_ > 0 ? fullHeight_ : base.height()};
}

const billing_home::ProductMatches& ProductSuggestionStrip::matches() const
{
    return model_->products;
}

void ProductSuggestionStrip::resetScroll()
{
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    // Marks the next setMatches as a first showing, which would otherwise scroll away from the top
    // to reach the chosen row.
    shownCount_ = -1;
}

void ProductSuggestionStrip::ensureSelectedVisible()
{
    if (selectedId_.empty())
        return;
    // The chosen id may be missing from the matches; the list then stays where it is.
    const auto found = model_->products.find(selectedId_);
    if (!found)
        return;
    QScrollBar* bar = verticalScrollBar();
    // Gives no value when there is nothing to scroll, so the bar is left alone in that case.
    const auto target = billing_home::suggestionScrollTarget(int(*found), bar->value(),
                                                             viewport()->height(), bar->maximum());
    if (target)
        bar->setValue(int(std::lround(*target)));
}

void ProductSuggestionStrip::wheelEvent(QWheelEvent* event)
{
    // The wheel moves the list by its own delta and stops at both ends.
    QScrollBar* bar = desktop_ ? verticalScrollBar() : horizontalScrollBar();
    const QPoint pixels = event->pixelDelta();
    // A touchpad reports pixels, which are used as they are. A common wheel notch reports 120, and
    // 120 / 4 = 30 pixels is about one row. With the bar at 10, a notch upwards gives 10 - 30 =
    // -20, held at 0.
    const int delta = pixels.isNull() ? event->angleDelta().y() / 4 : pixels.y();
    bar->setValue(std::clamp(bar->value() - delta, 0, bar->maximum()));
    // Taken even when the list stands at an end, so the page behind does not start to scroll.
    event->accept();
}

} // namespace billing_dashboard_screen
