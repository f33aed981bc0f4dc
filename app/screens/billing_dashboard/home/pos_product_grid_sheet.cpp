/*
 * Shows products as a grid of tiles in a bottom sheet, with a search field and category chips
 * above them. Search edits, chip clicks and a resize that changes the column count all run
 * rebuild(), which drops the old tiles and makes new ones from the product lists, the category and
 * the search text. Each rebuild also gives the new tiles to the key group and lays the Tab order
 * again, since the old ones are about to be deleted. A tap stores the product in a slot shared
 * with the closing callback and closes the sheet; that callback then passes the product to the
 * caller.
 */
#include "screens/billing_dashboard/home/pos_product_grid_sheet.h"

#include "screens/billing_dashboard/shared/dashboard_bottom_sheet.h"
#include "screens/billing_dashboard/shared/dashboard_icons.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/view_kit.h"
#include "screens/billing_dashboard/home/entry_card_controls.h"
#include "components/tab_road.h"
#include "screens/billing_dashboard/shared/logic/product_category_search.h"
#include "components/key_group.h"
#include "components/literal_text.h"

#include <QApplication>
#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

#include <algorithm>

namespace billing_dashboard_screen {

namespace {

// Tints of the plus sign on a tile: violet in transfer mode, green otherwise.
const QColor kSellGreen(0x0F, 0x7B, 0x5F);
const QColor kTransferViolet(0x5E, 0x35, 0xB1);

// The sheet's body. It knows nothing of the sheet around it: a tile tap only calls tapped_, and
// whoever built the widget decides what follows.
class PosGridSheet : public QWidget
{
public:
    PosGridSheet(billing_home::ProductList products, billing_home::ProductList popular, bool transferMode,
                 std::function<void(const BillingRecordPtr<BillingProduct>&)> tapped, QWidget* parent)
        : QWidget(parent), products_(std::move(products)), popular_(std::move(popular)), transfer_(transferMode),
          tapped_(std::move(tapped))
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 4, 16, 16);
        column->setSpacing(10);
        auto* searchRow = new QHBoxLayout;
        search_ = new QLineEdit(this);
        search_->setObjectName("posGridSearchField");
        search_->setPlaceholderText(QStringLiteral("Search product or barcode"));
        search_->setMinimumHeight(40);
        clear_ = new QToolButton(this);
        clear_->setObjectName("posGridClearSearch");
        clear_->setIcon(dashboardIconSet(DashboardIcon::Close, pcTextColor(), 18));
        clear_->setToolTip(QStringLiteral("Clear search"));
        searchRow->addWidget(search_, 1);
        searchRow->addWidget(clear_);
        column->addLayout(searchRow);
        connect(search_, &QLineEdit::textChanged, this, [this] { rebuild(); });
        // Needs no rebuild() of its own, because clearing the text fires textChanged above.
        connect(clear_, &QToolButton::clicked, this, [this] { search_->clear(); });

        // The chips are one Tab stop (the chosen one) that Left and Right
        // move along; the tiles are another, a grid the arrows move through,
        // entered by Down from the search.
        chipKeys_ = new KeyGroup(this, KeyGroup::Arrows::Row);
        tileKeys_ = new KeyGroup(this, KeyGroup::Arrows::Grid);
        tileKeys_->setEntryField(search_);

        auto* chipScroll = new QScrollArea(this);
        chipScroll->setFocusPolicy(Qt::NoFocus);
        chipScroll->setFrameShape(QFrame::NoFrame);
        chipScroll->setFixedHeight(52);
        chipScroll->setWidgetResizable(true);
        chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* chips = new QWidget;
        chipRow_ = new QHBoxLayout(chips);
        chipRow_->setContentsMargins(0, 0, 0, 0);
        chipRow_->setSpacing(8);
        // Taken once from the full product list, not from the popular one. One chip is made per
        // option in the same order, so options_[i] and chipButtons_[i] belong together from here
        // on.
        options_ = toQStringList(productCategoryOptions(products_));
        for (const QString& option : options_) {
            // Only the label changes to "Popular"; the object name, category_ and the filter go on
            // using "All".
            auto* chip = new QPushButton(option == QStringLiteral("All") ? QStringLiteral("Popular") : literalButtonText(option), chips);
            chip->setObjectName(QStringLiteral("posGridChip_") + option);
            chip->setCheckable(true);
            chip->setFixedHeight(40);
            // Otherwise Enter in the search field could press a chip as the dialog's default
            // button.
            chip->setAutoDefault(false);
            // A click on the chip already chosen would uncheck it; rebuild() sets the checks again
            // from category_, so it stays marked. The option is captured by value because the loop
            // variable is gone by then.
            connect(chip, &QPushButton::clicked, this, [this, option] {
                category_ = option;
                rebuild();
            });
            chipRow_->addWidget(chip);
            chipButtons_.push_back(chip);
        }
        chipRow_->addStretch(1);
        // The scroll area takes ownership of the chip row, which was made without a parent.
        chipScroll->setWidget(chips);
        column->addWidget(chipScroll);

        gridHost_ = new QWidget(this);
        grid_ = new QGridLayout(gridHost_);
        grid_->setContentsMargins(0, 0, 0, 0);
        grid_->setSpacing(8);
        column->addWidget(gridHost_);
        column->addStretch(1);
        const DashboardColors colors = dashboardColors();
        setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
                                     " padding: 0 10px; }"
                                     "QPushButton[posChip=\"true\"], QPushButton:checkable { background: %1; color: %2;"
                                     " border: 1px solid %3; border-radius: 20px; padding: 0 14px; }"
                                     "QPushButton:checked { background: %4; color: white; border-color: %4; }"
                                     "QPushButton#posGridTileButton { background: %1; color: %2; border: 1px solid %3;"
                                     " border-radius: 12px; text-align: left; padding: 8px; }")
                          .arg(cssColor(colors.surfaceAlt), cssColor(colors.text), cssColor(colors.slotBorder),
                               cssColor(colors.accentStrong)));
        // Comes last, since it uses the options, chips, key groups and grid set up above.
        rebuild();
    }

    QLineEdit* search() const { return search_; }

    // The header's close button ends the sheet's Tab road.
    void setCloseButton(QWidget* close)
    {
        // The button sits in a header built outside this widget and arrives after the
        // constructor's first rebuild(), so the Tab order is laid again with it.
        close_ = close;
        placeTabRoad();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // The 32 is the left and right margin of 16 each: a width of 392 leaves 360 for tiles.
        // Rebuilding only when the column count changes spares making every tile anew at each step
        // of a resize.
        const int columns = billing_home::posGridColumns(width() - 32);
        if (columns != columns_)
            rebuild();
    }

private:
    // Must run after each change of the key groups' items, as it reads them to link search, clear
    // button, chips, tiles and close button in that order.
    void placeTabRoad()
    {
        QList<QWidget*> road{search_, clear_};
        road += chipKeys_->items();
        road += tileKeys_->items();
        road.append(close_);
        chainTabRoad(road);
    }

    void rebuild()
    {
        // An unknown category falls back to "All", so that a chip can be checked.
        if (!options_.contains(category_))
            category_ = QStringLiteral("All");
        QList<QWidget*> chips;
        QWidget* chosen = nullptr;
        for (std::size_t i = 0; i < chipButtons_.size(); ++i) {
            // Sets every chip, which also unchecks the one chosen before.
            chipButtons_[i]->setChecked(options_[int(i)] == category_);
            chips.append(chipButtons_[i]);
            if (options_[int(i)] == category_)
                chosen = chipButtons_[i];
        }
        chipKeys_->setItems(chips, chosen);
        // Spaces alone don't count as a search, so the button stays hidden for them.
        clear_->setVisible(!search_->text().trimmed().isEmpty());
        // A tile with the focus (the grid laid out for another width) hands
        // it to the tile in its place.
        const int focusedTile = int(tileKeys_->items().indexOf(QApplication::focusWidget()));
        QList<QWidget*> tiles;
        // The focused tile's index is read before this loop, because hiding a widget takes its
        // focus away. takeAt() only removes the layout item, which is then ours to delete; the
        // widget stays a child of gridHost_. It is hidden at once and deleted later from the event
        // loop, so it doesn't show behind the new tiles meanwhile.
        while (QLayoutItem* item = grid_->takeAt(0)) {
            if (QWidget* widget = item->widget()) {
                widget->hide();
                widget->deleteLater();
            }
            delete item;
        }
        const auto visible = billing_home::posGridVisibleProducts(products_, popular_, category_.toStdString(),
                                                                   search_->text().toStdString());
        // Without a width yet, 640 stands in; resizeEvent() compares against this count and
        // rebuilds if the real width gives another. The count divides tile positions below, so it
        // must not be zero.
        columns_ = billing_home::posGridColumns(width() > 0 ? width() - 32 : 640);
        if (visible.empty()) {
            // Placed in the grid like a tile, so the next rebuild() removes it in the same way.
            auto* empty = new InlineEmptyState(DashboardIcon::Inventory, QStringLiteral("No products found"),
                                               QStringLiteral("Try another category or search text."), gridHost_);
            empty->setObjectName("posGridEmpty");
            grid_->addWidget(empty, 0, 0);
            // Empties the group so that it doesn't keep tiles about to be deleted. The early
            // return also means that the focus step at the end can count on at least one tile.
            tileKeys_->setItems({});
            placeTabRoad();
            return;
        }
        const QColor tint = transfer_ ? kTransferViolet : kSellGreen;
        for (std::size_t i = 0; i < visible.size(); ++i) {
            const auto& product = visible[i];
            auto* tile = new QPushButton(gridHost_);
            // Numbered by position, so after a search the same name can stand for another product;
            // the productId property tells which one it is.
            tile->setObjectName(QStringLiteral("posGridTile%1").arg(i));
            tile->setProperty("productId", QString::fromStdString(product->id));
            tile->setAutoDefault(false);
            tile->setMinimumHeight(64);
            tile->setCursor(Qt::PointingHandCursor);
            auto* row = new QHBoxLayout(tile);
            row->setContentsMargins(10, 6, 10, 6);
            auto* icon = new QLabel(QStringLiteral("+"), tile);
            icon->setFixedSize(34, 34);
            icon->setAlignment(Qt::AlignCenter);
            icon->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; font-size: 20px;"
                                               " font-weight: bold;")
                                    .arg(cssColorWithAlpha(tint, 0.16), cssColor(tint)));
            // The label is rich text, so name and caption are escaped: "A<B" is shown as typed
            // rather than read as a tag. Passing both values in one arg() call also keeps a "%2"
            // inside a product name from being replaced by the caption.
            auto* text = new QLabel(QStringLiteral("<b>%1</b><br><span style='font-size:11px'>%2</span>")
                                        .arg(QString::fromStdString(product->name).toHtmlEscaped(),
                                             QString::fromStdString(billing_home::gridTileCaption(*product, transfer_))
                                                 .toHtmlEscaped()),
                                    tile);
            // The labels lie over the button, so mouse events pass through them to the tile.
            text->setAttribute(Qt::WA_TransparentForMouseEvents);
            icon->setAttribute(Qt::WA_TransparentForMouseEvents);
            row->addWidget(icon);
            row->addWidget(text, 1);
            // The window's button rules would hold the tile to one line of
            // text; the keys' ring marks the focused tile, not a frame drawn
            // over its words.
            tile->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 12px;"
                                               " background: %2; padding: 0px; min-height: 62px; outline: none; }"
                                               "QLabel { color: %3; background: transparent; }")
                                    .arg(cssColor(dashboardColors().slotBorder), cssColor(dashboardColors().surfaceAlt),
                                         cssColor(dashboardColors().text)));
            // Captures its own copy of the record pointer, since the list of visible products ends
            // with this function.
            connect(tile, &QPushButton::clicked, this, [this, product] { tapped_(product); });
            // Fills row by row: with 3 columns, tile 4 goes to row 1, column 1, both counted from
            // 0.
            grid_->addWidget(tile, int(i) / columns_, int(i) % columns_);
            // A child added to a parent already on screen starts hidden, and a hidden tile could
            // not take the focus below at once.
            tile->show();
            tiles.append(tile);
        }
        tileKeys_->setItems(tiles);
        placeTabRoad();
        // Negative when the focus was not on a tile, for example while typing in the search field,
        // which then keeps it.
        if (focusedTile >= 0) {
            // Lays the grid out now, so the tile has its place before it gets the focus.
            grid_->activate();
            // Stays at the same position or moves to the last tile: with focus on tile 7 and 5
            // tiles left, tile 4 gets it.
            tileKeys_->focusItem(tiles.at(std::min(focusedTile, int(tiles.size()) - 1)));
        }
    }

    billing_home::ProductList products_;
    billing_home::ProductList popular_;
    bool transfer_;
    std::function<void(const BillingRecordPtr<BillingProduct>&)> tapped_;
    // Parallel to chipButtons_, index by index; neither changes after the constructor.
    QStringList options_;
    QString category_ = QStringLiteral("All");
    QLineEdit* search_;
    QToolButton* clear_;
    QHBoxLayout* chipRow_;
    std::vector<QPushButton*> chipButtons_;
    QWidget* gridHost_;
    QGridLayout* grid_;
    // Column count of the tiles now laid out, kept so that resizeEvent() can tell whether a new
    // width matters.
    int columns_ = 3;
    KeyGroup* chipKeys_;
    KeyGroup* tileKeys_;
    // Belongs to the header, not to this widget, so the pointer turns null if the button is
    // destroyed first.
    QPointer<QWidget> close_;
};

} // namespace

// Builds header and body, then opens the sheet. onTapped gets at most one product, and is not
// called when the sheet closes without a tap.
void openPosProductGridSheet(QWidget* context, const billing_home::ProductList& products,
                             const billing_home::ProductList& popular, bool transferMode,
                             std::function<void(const BillingRecordPtr<BillingProduct>&)> onTapped)
{
    auto* sheet = new DashboardBottomSheet(context, 0.82, DashboardBottomSheet::Sizing::FixedFraction);
    sheet->setObjectName("posProductGridSheet");
    auto* header = new QWidget;
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 0, 8, 0);
    auto* title = new QLabel(QStringLiteral("POS Product Grid"), header);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    title->setFont(bold);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(pcTextColor())));
    auto* close = new QToolButton(header);
    close->setObjectName("posGridCloseButton");
    close->setIcon(dashboardIconSet(DashboardIcon::Close, pcTextColor(), 20));
    close->setToolTip(QStringLiteral("Close"));
    headerRow->addWidget(title, 1);
    headerRow->addWidget(close);
    // Both callbacks hold this slot: the tap fills it and the closing callback reads it. It starts
    // out null, which stands for "nothing chosen".
    auto chosen = std::make_shared<BillingRecordPtr<BillingProduct>>();
    QPointer<DashboardBottomSheet> guard(sheet);
    auto* body = new PosGridSheet(products, popular, transferMode,
                                  [guard, chosen](const BillingRecordPtr<BillingProduct>& product) {
                                      *chosen = product;
                                      // A choice closes the sheet by reject(), just as the close
                                      // button does; the slot, not the dialog's result, tells the
                                      // two apart.
                                      if (guard)
                                          guard->reject();
                                  },
                                  nullptr);
    QObject::connect(close, &QToolButton::clicked, sheet, &QDialog::reject);
    sheet->setHeader(header);
    sheet->setBody(body);
    // Comes after header and body are handed to the sheet, because Qt links Tab order only between
    // widgets of the same window.
    body->setCloseButton(close);
    sheet->openSheet([chosen, onTapped = std::move(onTapped)] {
        if (*chosen)
            onTapped(*chosen);
    });
    // Puts the cursor in the search field once the sheet is opened, so a name or barcode can be
    // entered straight away.
    body->search()->setFocus();
}

} // namespace billing_dashboard_screen
