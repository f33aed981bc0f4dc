/*
 * Runs a modal search over candidate packs and hands back the one picked. Typing, a category
 * change and the constructor all end in rebuild(), which works out visible_ from candidates_,
 * refills the list in the same order and marks one row as highlighted. Keys caught on the search
 * field and taps on the list both lead to choose(), which stores the pack and accepts the dialog.
 * Row numbers are positions in visible_, so the list and visible_ must change together.
 */
#include "screens/billing_dashboard/home/loose_source_picker_dialog.h"

#include "components/name_row_delegate.h"
#include "components/tap_rows.h"
#include "screens/billing_dashboard/shared/product_category_filter_button.h"
#include "screens/billing_dashboard/shared/dashboard_dialog_kit.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/home/entry_card_controls.h"
#include "screens/billing_dashboard/shared/logic/product_category_search.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace billing_dashboard_screen {

// Keeps its own copies of the loose product and the candidate list, so the caller's objects need
// not outlive the call.
LooseSourcePickerDialog::LooseSourcePickerDialog(const BillingProduct& loose, billing_home::ProductList candidates,
                                                 QWidget* parent)
    : QDialog(parent), loose_(loose), candidates_(std::move(candidates))
{
    setObjectName("looseSourcePickerDialog");
    setWindowTitle(QStringLiteral("Choose Pack Source"));
    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Choose Pack Source"), this);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    title->setFont(titleFont);
    column->addWidget(title);
    auto* header = new QLabel(QString::fromStdString(billing_home::looseSourceHeader(loose_)), this);
    header->setObjectName("looseSourceHeader");
    // The loose product's name as typed, however long.
    header->setTextFormat(Qt::PlainText);
    header->setWordWrap(true);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    column->addWidget(header);
    search_ = new QLineEdit(this);
    search_->setObjectName("looseSourceSearchField");
    search_->setPlaceholderText(QStringLiteral("Search source pack"));
    search_->installEventFilter(this);
    column->addWidget(search_);
    filter_ = new ProductCategoryFilterButton(this);
    filter_->setObjectName("looseSourceCategoryFilter");
    column->addWidget(filter_);
    list_ = new QListWidget(this);
    list_->setObjectName("looseSourceOptions");
    list_->setMaximumHeight(320);
    NameRowDelegate::install(list_);
    // The highlighted option is the selected row: tinted with the accent
    // colour and outlined.
    const DashboardColors c = dashboardColors();
    list_->setStyleSheet(QStringLiteral("QListWidget { selection-color: %1; }"
                                        "QListWidget::item { padding: 6px; border-bottom: 1px solid %2; }"
                                        "QListWidget::item:selected { background-color: %3; border: 1px solid %4;"
                                        " border-radius: 6px; }")
                             .arg(cssColor(c.text), cssColor(c.sectionBorder), cssColorWithAlpha(pcAccentColor(), 0.24),
                                  cssColor(pcAccentColor())));
    list_->setFocusPolicy(Qt::NoFocus);
    column->addWidget(list_);
    empty_ = new QLabel(QStringLiteral("No matching source pack found."), this);
    empty_->setObjectName("looseSourceEmpty");
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setFont(bold);
    column->addWidget(empty_);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName("looseSourceCancelButton");
    // Push buttons in a QDialog are auto-default, so without this Enter could press Cancel.
    cancel->setAutoDefault(false);
    column->addWidget(cancel, 0, Qt::AlignRight);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(search_, &QLineEdit::textChanged, this, &LooseSourcePickerDialog::handleSearchChanged);
    connect(filter_, &ProductCategoryFilterButton::categorySelected, this, &LooseSourcePickerDialog::changeCategory);
    // The search field keeps the keys (its arrows move the highlight, its
    // Enter picks); Tab also reaches the list, whose arrows move the same
    // highlight and whose Enter and Space pick as a click does.
    TapRows::attach(list_, [this](const QModelIndex& index) { choose(index.row()); });
    // Brings arrow moves made inside the list back into highlighted_. The flag shuts out the row
    // changes that rebuild() and showHighlight() cause themselves, and a row of -1 means the list
    // has no current row.
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!rebuilding_ && row >= 0 && row != highlightedIndex())
            highlight(row);
    });
    // Must be filled before rebuild(), which resets any category it can't find here to "All".
    options_ = toQStringList(productCategoryOptions(candidates_));
    resize(460, 520);
    dialog_kit::fitToScreen(*this);
    rebuild();
    search_->setFocus();
}

int LooseSourcePickerDialog::highlightedIndex() const
{
    // An empty list needs its own answer, because std::clamp is undefined when the upper bound (-1
    // here) is below the lower. The 0 returned then is no valid row, so callers check visible_
    // first.
    return visible_.empty() ? 0 : std::clamp(highlighted_, 0, int(visible_.size()) - 1);
}

void LooseSourcePickerDialog::rebuild()
{
    if (!options_.contains(category_))
        category_ = QStringLiteral("All");
    filter_->setState(options_, category_);
    visible_ = billing_home::looseSourceVisibleOptions(candidates_, category_.toStdString(), search_->text().toStdString());
    // Clearing and refilling can move the list's current row, which would otherwise overwrite
    // highlighted_ halfway through.
    rebuilding_ = true;
    list_->clear();
    for (std::size_t i = 0; i < visible_.size(); ++i) {
        const auto& pack = *visible_[i];
        NameRowDelegate::addRow(list_, QString::fromStdString(pack.name),
                                QString::fromStdString(billing_home::looseSourceSubtitle(loose_, pack)));
    }
    rebuilding_ = false;
    // Either the list or the "no match" label shows, not both.
    list_->setVisible(!visible_.empty());
    empty_->setVisible(visible_.empty());
    showHighlight();
}

void LooseSourcePickerDialog::showHighlight()
{
    if (visible_.empty())
        return;
    const int highlighted = highlightedIndex();
    // Every row's font is set, not just the new one, so the row highlighted before loses its bold.
    for (int row = 0; row < list_->count(); ++row) {
        QListWidgetItem* item = list_->item(row);
        QFont font = item->font();
        font.setBold(row == highlighted);
        item->setFont(font);
    }
    rebuilding_ = true;
    list_->setCurrentRow(highlighted);
    rebuilding_ = false;
    list_->scrollToItem(list_->item(highlighted));
}

// Stores the row without a range check; both callers pass a row taken from the list or worked out
// from its size.
void LooseSourcePickerDialog::highlight(int row)
{
    highlighted_ = row;
    showHighlight();
}

void LooseSourcePickerDialog::handleSearchChanged(const QString& text)
{
    // Case and outer spaces don't count as a new search: going from "Dal" to "dal " keeps the
    // highlight, while "dal m" moves it back to the first row. The reset comes before rebuild(),
    // which already paints the highlight.
    const QString query = text.trimmed().toLower();
    if (query != lastQuery_) {
        highlighted_ = 0;
        lastQuery_ = query;
    }
    rebuild();
    // Painting goes through the clamped highlightedIndex(), but Up and Down step from highlighted_
    // itself, so the stored value is brought into range too.
    if (!visible_.empty() && highlighted_ >= int(visible_.size()))
        highlighted_ = int(visible_.size()) - 1;
    if (visible_.empty())
        highlighted_ = 0;
}

void LooseSourcePickerDialog::changeCategory(const QString& category)
{
    category_ = category;
    highlighted_ = 0;
    rebuild();
    QPointer<LooseSourcePickerDialog> self(this);
    // Waits for the event loop, so the search field takes the focus after the handling of the
    // category choice has returned.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->search_->setFocus();
    });
}

void LooseSourcePickerDialog::choose(int index)
{
    if (index < 0 || index >= int(visible_.size()))
        return;
    // Stored before accept(), because pickLooseSourcePack() reads it as soon as exec() returns. A
    // row out of range leaves the dialog open.
    chosen_ = visible_[std::size_t(index)];
    accept();
}

bool LooseSourcePickerDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != search_ || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Combinations with Alt, Ctrl or Meta stay with the text field. Shift is not in the mask, so
    // Shift+Down still moves the highlight.
    if (key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier))
        return false;
    const int count = int(visible_.size());
    switch (key->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (count > 0)
            highlight(billing_home::wrapHighlight(highlighted_, key->key() == Qt::Key_Down ? 1 : -1, count));
        // The key is swallowed even when nothing matches, so it goes no further than this filter.
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (count > 0)
            choose(highlightedIndex());
        // With no match Enter does nothing, and the dialog doesn't get to see it as a press of a
        // default button.
        return true;
    case Qt::Key_Escape:
        // A search of spaces alone counts as empty, so Escape then closes at once.
        if (!search_->text().trimmed().isEmpty())
            search_->clear();
        else
            reject();
        return true;
    default:
        return false;
    }
}

BillingRecordPtr<BillingProduct> pickLooseSourcePack(QWidget* parent, const BillingProduct& loose,
                                                     const billing_home::ProductList& candidates)
{
    // The dialog lives on the stack and is gone on return; chosen() returns by value, so the
    // result doesn't refer to it.
    LooseSourcePickerDialog dialog(loose, candidates, parent);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    return dialog.chosen();
}

} // namespace billing_dashboard_screen
