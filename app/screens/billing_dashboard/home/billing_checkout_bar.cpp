/*
 * Shows the active bill's figures and the buttons that finish it, in one of three stacked layouts:
 * wide, compact or transfer. The constructor builds the three once; setInputs then stores the
 * home's values in inputs_, picks the layout and writes the values into the layouts, hidden ones
 * too. Changes go the other way through the actions: a chosen discount type shows as selected once
 * the home sends it back. In guide mode some clicks explain the control instead of acting. Button
 * roles are remembered in looks_, so a change of appearance can colour them again.
 */
#include "screens/billing_dashboard/home/billing_checkout_bar.h"

#include "screens/billing_dashboard/shared/dashboard_bottom_sheet.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/logic/business_presets.h"
#include "screens/billing_dashboard/shared/logic/slot_operations_logic.h"
#include "screens/billing_dashboard/home/checkout_button.h"
#include "screens/billing_dashboard/home/checkout_figures.h"
#include "components/rounded_panel.h"
#include "components/snack_bar.h"
#include "services/shell/appearance_service.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>

#include <algorithm>

namespace billing_dashboard_screen {

namespace {

// The first limit chooses between the compact and wide layouts; the second only enlarges the
// summary and the discount box inside the wide one. So 1179 is compact, 1180 is wide, and 1480 is
// wide with more room.
constexpr int kWideMinWidth = 1180;
constexpr int kWiderMinWidth = 1480;
constexpr int kPrintActionIconSize = 24;
// These four fills are the same in the light and dark appearance, which is why each is used with a
// fixed black or white label. The outlined and accent looks take their colours from
// DashboardColors instead.
const QColor kAmber(0xFF, 0xB3, 0x00);
const QColor kBlue(0x1E, 0x63, 0xD6);
const QColor kDarkGreen(0x1B, 0x7F, 0x3B);
const QColor kViolet(0x5E, 0x35, 0xB1);

// Explains the print button when the business preset does not use KOT; kotTokenGuide takes its
// place when it does.
GuideInfo tokenStepGuide()
{
    return {QStringLiteral("Token"), QStringLiteral("Prints token-enabled billing items without closing the active bill."),
            {QStringLiteral("Only token-enabled products are included."),
             QStringLiteral("Printed tokens are stored in token history."),
             QStringLiteral("The active bill stays open after token print.")}};
}

// Shown instead of the print menu, so it describes both of the menu's choices.
GuideInfo kotTokenGuide()
{
    return {QStringLiteral("KOT / Token"),
            QStringLiteral("Opens print options for preparation KOT or old token workflow."),
            {QStringLiteral("Token prints token-enabled products and saves token history."),
             QStringLiteral("KOT prints KOT-enabled products for kitchen/bar preparation."),
             QStringLiteral("Both actions keep the active bill open.")}};
}

// The wide layout asks for the text without bullets and the compact layout for the text with them;
// title and summary are the same.
GuideInfo collectGuide(bool withBullets)
{
    GuideInfo guide{QStringLiteral("Collect"), QStringLiteral("Records money collected from an existing borrower."), {}};
    if (withBullets)
        guide.bullets = {QStringLiteral("Use this when a credit customer pays some or all pending amount."),
                         QStringLiteral("Collection creates a collection bill and updates borrower ledger."),
                         QStringLiteral("The collection appears in reports and bills section.")};
    return guide;
}

// Reached in two ways in guide mode: by a click on one of the Rs or % chips, and by a mouse press
// in a discount field.
GuideInfo discountGuide()
{
    return {QStringLiteral("Discount"), QStringLiteral("Applies a discount to the current active bill."),
            {QStringLiteral("Use Rs for fixed amount discount."), QStringLiteral("Use % for percentage discount."),
             QStringLiteral("Discounts are tracked in reports after the bill is saved.")}};
}

QString whole(double amount)
{
    return QString::fromStdString(wholeRupeesText(amount));
}

} // namespace

// Transfer mode wins at any width, because that layout has other buttons and figures, not just
// another arrangement. The width matters for ordinary bills alone.
CheckoutBarLayout checkoutBarLayout(int windowWidth, bool transferMode)
{
    if (transferMode)
        return CheckoutBarLayout::Transfer;
    return windowWidth >= kWideMinWidth ? CheckoutBarLayout::Wide : CheckoutBarLayout::Compact;
}

// Builds the pages, then the sizing rules, then the colours. The wide page is added first, so the
// stack shows it until placeLayout chooses by width and mode.
BillingCheckoutBar::BillingCheckoutBar(BillingCheckoutBarActions actions, QWidget* parent)
    : QFrame(parent), actions_(std::move(actions))
{
    setObjectName("billingCheckoutBar");
    // A message after a save stays clear of the total, Paid and Credit while
    // the next customer's items are scanned.
    keepSnackBarsAbove(this);
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    // The wide page has to be built before the compact one: buildCompact also connects the
    // discount chips and fields of the wide page, and their pointers must be set by then.
    wide_ = buildWide();
    compact_ = buildCompact();
    transfer_ = buildTransfer();
    stack_->addWidget(wide_);
    stack_->addWidget(compact_);
    stack_->addWidget(transfer_);
    // The stack would hold the bar at least as tall as its tallest layout;
    // the bar's own size hints follow the layout shown instead.
    stack_->setSizeConstraint(QLayout::SetNoConstraint);
    // With a fixed vertical policy the bar is exactly as tall as its sizeHint. A change of page or
    // figures must therefore be followed by updateGeometry, or the old height stays.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The home refreshes the bar's values, not its frame, when the
    // appearance changes.
    connect(&AppearanceService::instance(), &AppearanceService::changed, this, [this] { applyColors(); });
    // The buttons were coloured as they were made; this first call is for the figures, the chips
    // and the bar's own style sheet. It needs the three pages to exist.
    applyColors();
}

// Makes a button for any of the three layouts and remembers it with its look. The parent owns the
// button, while looks_ keeps a plain pointer that applyColors follows later, so a button must not
// be deleted on its own while the bar lives.
CheckoutButton* BillingCheckoutBar::button(QWidget* parent, const char* name, const QString& label, ButtonLook look,
                                           int height)
{
    auto* b = new CheckoutButton(label, height, parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setAutoDefault(false);
    // Tab reaches the buttons; a click leaves the focus in the product
    // field, where the scanner types.
    b->setFocusPolicy(Qt::TabFocus);
    b->setCursor(Qt::PointingHandCursor);
    // Expanding sideways lets the buttons of a row share its whole width; the height stays the one
    // passed in.
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    looks_.push_back({b, look});
    styleButton(b, look);
    return b;
}

// Adds an icon and a key cap to an ordinary button. Shift and Merge pass an empty shortcut. The
// cap is a drawing: no key is bound here.
CheckoutButton* BillingCheckoutBar::wideButton(QWidget* parent, const char* name, const QString& label,
                                               const QString& shortcut, DashboardIcon icon, ButtonLook look,
                                               bool firstRow)
{
    CheckoutButton* b = button(parent, name, label, look, firstRow ? 36 : 26);
    b->setRowIcon(icon);
    b->setKeyCap(shortcut);
    // The second row is lower: its row is drawn a size smaller.
    if (firstRow)
        b->setSizes(13, 16, 8);
    else
        b->setSizes(12, 14, 7);
    return b;
}

// The size hints depend on the labels, so this has to run again after a label changes, as
// setInputs does for Token and KOT. Hints of 90 and 180 give stretches in the ratio 1 to 2. The
// floor of 1 keeps a button from getting a stretch of 0, which would leave it out of the sharing.
void BillingCheckoutBar::weighWideButtons()
{
    // Each button's share of its row follows the room its label row needs,
    // so a narrow band draws all of a row's labels at one size.
    for (QHBoxLayout* row : wideRows_)
        for (int i = 0; i < row->count(); ++i)
            if (QWidget* b = row->itemAt(i)->widget())
                row->setStretch(i, std::max(1, b->sizeHint().width()));
}

// Turns a button's role into actual colours for the present appearance. The role is what is
// stored, never the colours, so calling this again is enough to follow a change between light and
// dark.
void BillingCheckoutBar::styleButton(CheckoutButton* b, const ButtonLook& look)
{
    const DashboardColors colors = dashboardColors();
    CheckoutButton::Look drawn;
    // The two outlined kinds differ in the border alone: accent for AccentOutlined, the plain slot
    // border for Outlined.
    if (look.kind == ButtonLook::Outlined || look.kind == ButtonLook::AccentOutlined) {
        drawn.background = colors.surfaceAlt;
        drawn.foreground = colors.text;
        drawn.border = look.kind == ButtonLook::AccentOutlined ? colors.accent : colors.slotBorder;
        // The cap in the accent colour: its tint behind, the colour itself
        // for the key.
        drawn.capBackground = colors.accent;
        // The tint is about 14 percent opaque in light and 22 percent in dark, where a faint tint
        // is harder to see. The next line takes the stronger accent for the key in light for the
        // same reason, contrast.
        drawn.capBackground.setAlphaF(colors.light ? 0.14 : 0.22);
        drawn.capText = colors.light ? colors.accentStrong : colors.accent;
    } else {
        // AccentFilled ignores the colours stored in the look and takes the accent with white
        // text, so it follows the appearance. A plain filled button uses its own stored pair.
        drawn.background = look.kind == ButtonLook::AccentFilled ? colors.accentStrong : look.color;
        drawn.foreground = look.kind == ButtonLook::AccentFilled ? QColor(Qt::white) : look.foreground;
        // A cap lighter than the fill behind black text, darker behind
        // light text, so the key reads in the label's colour.
        const bool blackText = drawn.foreground == QColor(Qt::black);
        // Only exact black counts as black text. Credit, black on amber, gets a white cap at 140
        // of 255, about 55 percent; Paid in the compact layout, white on green, gets a black one
        // at 64 of 255, about 25 percent.
        drawn.capBackground = blackText ? QColor(255, 255, 255, 140) : QColor(0, 0, 0, 64);
        drawn.capText = drawn.foreground;
    }
    b->setLook(drawn);
}

// Lays out the summary, two rows of buttons and the discount box from left to right. The discount
// chips and field are created here but connected in buildCompact, together with their compact
// twins.
QWidget* BillingCheckoutBar::buildWide()
{
    auto* band = new QWidget(this);
    // The fixed height also sets the band's minimum height, which sizeHint reads when it works out
    // how tall the bar should be.
    band->setFixedHeight(78);
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(10);
    wideFigures_ = new CheckoutFigures("checkoutWideFigures", band);
    // The summary never grows past its figures at their full type: the
    // buttons take the rest. Short of room, both give up the same, so
    // neither the figures' type nor the buttons' labels alone get small.
    wideFigures_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    row->addWidget(wideFigures_);

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(6);
    // The rows are kept in wideRows_ so that weighWideButtons can reach them later. The names
    // taken from it below are copies of the pointers and refer to the same two layouts, which get
    // an owner when they are added to the column.
    wideRows_ = {new QHBoxLayout, new QHBoxLayout};
    auto [first, second] = wideRows_;
    auto* paid = wideButton(band, "checkoutPaidButton", QStringLiteral("Paid"), QStringLiteral("F9"),
                            DashboardIcon::Payments, ButtonLook::accentFilled(), true);
    auto* credit = wideButton(band, "checkoutCreditButton", QStringLiteral("Credit"), QStringLiteral("F10"),
                              DashboardIcon::PersonAdd, ButtonLook::filled(kAmber, QColor(Qt::black)), true);
    auto* collect = wideButton(band, "checkoutCollectButton", QStringLiteral("Collect"), QStringLiteral("F11"),
                               DashboardIcon::Wallet, ButtonLook::accentOutlined(), true);
    // Kept as a member, unlike its neighbours, because setInputs changes its label, key cap and
    // icon with the business preset.
    widePrint_ = wideButton(band, "checkoutPrintButton", QStringLiteral("Token"), QStringLiteral("F6"),
                            DashboardIcon::Token, ButtonLook::filled(kBlue, QColor(Qt::white)), true);
    auto* estimate = wideButton(band, "checkoutEstimateButton", QStringLiteral("Estimate"), QStringLiteral("F8"),
                                DashboardIcon::LongReceipt, ButtonLook::outlined(), false);
    auto* shift = wideButton(band, "homeShiftButton", QStringLiteral("Shift"), QString(),
                             DashboardIcon::SwapHorizontal, ButtonLook::outlined(), false);
    auto* merge = wideButton(band, "homeMergeButton", QStringLiteral("Merge"), QString(), DashboardIcon::Merge,
                             ButtonLook::outlined(), false);
    for (CheckoutButton* b : {paid, credit, collect, widePrint_})
        first->addWidget(b);
    for (CheckoutButton* b : {estimate, shift, merge})
        second->addWidget(b);
    buttons->addLayout(first);
    buttons->addLayout(second);
    // First weighing, with the label Token. It must follow the adding of the buttons, since it
    // walks the rows' items.
    weighWideButtons();
    row->addLayout(buttons);
    // The buttons connected through opened do not look at guide mode here, so their actions are
    // called in it as well. Collect and the print button are the ones in these rows that may show
    // a guide instead.
    connect(paid, &QPushButton::clicked, this, [this] { opened(actions_.paid); });
    connect(credit, &QPushButton::clicked, this, [this] { opened(actions_.credit); });
    // In guide mode returnKeys runs twice, here and again in showGuide, so that callback must bear
    // being called twice in a row.
    connect(collect, &QPushButton::clicked, this, [this] {
        returnKeys();
        runOrGuide(collectGuide(false), actions_.collect);
    });
    // The choice between token and KOT is made at the click from the present preset, so a change
    // of preset needs no new connection.
    connect(widePrint_, &QPushButton::clicked, this, &BillingCheckoutBar::printButtonStep);
    connect(estimate, &QPushButton::clicked, this, [this] { opened(actions_.estimate); });
    connect(shift, &QPushButton::clicked, this, [this] { opened(actions_.shift); });
    connect(merge, &QPushButton::clicked, this, [this] { opened(actions_.merge); });

    // The discount controls share one widget so that placeLayout can give them a fixed width as a
    // group.
    wideDiscountBox_ = new QWidget(band);
    wideDiscountBox_->setObjectName("desktopDiscountBox");
    auto* box = new QVBoxLayout(wideDiscountBox_);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(4);
    auto* caption = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Discount"), wideDiscountBox_);
    title->setObjectName("discountCaption");
    caption->addWidget(title, 1);
    wideAmountChip_ = new QPushButton(QStringLiteral("Rs"), wideDiscountBox_);
    wideAmountChip_->setObjectName("discountAmountChip");
    widePercentChip_ = new QPushButton(QStringLiteral("%"), wideDiscountBox_);
    widePercentChip_->setObjectName("discountPercentChip");
    caption->addWidget(wideAmountChip_);
    caption->addWidget(widePercentChip_);
    box->addLayout(caption);
    wideDiscount_ = new QLineEdit(wideDiscountBox_);
    wideDiscount_->setObjectName("discountField");
    wideDiscount_->setAlignment(Qt::AlignCenter);
    box->addWidget(wideDiscount_);
    row->addWidget(wideDiscountBox_);
    // The discount first: it is what the counter changes after the items,
    // then the buttons that finish the bill.
    tabStops_.insert(tabStops_.end(), {wideDiscount_, wideAmountChip_, widePercentChip_, paid, credit, collect,
                                       widePrint_, estimate, shift, merge});
    return band;
}

// Stacks the figures over two rows of buttons for narrow windows, then connects the discount
// controls of both layouts in one place so they behave alike. The second part relies on buildWide
// having run.
QWidget* BillingCheckoutBar::buildCompact()
{
    auto* band = new QWidget(this);
    auto* column = new QVBoxLayout(band);
    column->setContentsMargins(10, 6, 10, 8);
    column->setSpacing(6);
    compactFigures_ = new CheckoutFigures("checkoutCompactFigures", band);
    column->addWidget(compactFigures_);
    auto* second = new QHBoxLayout;
    compactAmountChip_ = new QPushButton(QStringLiteral("Rs"), band);
    compactAmountChip_->setObjectName("compactAmountChip");
    compactPercentChip_ = new QPushButton(QStringLiteral("%"), band);
    compactPercentChip_->setObjectName("compactPercentChip");
    auto* discountColumn = new QVBoxLayout;
    discountColumn->setSpacing(0);
    // Left empty here; setInputs writes "Disc Rs" or "Disc %" into it with the discount type.
    compactDiscountLabel_ = new QLabel(band);
    compactDiscountLabel_->setObjectName("compactDiscountLabel");
    compactDiscount_ = new QLineEdit(band);
    compactDiscount_->setObjectName("compactDiscountField");
    compactDiscount_->setAlignment(Qt::AlignCenter);
    compactDiscount_->setMaximumWidth(110);
    discountColumn->addWidget(compactDiscountLabel_);
    discountColumn->addWidget(compactDiscount_);
    auto* estimate = button(band, "compactEstimateButton", QStringLiteral("Est"), ButtonLook::outlined(), 34);
    auto* paid = button(band, "compactPaidButton", QStringLiteral("Paid"),
                        ButtonLook::filled(kDarkGreen, QColor(Qt::white)), 34);
    auto* credit = button(band, "compactCreditButton", QStringLiteral("Credit"),
                          ButtonLook::filled(kAmber, QColor(Qt::black)), 34);
    auto* collect = button(band, "compactCollectButton", QStringLiteral("Collect"), ButtonLook::outlined(), 34);
    second->addWidget(compactAmountChip_);
    second->addWidget(compactPercentChip_);
    second->addLayout(discountColumn);
    for (CheckoutButton* b : {estimate, paid, credit, collect})
        second->addWidget(b);
    column->addLayout(second);
    auto* third = new QHBoxLayout;
    // A member for the same reason as widePrint_: its label changes with the preset. It has no key
    // cap or icon to change.
    compactPrint_ = button(band, "compactPrintButton", QStringLiteral("Token"),
                           ButtonLook::filled(kBlue, QColor(Qt::white)), 34);
    auto* shift = button(band, "compactShiftButton", QStringLiteral("Shift"), ButtonLook::outlined(), 34);
    auto* merge = button(band, "compactMergeButton", QStringLiteral("Merge"), ButtonLook::outlined(), 34);
    for (CheckoutButton* b : {compactPrint_, shift, merge})
        third->addWidget(b);
    column->addLayout(third);
    connect(estimate, &QPushButton::clicked, this, [this] { opened(actions_.estimate); });
    connect(paid, &QPushButton::clicked, this, [this] { opened(actions_.paid); });
    connect(credit, &QPushButton::clicked, this, [this] { opened(actions_.credit); });
    connect(collect, &QPushButton::clicked, this, [this] {
        returnKeys();
        runOrGuide(collectGuide(true), actions_.collect);
    });
    connect(compactPrint_, &QPushButton::clicked, this, &BillingCheckoutBar::printButtonStep);
    connect(shift, &QPushButton::clicked, this, [this] { opened(actions_.shift); });
    connect(merge, &QPushButton::clicked, this, [this] { opened(actions_.merge); });
    tabStops_.insert(tabStops_.end(), {compactDiscount_, compactAmountChip_, compactPercentChip_, estimate, paid,
                                       credit, collect, compactPrint_, shift, merge});

    // The discount controls of both layouts.
    for (QPushButton* chip : {wideAmountChip_, compactAmountChip_, widePercentChip_, compactPercentChip_}) {
        chip->setFixedSize(34, 30);
        chip->setAutoDefault(false);
        chip->setFocusPolicy(Qt::TabFocus);
        // The type is worked out once per chip and captured by value, so the click handler does
        // not depend on the loop's variables. These two strings are the ones the home gets.
        const std::string type = chip == wideAmountChip_ || chip == compactAmountChip_ ? "amount" : "percent";
        // A click asks the home for the type and leaves the chip's look alone. The chip turns
        // selected when the home answers through setInputs, so the bar cannot show a type the bill
        // does not have.
        connect(chip, &QPushButton::clicked, this,
                [this, type] { runOrGuide(discountGuide(), [this, type] { actions_.changeDiscountType(type); }); });
    }
    for (QLineEdit* field : {wideDiscount_, compactDiscount_}) {
        // textEdited is not sent for setText, so when setInputs writes the home's text into a
        // field it is not reported back as typing, which would make a loop.
        connect(field, &QLineEdit::textEdited, this, [this](const QString& text) { actions_.discountTextChanged(text); });
        // The filter lets the bar catch a mouse press on the field before the field handles it, as
        // guide mode needs.
        field->installEventFilter(this);
        field->setProperty("discountField", true);
    }
    return band;
}

// The page for transfers. It has no discount controls and shows counts in place of money, and its
// three buttons run their actions without a guide from the bar.
QWidget* BillingCheckoutBar::buildTransfer()
{
    auto* band = new QWidget(this);
    auto* column = new QVBoxLayout(band);
    column->setContentsMargins(10, 6, 10, 8);
    column->setSpacing(6);
    transferFigures_ = new CheckoutFigures("checkoutTransferFigures", band);
    column->addWidget(transferFigures_);
    auto* row = new QHBoxLayout;
    auto* printOnly = button(band, "transferPrintOnlyButton", QStringLiteral("Print Only"), ButtonLook::outlined(), 36);
    auto* save =
        button(band, "transferSaveButton", QStringLiteral("Save"), ButtonLook::filled(kViolet, QColor(Qt::white)), 36);
    auto* saveAndPrint = button(band, "transferSaveAndPrintButton", QStringLiteral("Save & Print"),
                                ButtonLook::filled(kDarkGreen, QColor(Qt::white)), 36);
    for (CheckoutButton* b : {printOnly, save, saveAndPrint})
        row->addWidget(b);
    column->addLayout(row);
    connect(printOnly, &QPushButton::clicked, this, [this] { opened(actions_.transferPrintOnly); });
    connect(save, &QPushButton::clicked, this, [this] { opened(actions_.transferSave); });
    connect(saveAndPrint, &QPushButton::clicked, this, [this] { opened(actions_.transferSaveAndPrint); });
    tabStops_.insert(tabStops_.end(), {printOnly, save, saveAndPrint});
    return band;
}

// Takes the home's whole state for the bar. The inputs are stored before anything is drawn,
// because placeLayout, styleChips and updateFigures read inputs_ and not the argument. The pages
// not shown are filled as well, so a later switch by width needs no new values.
void BillingCheckoutBar::setInputs(const BillingCheckoutBarInputs& inputs)
{
    // The home states the bar on every refresh; a key that changed nothing
    // here (the entry quantity, the scanner mode) redraws nothing here. The
    // colours follow the appearance on their own. The fields may hold what
    // was typed since: the home's text is put back in them whatever else
    // stayed.
    if (hasInputs_ && inputs == inputs_ && wideDiscount_->text() == inputs.discountText
        && compactDiscount_->text() == inputs.discountText)
        return;
    // Needed for the first call: inputs equal to the default ones, with empty fields, would
    // otherwise return early and leave the placeholders and figures unset.
    hasInputs_ = true;
    inputs_ = inputs;
    placeLayout();
    const bool kot = businessPresetUsesKot(inputs.businessPreset);
    // A preset that uses KOT shows KOT with F7, any other shows Token with F6. printButtonStep
    // asks the same question at the click, so label and effect agree.
    widePrint_->setLabel(kot ? QStringLiteral("KOT") : QStringLiteral("Token"));
    widePrint_->setKeyCap(kot ? QStringLiteral("F7") : QStringLiteral("F6"));
    widePrint_->setRowIcon(kot ? DashboardIcon::RestaurantMenu : DashboardIcon::Token);
    compactPrint_->setLabel(kot ? QStringLiteral("KOT") : QStringLiteral("Token"));
    // KOT is shorter than Token, so the shares measured for the old label no longer fit.
    weighWideButtons();
    // Any type other than "percent" is treated as an amount in rupees; styleChips tests it the
    // same way.
    const bool percent = inputs.discountType == "percent";
    const QString fieldLabel = percent ? QStringLiteral("Disc %") : QStringLiteral("Disc Rs");
    for (QLineEdit* field : {wideDiscount_, compactDiscount_}) {
        // Setting a text moves the cursor to its end and clears the undo history. Comparing first
        // leaves the cursor alone while someone types in the middle of a value the home already
        // agrees with.
        if (field->text() != inputs.discountText)
            field->setText(inputs.discountText);
        field->setPlaceholderText(fieldLabel);
        // Read-only stops the typing; the explanation itself comes from eventFilter, which still
        // sees the press.
        field->setReadOnly(inputs.guideMode);
    }
    compactDiscountLabel_->setText(fieldLabel);
    styleChips();
    updateFigures();
    // The figures decide the compact rows' height.
    updateGeometry();
}

// Marks the chip of the present type in both layouts. It reads inputs_, so setInputs must have
// stored the new type first.
void BillingCheckoutBar::styleChips()
{
    const bool percent = inputs_.discountType == "percent";
    for (QPushButton* chip : {wideAmountChip_, compactAmountChip_, widePercentChip_, compactPercentChip_}) {
        // True when the chip's kind matches the type. With "percent" a % chip gives true == true
        // and is selected, an Rs chip false == true and is not; with "amount" the Rs chip gives
        // false == false and is selected.
        const bool selected = (chip == widePercentChip_ || chip == compactPercentChip_) == percent;
        chip->setProperty("selected", selected);
        // No padding: the application's button padding alone is wider than
        // the chip and would leave its text no room at all. A style sheet
        // set again, even unchanged, restyles the chip: only a new one is.
        setDashboardStyleSheet(chip, [selected](const DashboardColors& colors) {
            return selected ? QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                             " border-radius: 6px; font-weight: bold; padding: 0px;"
                                             " min-height: 0px; }")
                                  .arg(cssColor(colors.accentStrong))
                            : QStringLiteral("QPushButton { background: transparent; color: %1;"
                                             " border: 1px solid %2; border-radius: 6px; font-weight: bold;"
                                             " padding: 0px; min-height: 0px; }")
                                  .arg(cssColor(colors.text), cssColor(colors.slotBorder));
        });
    }
}

// Follows a resize without a full setInputs. Figures and labels are already in place on each page,
// so changing the page and the height is enough. The width is kept in inputs_, where placeLayout
// reads it, and an unchanged width does no work.
void BillingCheckoutBar::setWindowWidth(int windowWidth)
{
    if (inputs_.windowWidth == windowWidth)
        return;
    inputs_.windowWidth = windowWidth;
    placeLayout();
    updateGeometry();
}

// Picks the page from the stored width and mode. layout_ is kept beside the stack's current page
// because figure() needs to know which set of figures is on show.
void BillingCheckoutBar::placeLayout()
{
    layout_ = checkoutBarLayout(inputs_.windowWidth, inputs_.transferMode);
    QWidget* shown = layout_ == CheckoutBarLayout::Wide ? wide_
        : layout_ == CheckoutBarLayout::Compact         ? compact_
                                                        : transfer_;
    stack_->setCurrentWidget(shown);
    // The summary has at least its own room; a large total with its
    // discount and tip takes more, from the buttons.
    const bool wider = inputs_.windowWidth >= kWiderMinWidth;
    // A least width, not a fixed one: 470 from 1480 pixels up, 390 below. The discount box on the
    // next line is fixed at 250 or 220. Both belong to the wide page and are set whichever page is
    // shown.
    wideFigures_->setLeastWidth(wider ? 470 : 390);
    wideDiscountBox_->setFixedWidth(wider ? 250 : 220);
}

// Follows the shown page alone, so the compact page's extra rows do not make the wide bar taller.
// The width is that page's own hint.
QSize BillingCheckoutBar::sizeHint() const
{
    const QWidget* shown = stack_->currentWidget();
    if (!shown)
        return QFrame::sizeHint();
    // The page's minimum height is compared too, since a fixed height set on a widget does not
    // show in the hint of its layout. The 2 added below makes room for the one-pixel border above
    // and below: a page of 78 gives a bar of 80.
    const int height =
        std::max({shown->sizeHint().height(), shown->minimumSizeHint().height(), shown->minimumHeight()});
    return {shown->sizeHint().width(), height + 2};
}

// The bar may get narrower than its hint but not lower: the height is the one sizeHint gives, so
// no row of buttons is squeezed.
QSize BillingCheckoutBar::minimumSizeHint() const
{
    const QWidget* shown = stack_->currentWidget();
    if (!shown)
        return QFrame::minimumSizeHint();
    return {shown->minimumSizeHint().width(), sizeHint().height()};
}

// Turns the stored sums into text for the three summaries. The wide and compact ones show the same
// values under longer and shorter labels; the transfer one shows counts.
void BillingCheckoutBar::updateFigures()
{
    using Figure = CheckoutFigures::Figure;
    // A tip of zero or less counts as no tip: it gets no figure, adds nothing and leaves the last
    // label as Total.
    const bool tip = inputs_.waiterTip > 0;
    // The sum is made from the numbers before they become text. A total of 500 with a tip of 50 is
    // shown as Payable 550; without the tip it is Total 500.
    const double payable = inputs_.total + (tip ? inputs_.waiterTip : 0);
    // The minus sign appears for a real discount alone: 25 is written with a minus before "Rs",
    // and 0 simply as "Rs" and the number.
    const QString discount = (inputs_.discountAmount > 0 ? QStringLiteral("-") : QString()) + QStringLiteral("Rs ")
        + whole(inputs_.discountAmount);
    const QString subtotal = QStringLiteral("Rs ") + whole(inputs_.subtotal);
    const QString tipText = QStringLiteral("Rs ") + whole(inputs_.waiterTip);
    const QString payableText = QStringLiteral("Rs ") + whole(payable);

    std::vector<Figure> wide{{QStringLiteral("Subtotal"), subtotal}, {QStringLiteral("Discount"), discount}};
    std::vector<Figure> compact{{QStringLiteral("Sub"), subtotal}, {QStringLiteral("Disc"), discount}};
    if (tip) {
        wide.push_back({QStringLiteral("Tip"), tipText});
        compact.push_back({QStringLiteral("Tip"), tipText});
    }
    // The last figure's label tells whether a tip is included. The compact list says Pay where
    // this one says Payable, which matters to callers of figure(), who ask by label.
    wide.push_back({tip ? QStringLiteral("Payable") : QStringLiteral("Total"), payableText, true});
    compact.push_back({tip ? QStringLiteral("Pay") : QStringLiteral("Total"), payableText, true});
    wideFigures_->setFigures(inputs_.slotLabel, inputs_.itemCount, wide);
    compactFigures_->setFigures(inputs_.slotLabel, inputs_.itemCount, compact);
    // The heading is the preset's name for a transfer instead of the slot's label. Products counts
    // the bill's lines and Qty its items, so one line of three pieces reads 1 and 3.
    transferFigures_->setFigures(QString::fromStdString(businessPresetTransferLabel(inputs_.businessPreset, true)),
                                 inputs_.itemCount,
                                 {{QStringLiteral("Products"), QString::number(inputs_.lineCount)},
                                  {QStringLiteral("Qty"), QString::number(inputs_.itemCount), true}});
}

// Looks in the summary now shown, so the label must be one of that layout: "Subtotal" when wide,
// "Sub" when compact, "Products" in transfer.
QString BillingCheckoutBar::figure(const QString& label) const
{
    const CheckoutFigures* shown = layout_ == CheckoutBarLayout::Wide ? wideFigures_
        : layout_ == CheckoutBarLayout::Compact                       ? compactFigures_
                                                                      : transferFigures_;
    return shown->figure(label);
}

// Returns true when guide mode has used up the click, so the caller must then skip its action. The
// keys are handed back before the guide opens; done afterwards, that could take the focus from the
// guide.
bool BillingCheckoutBar::showGuide(const GuideInfo& guide)
{
    if (!inputs_.guideMode)
        return false;
    returnKeys();
    actions_.showGuide(guide);
    return true;
}

// This callback is optional and tested here. The other actions are called as they are, and an
// empty std::function throws when called, so the creator of the bar must supply them.
void BillingCheckoutBar::returnKeys()
{
    if (actions_.returnKeys)
        actions_.returnKeys();
}

// The keys go back first because the action may open something that takes the keyboard; the other
// order could pull the focus away from it.
void BillingCheckoutBar::opened(const std::function<void()>& action)
{
    returnKeys();
    action();
}

// Runs exactly one of the two: the guide in guide mode, the action otherwise.
void BillingCheckoutBar::runOrGuide(const GuideInfo& guide, const std::function<void()>& action)
{
    if (!showGuide(guide))
        action();
}

// Shared by the print buttons of the wide and compact layouts. With a KOT preset it opens the menu
// of two choices; otherwise there is one thing to print and the token action runs directly.
void BillingCheckoutBar::printButtonStep()
{
    returnKeys();
    if (businessPresetUsesKot(inputs_.businessPreset))
        showKotTokenMenu();
    else
        runOrGuide(tokenStepGuide(), actions_.token);
}

// Offers Token or KOT on a bottom sheet and runs the chosen action from the sheet's callback, not
// from the button's click. In guide mode the explanation replaces the sheet.
void BillingCheckoutBar::showKotTokenMenu()
{
    if (showGuide(kotTokenGuide()))
        return;
    auto* sheet = new DashboardBottomSheet(this, 0.5, DashboardBottomSheet::Sizing::FitContent);
    sheet->setObjectName("printActionSheet");
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 0, 16, 16);
    auto* title = new QLabel(QStringLiteral("Print Action"), body);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    title->setFont(bold);
    column->addWidget(title);
    // Shared by the two buttons, which write it, and the callback, which reads it after this
    // function has returned. It starts empty and stays so when the sheet is left without a choice;
    // neither action runs then.
    auto answer = std::make_shared<QString>();
    QPointer<DashboardBottomSheet> guard(sheet);
    const DashboardColors colors = dashboardColors();
    // The helper takes its surroundings by reference since it is used only within this function.
    // The click handler inside outlives it and therefore holds its own copies.
    const auto entry = [&](const char* name, DashboardIcon icon, const QString& label, const QString& subtitle,
                           const QString& value) {
        auto* b = new QPushButton(label + QStringLiteral("\n") + subtitle, body);
        b->setObjectName(QString::fromUtf8(name));
        b->setIcon(dashboardIconSet(icon, colors.accent, kPrintActionIconSize));
        b->setIconSize(QSize(kPrintActionIconSize, kPrintActionIconSize));
        b->setMinimumHeight(54);
        b->setAutoDefault(false);
        b->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 6px 12px; }"));
        // With the sheet as context the connection ends with the sheet. The answer is written
        // before accept, because the callback reads it once the sheet is done.
        connect(b, &QPushButton::clicked, sheet, [guard, answer, value] {
            *answer = value;
            if (guard)
                guard->accept();
        });
        column->addWidget(b);
    };
    entry("printActionToken", DashboardIcon::Token, QStringLiteral("Token"),
          QStringLiteral("Print old token for token-enabled items"), QStringLiteral("token"));
    entry("printActionKot", DashboardIcon::RestaurantMenu, QStringLiteral("KOT"),
          QStringLiteral("Print KOT for KOT-enabled items"), QStringLiteral("kot"));
    // The body was made without a parent; it is handed to the sheet here, after its title and both
    // buttons are in place.
    sheet->setBody(body);
    // The bar may be destroyed while the sheet is open. The callback tests this pointer before it
    // touches the actions, which live inside the bar.
    QPointer<BillingCheckoutBar> self(this);
    sheet->openSheet([self, answer] {
        if (!self)
            return;
        if (*answer == QStringLiteral("token"))
            self->actions_.token();
        else if (*answer == QStringLiteral("kot"))
            self->actions_.kot();
    });
}

// Returning true stops the press there, so the field does not act on it; outside guide mode, and
// for other events, the usual handling goes on. showGuide of the bar is not used, so the keys are
// not handed back on this road.
bool BillingCheckoutBar::eventFilter(QObject* watched, QEvent* event)
{
    // In guide mode the discount field is read-only and a tap explains it.
    if ((watched == wideDiscount_ || watched == compactDiscount_) && event->type() == QEvent::MouseButtonPress
        && inputs_.guideMode) {
        actions_.showGuide(discountGuide());
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

// Draws the card's rounded ground first and the frame over it; the style sheet leaves the border
// transparent so the two do not clash.
void BillingCheckoutBar::paintEvent(QPaintEvent* event)
{
    rounded_panel::paintOn(*this, dashboardCardLook());
    QFrame::paintEvent(event);
}

// Colours the whole bar for the present appearance, at the end of the constructor and after each
// change. It touches colours alone: texts, figures and the shown page stay as setInputs left them.
void BillingCheckoutBar::applyColors()
{
    for (CheckoutFigures* figures : {wideFigures_, compactFigures_, transferFigures_})
        figures->applyColors();
    // Goes through the buttons of the three layouts, hidden ones too, so a page shown later
    // already has the right colours.
    for (const auto& [b, look] : looks_)
        styleButton(b, look);
    styleChips();
    // The bar's rounded ground is drawn by the bar (paintEvent); the style
    // keeps its one-pixel border's room.
    setDashboardStyleSheet(this, [](const DashboardColors& colors) {
        // The border rule names the bar's own object, so frames inside it are not affected, while
        // the label and field rules reach its children. %1 to %4 are text, alternate surface, slot
        // border and accent. The chips have a style sheet of their own, from styleChips.
        return QStringLiteral("QFrame#billingCheckoutBar { border: 1px solid transparent; }"
                              "QLabel { color: %1; }"
                              // The discount fields share the band's fixed height with the
                              // type chips above them, so they carry no extra padding.
                              "QLineEdit { background: %2; color: %1; border: 1px solid %3; border-radius: 8px;"
                              " padding: 0px 6px; min-height: 28px; }"
                              "QLineEdit:focus { border-color: %4; }")
            .arg(cssColor(colors.text), cssColor(colors.surfaceAlt), cssColor(colors.slotBorder),
                 cssColor(colors.accent));
    });
}

} // namespace billing_dashboard_screen
