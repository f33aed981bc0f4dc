// The widgets of the entry card and their colours.

#include "screens/billing_dashboard/home/bill_entry_card.h"

#include "screens/billing_dashboard/shared/product_category_filter_button.h"
#include "components/line_icons.h"
#include "components/rounded_panel.h"
#include "components/theme/app_theme.h"
#include "screens/billing_dashboard/shared/catalogue_icons.h"
#include "screens/billing_dashboard/shared/dashboard_icons.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/home/entry_card_controls.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace billing_dashboard_screen {

namespace {

// Used both for the icon size set on the button and for the icons applyColors renders, so an icon
// is drawn at the size it is shown. Changing one use alone would scale the pictures.
constexpr int kTrailingIconSize = 18;

// Makes one small flat button; the parent owns it and the caller puts it in a layout. The four
// buttons of the product row pass an empty text and get an icon from applyColors, while the
// compact quantity pair pass a sign as text and get no icon.
QToolButton* trailingButton(QWidget* parent, const char* name, const QString& text, const QString& tip)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromUtf8(name));
    button->setText(text);
    button->setToolTip(tip);
    button->setIconSize(QSize(kTrailingIconSize, kTrailingIconSize));
    button->setAutoRaise(true);
    // Tab reaches it; a click leaves the focus in the product field.
    button->setFocusPolicy(Qt::TabFocus);
    // A fixed square keeps the row's width the same whether the button shows a sign or an icon;
    // the stretching field beside it takes up the rest.
    button->setFixedSize(30, 30);
    return button;
}

} // namespace

// The icon label is left without a picture here. applyColors fills it in the current text colour,
// so it has to run after this method.
void BillEntryCard::buildTitleRow(QVBoxLayout* column)
{
    titleRow_ = new QWidget(this);
    auto* row = new QHBoxLayout(titleRow_);
    row->setContentsMargins(0, 0, 0, 0);
    titleIcon_ = new QLabel(titleRow_);
    titleIcon_->setObjectName("productEntryIcon");
    auto* title = new QLabel(QStringLiteral("Product Entry"), titleRow_);
    title->setObjectName("productEntryTitle");
    QFont bold = title->font();
    bold.setBold(true);
    // Scaled from the inherited font rather than set outright, so the heading keeps its
    // proportion: a 10 point font gives 11 points.
    bold.setPointSizeF(bold.pointSizeF() * 1.1);
    title->setFont(bold);
    row->addWidget(titleIcon_);
    // The stretch of 1 gives the title the spare width, which pushes the key cap to the right edge
    // of the card.
    row->addWidget(title, 1);
    row->addWidget(new ShortcutKeyCap(QStringLiteral("F2"), false, titleRow_));
    column->addWidget(titleRow_);
}

// The filter and the scan toggle sit in a widget of their own, not in a bare layout, so the row
// can be shown or hidden as one and its space closes up with it.
void BillEntryCard::buildToolsRow(QVBoxLayout* column)
{
    toolsRow_ = new QWidget(this);
    toolsRow_->setObjectName("entryToolsRow");
    auto* row = new QHBoxLayout(toolsRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    categoryFilter_ = new ProductCategoryFilterButton(toolsRow_);
    categoryFilter_->setObjectName("entryCategoryFilter");
    categoryFilter_->setMinimumHeight(36);
    scanToggle_ = new ScanModeToggle(toolsRow_);
    row->addWidget(categoryFilter_, 1);
    row->addWidget(scanToggle_);
    // Both controls report to the card's own methods, because the chosen category is card state
    // (category_) and the scan mode goes on to the home.
    connect(categoryFilter_, &ProductCategoryFilterButton::categorySelected, this, &BillEntryCard::changeCategoryFilter);
    connect(scanToggle_, &ScanModeToggle::changeRequested, this, &BillEntryCard::toggleScanMode);
    connect(scanToggle_, &ScanModeToggle::helpRequested, this, [this] { showScannerMachineSetupDialog(this); });
    column->addWidget(toolsRow_);
}

// Stacks the label over a row of the field and its four buttons. The buttons are created without
// icons, since an icon's colour depends on the appearance.
void BillEntryCard::buildProductRow(QVBoxLayout* column)
{
    productLabel_ = new QLabel(this);
    productLabel_->setObjectName("productFieldLabel");
    column->addWidget(productLabel_);
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    productField_ = new QLineEdit(this);
    productField_->setObjectName("productField");
    productField_->setMinimumHeight(40);
    QFont large = productField_->font();
    large.setPointSizeF(large.pointSizeF() * 1.1);
    productField_->setFont(large);
    // The field alone has a stretch, so it takes the width the fixed-size buttons leave.
    row->addWidget(productField_, 1);
    // Their icons follow the appearance (applyColors).
    clearButton_ = trailingButton(this, "clearProductButton", QString(), QStringLiteral("Clear product"));
    gridButton_ = trailingButton(this, "posGridButton", QString(), QStringLiteral("POS product grid"));
    toolsButton_ = trailingButton(this, "toolsToggleButton", QString(), QStringLiteral("Show tools"));
    cameraButton_ = trailingButton(this, "cameraScannerButton", QString(), QStringLiteral("Camera scanner"));
    for (QToolButton* button : {clearButton_, gridButton_, toolsButton_, cameraButton_})
        row->addWidget(button);
    connect(clearButton_, &QToolButton::clicked, this, &BillEntryCard::clearProduct);
    connect(gridButton_, &QToolButton::clicked, this, &BillEntryCard::openPosProductGrid);
    connect(toolsButton_, &QToolButton::clicked, this, &BillEntryCard::toggleAdvancedTools);
    // The camera action is tested first because calling an empty std::function throws. The
    // decrease, increase and add actions are called without such a test in buildEntryRow, so
    // whoever creates the card must supply those three.
    connect(cameraButton_, &QToolButton::clicked, this, [this] {
        if (actions_.cameraScan)
            actions_.cameraScan();
    });
    column->addLayout(row);
}

// Builds two sets of quantity controls, the desktop stepper and the compact minus, label and plus.
// Both call the same decrease and increase actions, so the home holds the quantity and the two
// sets cannot count apart.
void BillEntryCard::buildEntryRow(QVBoxLayout* column)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    stepper_ = new DesktopQuantityStepper(this);
    connect(stepper_, &DesktopQuantityStepper::decreaseRequested, this, [this] { actions_.decrease(); });
    connect(stepper_, &DesktopQuantityStepper::increaseRequested, this, [this] { actions_.increase(); });
    // textEdited fires for the user's typing and not for setText, so a quantity written into the
    // field from code does not come back as an edit.
    connect(stepper_->field(), &QLineEdit::textEdited, this, &BillEntryCard::handleQuantityTextChanged);
    // Return in the quantity field goes through the card's own handler, which has the typed
    // quantity to deal with; Return in the rate field calls the add action directly.
    connect(stepper_->field(), &QLineEdit::returnPressed, this, &BillEntryCard::submitQuantityAndAdd);
    // Matches the default entryQuantity of 1 and the compact label's "Qty 1", so both sets agree
    // before the first inputs arrive.
    stepper_->field()->setText(QStringLiteral("1"));
    row->addWidget(stepper_);

    // The text is the Unicode minus sign, not a hyphen, so that it pairs in width with the plus.
    compactDecrease_ = trailingButton(this, "entryCompactDecrease", QStringLiteral("\u2212"),
                                      QStringLiteral("Decrease quantity"));
    compactQuantity_ = new QLabel(QStringLiteral("Qty 1"), this);
    compactQuantity_->setObjectName("entryQuantityText");
    compactIncrease_ = trailingButton(this, "entryCompactIncrease", QStringLiteral("+"),
                                      QStringLiteral("Increase quantity"));
    connect(compactDecrease_, &QToolButton::clicked, this, [this] { actions_.decrease(); });
    connect(compactIncrease_, &QToolButton::clicked, this, [this] { actions_.increase(); });
    row->addWidget(compactDecrease_);
    row->addWidget(compactQuantity_);
    row->addWidget(compactIncrease_);

    rateField_ = new QLineEdit(this);
    rateField_->setObjectName("rateField");
    rateField_->setPlaceholderText(QStringLiteral("Rate"));
    rateField_->setToolTip(QStringLiteral("Rate"));
    rateField_->setMinimumHeight(38);
    connect(rateField_, &QLineEdit::returnPressed, this, [this] { actions_.add(); });
    row->addWidget(rateField_, 1);

    addButton_ = new QPushButton(this);
    addButton_->setObjectName("entryAddButton");
    addButton_->setMinimumHeight(38);
    addButton_->setMinimumWidth(110);
    // In a dialog, an auto-default button can be pressed by Return typed in another field. With it
    // off, Return in the rate field runs the add action through its own connection and not a
    // second time through the button.
    addButton_->setAutoDefault(false);
    addButton_->setCursor(Qt::PointingHandCursor);
    connect(addButton_, &QPushButton::clicked, this, [this] { actions_.add(); });
    row->addWidget(addButton_);
    column->addLayout(row);
}

// The rounded ground goes first, so whatever the frame draws lies on top of it; the other order
// would cover the frame.
void BillEntryCard::paintEvent(QPaintEvent* event)
{
    rounded_panel::paintOn(*this, dashboardCardLook());
    QFrame::paintEvent(event);
}

// Sets the card's style sheet and redraws its icons. It uses the title icon and the four product
// row buttons, so the rows must be built before the first call.
void BillEntryCard::applyColors()
{
    const DashboardColors colors = dashboardColors();
    // The card's rounded ground is drawn by the card (paintEvent); the style
    // keeps its one-pixel border's room.
    setDashboardStyleSheet(this, [](const DashboardColors& colors) {
        // The five values fill %1 to %5 in order: text, muted text, alternate surface, slot
        // border, strong accent. The drop-down arrow rules are appended after the substitution, so
        // a percent sign in them would be left as it is.
        return QStringLiteral("QFrame#billEntryCard { border: 1px solid transparent; }"
                              "QLabel { color: %1; }"
                              "QLabel#productFieldLabel { color: %2; font-size: 11px; }"
                              "QLineEdit { background: %3; color: %1; border: 1px solid %4; border-radius: 8px;"
                              " padding: 2px 8px; }"
                              "QLineEdit:focus { border: 2px solid %5; }"
                              "QToolButton { color: %1; border-radius: 6px; }"
                              "QToolButton:hover { background: %3; }"
                              "QPushButton#entryAddButton { background: %5; color: white; border: none;"
                              " border-radius: 8px; font-weight: bold; padding: 0 14px; }"
                              "QComboBox { background: %3; color: %1; border: 1px solid %4; border-radius: 8px;"
                              " padding: 0 8px; }"
                              "QListView#productSuggestionStrip { background: %3; border: 1px solid %4;"
                              " border-radius: 8px; }")
                   .arg(cssColor(colors.text), cssColor(colors.mutedText), cssColor(colors.surfaceAlt),
                        cssColor(colors.slotBorder), cssColor(colors.accentStrong))
            + app_main::dropDownArrowRules(QStringLiteral("QComboBox"), colors.light);
    });
    // Icons are pictures with the colour drawn in, which a style sheet cannot change, so they are
    // made again in the new text colour at each call.
    titleIcon_->setPixmap(lineIconPixmap(LineIcon::Grid, colors.text, 18));
    clearButton_->setIcon(dashboardIconSet(DashboardIcon::Close, colors.text, kTrailingIconSize));
    gridButton_->setIcon(lineIconSet(LineIcon::Grid, colors.text, kTrailingIconSize));
    toolsButton_->setIcon(dashboardIconSet(DashboardIcon::Tune, colors.text, kTrailingIconSize));
    cameraButton_->setIcon(catalogueIconSet(CatalogueIcon::Camera, colors.text, kTrailingIconSize));
}

} // namespace billing_dashboard_screen
