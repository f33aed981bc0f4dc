/*
 * Builds the stock widgets of the product form: two coloured notes, a selector for the pack that a
 * loose item deducts from, and an editor that switches between loose, measured and counted stock.
 * State comes down through setState(), where the editor picks the case and passes the candidate
 * packs and chosen id on to its selector. Choices go up as sourceChosen, which the editor relays.
 * The selector does not record a choice when it emits one, so its line and buttons change only
 * when setState() is called again with the new id.
 */
#include "screens/billing_dashboard/catalogue/product_stock_views.h"

#include "screens/billing_dashboard/shared/catalogue_icons.h"
#include "screens/billing_dashboard/catalogue/default_source_picker_dialog.h"
#include "screens/billing_dashboard/catalogue/logic/product_form.h"
#include "screens/billing_dashboard/shared/dashboard_icons.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "models/stock_quantity.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace billing_dashboard_screen {

namespace {

// The frame's rule is tied to its object name because QLabel is a QFrame too and would otherwise
// get a border of its own. Callers must therefore set the name first. The colours are those of the
// theme at the time of the call.
QString boxStyle(const QString& name)
{
    const DashboardColors c = dashboardColors();
    return QStringLiteral("QFrame#%1 { background-color: %2; border: 1px solid %3; border-radius: 10px; }"
                          "QFrame#%1 QLabel { background: transparent; border: none; color: %4; }"
                          "QFrame#%1 QLabel[muted=\"true\"] { color: %5; }")
        .arg(name, cssColor(c.surfaceAlt), cssColor(c.sectionBorder), cssColor(c.text), cssColor(c.mutedText));
}

QLabel* mutedLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Matched by the muted rule in boxStyle(). It is set before the sheet is applied, as a style
    // sheet does not by itself follow later property changes.
    label->setProperty("muted", true);
    label->setWordWrap(true);
    return label;
}

} // namespace

ProductTypeHint::ProductTypeHint(QWidget* parent) : QLabel(parent)
{
    setObjectName("productTypeHint");
    setWordWrap(true);
    // These colours are fixed and do not follow the dashboard theme.
    setStyleSheet(QStringLiteral("QLabel#productTypeHint { background-color: #E8F5E9; color: #1B5E20;"
                                 " border: 1px solid #A5D6A7; border-radius: 8px; padding: 8px 10px; }"));
}

void ProductTypeHint::setState(bool loose, const std::string& unit)
{
    setText(QString::fromStdString(productTypeHint(loose, unit)));
}

RetailStockNote::RetailStockNote(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    // The style below matches this name, so an instance that is renamed loses its look. The
    // editor's count note bears the name as well.
    setObjectName("retailStockNote");
    setWordWrap(true);
    setStyleSheet(QStringLiteral("QLabel#retailStockNote { background-color: rgba(180, 83, 9, 0.10); color: #8D4A12;"
                                 " font-weight: bold; border: 1px solid #B7793F; border-radius: 8px;"
                                 " padding: 8px 10px; }"));
}

DefaultSourceSelector::DefaultSourceSelector(QWidget* parent) : QFrame(parent)
{
    setObjectName("defaultSourceSelector");
    setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
    auto* title = new QLabel(QStringLiteral("Default source pack"), this);
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    line_ = mutedLabel(this);
    line_->setObjectName("defaultSourceLine");
    choose_ = new QPushButton(this);
    choose_->setObjectName("chooseSourceButton");
    // Push buttons in a dialog are auto-default, so without this Enter in a field could press this
    // button.
    choose_->setAutoDefault(false);
    clear_ = new QPushButton(this);
    clear_->setObjectName("clearSourceButton");
    clear_->setToolTip(QStringLiteral("Ask while billing"));
    clear_->setAutoDefault(false);
    noPacks_ = new QLabel(QStringLiteral("Create a measured pack product first, then select it here."), this);
    noPacks_->setObjectName("noSourcePacksLine");
    noPacks_->setWordWrap(true);
    // The label's own sheet wins over the text colour that the surrounding box sets.
    noPacks_->setStyleSheet(QStringLiteral("color: #D8452F;"));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(choose_);
    buttons->addWidget(clear_);
    buttons->addStretch(1);
    column->addWidget(title);
    column->addWidget(line_);
    column->addLayout(buttons);
    column->addWidget(noPacks_);
    setStyleSheet(boxStyle(objectName()));
    connect(choose_, &QPushButton::clicked, this, &DefaultSourceSelector::pick);
    // Clearing sends an empty id; the old pack stays on show until setState() is called.
    connect(clear_, &QPushButton::clicked, this, [this] { emit sourceChosen(QString()); });
}

// Finds the chosen pack by its id among the current candidates. An id that is not among them gives
// null, and the selector then looks as if nothing were chosen, though selectedId_ still holds the
// id.
BillingRecordPtr<BillingProduct> DefaultSourceSelector::shownSelection() const
{
    for (const BillingRecordPtr<BillingProduct>& candidate : candidates_)
        if (candidate->id == selectedId_)
            return candidate;
    return nullptr;
}

void DefaultSourceSelector::setState(Products candidates, const std::string& selectedId)
{
    // Both fields must be set before shownSelection() runs, as it reads them.
    candidates_ = std::move(candidates);
    selectedId_ = selectedId;
    const BillingRecordPtr<BillingProduct> shown = shownSelection();
    line_->setText(shown ? QStringLiteral("%1 - %2 %3")
                               .arg(QString::fromStdString(shown->name),
                                    QString::fromStdString(stock_quantity::formatStockQty(shown->packSize)),
                                    QString::fromStdString(shown->packUnit))
                         : QStringLiteral("Ask while billing. Use this when loose stock can come from different packs."));
    const bool none = candidates_.empty();
    // A shown pack is itself a candidate, so there are three cases: no packs (button disabled),
    // packs with one chosen, and packs with none chosen.
    choose_->setText(none ? QStringLiteral("No source packs")
                          : shown ? QStringLiteral("Change Source") : QStringLiteral("Choose Source"));
    choose_->setEnabled(!none);
    const DashboardColors c = dashboardColors();
    // The icons are drawn anew on each call, as this one's colour depends on whether there are
    // packs to choose from.
    choose_->setIcon(QIcon(catalogueIconPixmap(CatalogueIcon::Search, none ? c.mutedText : c.accentStrong, 18)));
    clear_->setIcon(QIcon(dashboardIconPixmap(DashboardIcon::Close, c.text, 18)));
    clear_->setVisible(bool(shown));
    noPacks_->setVisible(none);
}

void DefaultSourceSelector::pick()
{
    const BillingRecordPtr<BillingProduct> shown = shownSelection();
    // The picker starts from the pack on show, not from selectedId_, so an id that is no longer a
    // candidate is passed as none.
    const BillingRecordPtr<BillingProduct> picked =
        showDefaultSourcePicker(this, candidates_, shown ? shown->id : std::string());
    // No pick leaves the present choice alone; it does not clear it.
    if (picked)
        emit sourceChosen(QString::fromStdString(picked->id));
}

// Creates the parts for all three cases once and hides none of them, so setState() has to run
// before the editor is first shown.
MeasuredStockEditor::MeasuredStockEditor(QWidget* parent) : QFrame(parent)
{
    setObjectName("measuredStockEditor");
    setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 12);
    column->setSpacing(6);
    title_ = new QLabel(this);
    title_->setObjectName("measuredStockTitle");
    title_->setStyleSheet(QStringLiteral("font-weight: bold;"));
    line_ = mutedLabel(this);
    line_->setObjectName("measuredStockLine");
    sizeLabel_ = new QLabel(this);
    packSize_ = new QLineEdit(this);
    packSize_->setObjectName("packSizeField");
    looseSize_ = new QLineEdit(this);
    looseSize_->setObjectName("looseSizeField");
    // Only a hint for on-screen keyboards: letters can still be typed, so the text has to be
    // checked when it is read.
    for (QLineEdit* field : {packSize_, looseSize_})
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    sizeHelp_ = mutedLabel(this);
    selector_ = new DefaultSourceSelector(this);
    countNote_ = new RetailStockNote(QStringLiteral("For count stock, add purchases in pieces/packets and billing will "
                                                    "deduct the same quantity directly."),
                                     this);
    column->addWidget(title_);
    column->addWidget(line_);
    column->addWidget(sizeLabel_);
    column->addWidget(packSize_);
    column->addWidget(looseSize_);
    column->addWidget(sizeHelp_);
    column->addWidget(selector_);
    column->addWidget(countNote_);
    // The QLineEdit rule names no object, so it styles both size fields at once.
    setStyleSheet(boxStyle(objectName())
                  + QStringLiteral("QLineEdit { background-color: %1; color: %2; border: 1px solid %3;"
                                   " border-radius: 8px; padding: 6px; }")
                        .arg(cssColor(dashboardColors().surface), cssColor(dashboardColors().text),
                             cssColor(dashboardColors().sectionBorder)));
    connect(selector_, &DefaultSourceSelector::sourceChosen, this, &MeasuredStockEditor::sourceChosen);
}

// Sets the wording for the case at hand, then the visibility of each part. The text in the two
// size fields is not touched, so this call does not lose a typed size when the type is switched.
void MeasuredStockEditor::setState(bool loose, BillingRecordSpan<BillingProduct> products,
                                   const std::string& editedId, const std::string& sourceId, const std::string& unit)
{
    const QString u = QString::fromStdString(unit);
    // Loose wins over the unit: a loose item is never treated as measured, even when its unit
    // needs a size.
    const bool measured = !loose && stock_quantity::unitRequiresMeasuredSize(unit);
    if (loose) {
        title_->setText(QStringLiteral("Loose Item Deduction"));
        line_->setText(QStringLiteral("Loose items do not keep their own stock. They deduct from a selected pack item."));
        sizeLabel_->setText(QStringLiteral("Loose size in %1").arg(u));
        // Both places take the unit: with ml it reads "Example: 90 ml from a 180 ml pack".
        sizeHelp_->setText(QStringLiteral("Example: 90 %1 from a 180 %1 pack").arg(u));
        // The selector is refreshed in this case alone; in the others it keeps its old state but
        // is hidden.
        selector_->setState(sourcePackCandidates(products, editedId, unit), sourceId);
    } else if (measured) {
        title_->setText(QStringLiteral("Measured Pack Stock"));
        line_->setText(QStringLiteral("Pack items keep stock. Example: unit ml and pack size 180 for a 180ml bottle."));
        sizeLabel_->setText(QStringLiteral("Pack size in %1").arg(u));
        sizeHelp_->setText(QStringLiteral("Example: 180 %1, 1000 %1").arg(u));
    } else {
        title_->setText(QStringLiteral("Simple Count Stock"));
        // The size label and help keep their earlier text here, which does no harm as both are
        // hidden below.
        line_->setText(QStringLiteral("This unit is counted directly. Stock will increase/decrease by quantity, so no "
                                      "pack size is needed."));
    }
    // Visibility is set for all parts on every call, so nothing from the previous case stays on
    // show. Exactly one of looseSize_, packSize_ and countNote_ is visible afterwards.
    sizeLabel_->setVisible(loose || measured);
    sizeHelp_->setVisible(loose || measured);
    looseSize_->setVisible(loose);
    packSize_->setVisible(measured);
    selector_->setVisible(loose);
    countNote_->setVisible(!loose && !measured);
}

} // namespace billing_dashboard_screen
