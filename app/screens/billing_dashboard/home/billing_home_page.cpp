#include "screens/billing_dashboard/home/billing_home_page.h"

#include "components/overlay_message.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/logic/business_presets.h"
#include "screens/billing_dashboard/shared/logic/slot_sections.h"
#include "screens/billing_dashboard/home/bill_entry_card.h"
#include "screens/billing_dashboard/home/billing_checkout_bar.h"
#include "screens/billing_dashboard/home/billing_home_guides.h"
#include "screens/billing_dashboard/home/current_bill_panel.h"
#include "screens/billing_dashboard/home/slot_board.h"
#include "screens/billing_dashboard/home/slot_side_rail.h"
#include "components/tab_road.h"
#include "services/shell/appearance_service.h"
#include "models/billing_formatters.h"

#include <QApplication>
#include <QBoxLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QTimer>

#include <algorithm>
#include <type_traits>

using namespace billing_dashboard_screen;

namespace {

// A scroll area as narrow as what it shows needs: it scrolls up and down
// only, and the page keeps asking for its content's least width.
class HomeMainArea : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;

    QSize minimumSizeHint() const override
    {
        const QSize own = QScrollArea::minimumSizeHint();
        return widget() ? QSize(std::max(own.width(), widget()->minimumSizeHint().width()), own.height()) : own;
    }
};

} // namespace

BillingHomeLayout billingHomeLayoutFor(int windowWidth, bool verticalSlots, int slotCount)
{
    if (windowWidth >= BillingHomePage::kWideMinWidth)
        return BillingHomeLayout::Wide;
    if (verticalSlots && slotCount > 4)
        return BillingHomeLayout::ReverseL;
    return BillingHomeLayout::Narrow;
}

double billingHomeLeftColumnWidth(double availableWidth)
{
    if (availableWidth >= 1220)
        return 590;
    if (availableWidth >= 1080)
        return 540;
    return std::clamp(availableWidth * 0.44, 450.0, 520.0);
}

BillingHomePage::BillingHomePage(billing_home::BillingHomeController& dashboard,
                                 billing_home::BillingHomePrintActions print, QWidget* parent)
    : QWidget(parent), dashboard_(dashboard), print_(std::move(print))
{
    setObjectName("dashboardPage0");
    // A click on the page's background takes the focus from a field; Tab
    // passes the page itself by, as it shows no focus of its own.
    setFocusPolicy(Qt::ClickFocus);

    compactBoard_ = new SlotBoard(this);
    compactBoard_->setObjectName("homeCompactSlotBoard");
    desktopBoard_ = new SlotBoard;
    desktopBoard_->setObjectName("homeDesktopSlotBoard");
    desktopScroll_ = new QScrollArea(this);
    desktopScroll_->setObjectName("homeDesktopSlotScroll");
    // The board's tiles are the keys' stop; their arrows keep the current
    // tile in sight.
    desktopScroll_->setFocusPolicy(Qt::NoFocus);
    desktopScroll_->setWidget(desktopBoard_);
    desktopScroll_->setWidgetResizable(true);
    desktopScroll_->setFrameShape(QFrame::NoFrame);
    desktopScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rail_ = new SlotSideRail(this);
    const auto connectSlots = [this](auto* source) {
        using Source = std::remove_pointer_t<decltype(source)>;
        connect(source, &Source::slotTapped, this, &BillingHomePage::handleBillingSlotTap);
        connect(source, &Source::slotLongPressed, this, &BillingHomePage::handleSlotLongPress);
        connect(source, &Source::stepRequested, this, &BillingHomePage::scrollReverseLSlots);
    };
    connectSlots(compactBoard_);
    connectSlots(desktopBoard_);
    connectSlots(rail_);
    // The rail continues the compact board's path, for the keys too.
    compactBoard_->joinRail(rail_);
    connect(compactBoard_, &SlotBoard::keyItemsChanged, this, &BillingHomePage::placeTabRoad);
    connect(desktopBoard_, &SlotBoard::keyItemsChanged, this, &BillingHomePage::placeTabRoad);

    BillEntryCardActions cardActions;
    cardActions.quickAdd = [this](const BillingRecordPtr<BillingProduct>& product) { quickAddProduct(product); };
    cardActions.setEntryQuantity = [this](int quantity) { setEntryQuantity(quantity); };
    cardActions.productChosen = [this](const BillingProduct& product) {
        if (guideTap(productSuggestionGuide(inputs_.businessPreset, product)))
            return;
        card_->productField()->setText(QString::fromStdString(product.name));
        card_->rateField()->setText(QString::fromStdString(billing_formatters::formatTwoDecimals(product.salePrice)));
    };
    cardActions.setScannerMode = [this](bool on) { setScanMode(on); };
    cardActions.cameraScan = [this] { openCameraBarcodeScanner(); };
    cardActions.decrease = [this] { changeQuantity(-1); };
    cardActions.increase = [this] { changeQuantity(1); };
    cardActions.add = [this] { addItem(); };
    cardActions.showGuide = [this](const GuideInfo& guide) { dashboard_.showGuide(guide); };

    leftColumn_ = new QWidget(this);
    leftColumn_->setObjectName("homeLeftColumn");
    auto* left = new QVBoxLayout(leftColumn_);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(10);
    card_ = new BillEntryCard(std::move(cardActions), leftColumn_);
    panel_ = new CurrentBillPanel(leftColumn_);
    left->addWidget(card_);
    left->addWidget(panel_, 1);
    connect(panel_, &CurrentBillPanel::lineTapped, this, &BillingHomePage::loadItemForCorrection);
    // The last line stepped away from the keys: back to the entry.
    connect(panel_, &CurrentBillPanel::keysLeftEmptyList, this, &BillingHomePage::focusProductField);
    connect(panel_, &CurrentBillPanel::lineStepRequested, this, [this](int index, int delta) {
        if (guideTap(quantityGuide(true)))
            return;
        QPointer<BillingHomePage> self(this);
        dashboard_.changeSelectedSlotItemQuantity(index, delta);
        if (self)
            panel_->followLine(index);
    });

    divider_ = new QFrame(this);
    divider_->setObjectName("homeDivider");
    divider_->setFixedWidth(1);

    BillingCheckoutBarActions barActions;
    barActions.changeDiscountType = [this](const std::string& type) { changeDiscountType(type); };
    barActions.discountTextChanged = [this](const QString& text) {
        discountText_ = text;
        commitDiscount();
    };
    const auto checkout = [this](BillingCheckoutGuide which, std::function<void()>* action) {
        return [this, which, action] {
            runCheckoutAction(checkoutGuide(which, inputs_.businessPreset, true), [action] { (*action)(); });
        };
    };
    barActions.estimate = checkout(BillingCheckoutGuide::Estimate, &print_.printEstimate);
    barActions.token = checkout(BillingCheckoutGuide::Token, &print_.printToken);
    barActions.kot = checkout(BillingCheckoutGuide::Kot, &print_.printKot);
    const auto barStep = [this](BillingCheckoutBarGuide which, std::function<void()> action) {
        return [this, which, action = std::move(action)] {
            runCheckoutAction(checkoutBarGuide(which, inputs_.businessPreset), action);
        };
    };
    barActions.transferPrintOnly = barStep(BillingCheckoutBarGuide::TransferPrintOnly, [this] { print_.printTransfer(); });
    barActions.transferSave = barStep(BillingCheckoutBarGuide::TransferSave, [this] { print_.saveTransfer(); });
    barActions.transferSaveAndPrint =
        barStep(BillingCheckoutBarGuide::TransferSaveAndPrint, [this] { print_.saveAndPrintTransfer(); });
    barActions.shift = barStep(BillingCheckoutBarGuide::Shift, [this] { dashboard_.shiftSelectedSlot(); });
    barActions.merge = barStep(BillingCheckoutBarGuide::Merge, [this] { dashboard_.mergeSelectedSlot(); });
    barActions.paid = [this] {
        runCheckoutAction(checkoutGuide(BillingCheckoutGuide::Paid, inputs_.businessPreset, true),
                          [this] { dashboard_.saveSelectedBill("paid"); });
    };
    barActions.credit = [this] {
        runCheckoutAction(checkoutGuide(BillingCheckoutGuide::Credit, inputs_.businessPreset, true),
                          [this] { dashboard_.saveSelectedBill("unpaid"); });
    };
    barActions.collect = [this] { dashboard_.openBorrowerCollectionFromHome(); };
    barActions.showGuide = [this](const GuideInfo& guide) { dashboard_.showGuide(guide); };
    // A dialog gives the keys back to what had them as it opened: a button
    // reached by Tab would keep them, and the next scan's characters would
    // be lost while its Enter opened the same dialog again.
    barActions.returnKeys = [this] {
        if (QApplication::focusWidget() != card_->productField())
            focusProductField();
    };
    bar_ = new BillingCheckoutBar(std::move(barActions), this);

    // Everything above the checkout bar: it takes the room the bar leaves,
    // and where the window is too short for it (a user's small window, the
    // guide banner and the suggestions on a laptop) it scrolls, so the page
    // never asks the window for more height and the bar stays in sight.
    mainScroll_ = new HomeMainArea(this);
    mainScroll_->setObjectName("homeMainScroll");
    mainScroll_->setFocusPolicy(Qt::NoFocus);
    mainScroll_->setFrameShape(QFrame::NoFrame);
    mainScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mainScroll_->setWidgetResizable(true);
    auto* mainArea = new QWidget;
    mainArea->setObjectName("homeMainArea");
    column_ = new QVBoxLayout(mainArea);
    column_->setContentsMargins(0, 0, 0, 0);
    // The gaps live in the main grid's margins: the reverse-L rail hangs
    // from the board's corner with none.
    column_->setSpacing(0);
    column_->addWidget(compactBoard_);
    main_ = new QGridLayout;
    main_->setContentsMargins(0, 0, 0, 0);
    column_->addLayout(main_, 1);
    mainScroll_->setWidget(mainArea);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(12, 12, 12, 12);
    page->setSpacing(0);
    page->addWidget(mainScroll_, 1);
    page->addWidget(bar_);

    qApp->installEventFilter(this);
    connect(&AppearanceService::instance(), &AppearanceService::changed, this, &BillingHomePage::applyColors);
    applyColors();
    refresh();
}

BillingHomePage::~BillingHomePage()
{
    qApp->removeEventFilter(this);
}

SlotBoard* BillingHomePage::slotBoard() const
{
    return layout_ == BillingHomeLayout::Wide ? desktopBoard_ : compactBoard_;
}

void BillingHomePage::buildInputs()
{
    billing_home::BillingHomeInputs in;
    in.slotCount = dashboard_.slotCount();
    in.selectedSlot = dashboard_.selectedSlot();
    in.slotNames = dashboard_.slotNames();
    in.slotSections = dashboard_.slotSections();
    in.verticalSlots = dashboard_.verticalSlots();
    in.guideMode = dashboard_.guideMode();
    in.businessDate = dashboard_.activeBillingDate();
    in.businessDateClosed = dashboard_.isBusinessDateClosed(dashboard_.activeBillingDate());
    in.drafts = dashboard_.drafts();
    // The catalogue is read out of the store once per change of its list:
    // a key of the page copies none of it.
    const BillingRecordList<BillingProduct>& products = dashboard_.store().products;
    if (!productsRead_ || products != productsSource_) {
        productsRead_ = true;
        productsSource_ = products;
        in.products = products ? products->toVector() : billing_home::ProductList();
    } else {
        in.products = inputs_.products;
    }
    in.popularProducts = dashboard_.index().popularProducts();
    in.businessPreset = dashboard_.businessPreset();
    inputs_ = std::move(in);
}

void BillingHomePage::refresh()
{
    buildInputs();
    state_.applyInputs(inputs_);
    const int windowWidth = dashboard_.dashboardWidth();
    const BillingHomeLayout layout = billingHomeLayoutFor(windowWidth, inputs_.verticalSlots, inputs_.slotCount);
    const bool wide = layout == BillingHomeLayout::Wide;
    const bool transfer = inputs_.isGtcMode();
    const billing_home::BillDraft draft = inputs_.selectedDraft();
    if (!transfer)
        syncDiscountFromDraft(draft);

    // A slot change, by a tap or by the controller, starts a fresh entry, at
    // once: the keys that come after it (a scan right behind a click on a
    // tile, already waiting) are the new bill's and must not be cleared.
    if (lastSelectedSlot_ && *lastSelectedSlot_ != inputs_.selectedSlot) {
        if (!card_->productField()->text().isEmpty())
            card_->productField()->clear();
        if (!card_->rateField()->text().isEmpty())
            card_->rateField()->clear();
        state_.clearCorrectionSelection();
        state_.entryQuantity = 1;
        card_->productField()->setFocus();
    }
    lastSelectedSlot_ = inputs_.selectedSlot;

    placeAreas(layout);
    SlotBoardInputs board;
    board.slotCount = inputs_.slotCount;
    board.selectedSlot = inputs_.selectedSlot;
    board.slotLabels = inputs_.slotNames;
    board.slotSections = inputs_.slotSections;
    board.businessPreset = inputs_.businessPreset;
    board.desktopLayout = wide;
    board.reverseL = !wide && inputs_.verticalSlots;
    board.businessDate = inputs_.businessDate;
    board.dateClosed = inputs_.businessDateClosed;
    board.drafts = inputs_.drafts;
    const billing_home::BillingHomeSlotSummary summary = inputs_.slotSummary();
    board.activeCount = summary.runningBillCount;
    board.estimateCount = summary.estimateBillCount;
    board.openTotal = summary.openBillsTotal;
    board.stripStart = state_.reverseLStart;
    board.direction = state_.reverseLDirection;
    (wide ? desktopBoard_ : compactBoard_)->setInputs(board);
    if (layout == BillingHomeLayout::ReverseL)
        rail_->setInputs(board, kRailMinimumSlotCount);

    BillEntryCardInputs card;
    card.products = inputs_.products;
    card.popularProducts = inputs_.popularProducts;
    card.entryQuantity = state_.entryQuantity;
    card.transferMode = transfer;
    card.scannerMode = state_.scannerMode;
    card.guideMode = inputs_.guideMode;
    card.desktopLayout = wide;
    card.usesKot = businessPresetUsesKot(inputs_.businessPreset);
    card.quantityFocusRequest = state_.quantityFocusRequest;
    card.storeOpening = !dashboard_.isStoreReady();
    card_->setInputs(card);

    const QString slotLabel = QString::fromStdString(dashboard_.slotLabel(inputs_.selectedSlot));
    CurrentBillPanel::Inputs bill;
    bill.slotLabel = slotLabel;
    bill.lines = draft.items;
    bill.itemCount = draft.itemCount();
    bill.total = draft.total();
    bill.transferMode = transfer;
    bill.desktopLayout = wide;
    bill.slotTerm = QString::fromStdString(businessPresetSlotTerm(inputs_.businessPreset));
    bill.saving = dashboard_.isSavingBill(inputs_.selectedSlot);
    panel_->setInputs(bill);

    BillingCheckoutBarInputs figures;
    figures.slotLabel = slotLabel;
    figures.lineCount = int(draft.items.size());
    figures.itemCount = draft.itemCount();
    figures.subtotal = draft.subtotal();
    figures.discountAmount = draft.discountAmount();
    figures.total = draft.total();
    figures.waiterTip = draft.waiterTip;
    figures.discountText = discountText_;
    figures.discountType = state_.discountType;
    figures.transferMode = transfer;
    figures.businessPreset = inputs_.businessPreset;
    figures.guideMode = inputs_.guideMode;
    figures.windowWidth = windowWidth;
    bar_->setInputs(figures);
    placeTabRoad();
}

void BillingHomePage::placeTabRoad()
{
    // The entry first, as the cashier goes through it most; then what the
    // entry fills (the bill's lines) and finishes (the discount and the
    // checkout buttons); then the slots, one stop for the whole board; the
    // entry card's smaller tools last.
    QList<QWidget*> road = card_->entryStops();
    road += panel_->keyItems();
    for (QWidget* stop : bar_->tabStops())
        road.append(stop);
    road += compactBoard_->keyItems();
    road += desktopBoard_->keyItems();
    road += card_->toolStops();
    // Laid again only when a stop came or went; a stop deleted meanwhile
    // reads as null, so a new control at its address is never taken for it.
    QList<QPointer<QWidget>> next;
    next.reserve(road.size());
    for (QWidget* stop : road)
        next.append(stop);
    if (next == tabRoad_)
        return;
    tabRoad_ = next;
    chainTabRoad(road);
}

void BillingHomePage::placeAreas(BillingHomeLayout layout)
{
    if (placed_ && layout == layout_)
        return;
    placed_ = true;
    layout_ = layout;
    for (QWidget* widget : {static_cast<QWidget*>(leftColumn_), static_cast<QWidget*>(divider_),
                            static_cast<QWidget*>(desktopScroll_), static_cast<QWidget*>(rail_)})
        main_->removeWidget(widget);
    const bool wide = layout == BillingHomeLayout::Wide;
    compactBoard_->setVisible(!wide);
    desktopScroll_->setVisible(wide);
    divider_->setVisible(wide);
    rail_->setVisible(layout == BillingHomeLayout::ReverseL);
    for (int c = 0; c < 3; ++c)
        main_->setColumnStretch(c, 0);
    main_->setHorizontalSpacing(wide ? 12 : 10);
    main_->setContentsMargins(0, wide || layout == BillingHomeLayout::ReverseL ? 0 : 10, 0, 10);
    main_->addWidget(leftColumn_, 0, 0);
    if (wide) {
        main_->addWidget(divider_, 0, 1);
        main_->addWidget(desktopScroll_, 0, 2);
        main_->setColumnStretch(2, 1);
        leftColumn_->setFixedWidth(int(billingHomeLeftColumnWidth(width() - 24)));
    } else {
        leftColumn_->setMinimumWidth(0);
        leftColumn_->setMaximumWidth(QWIDGETSIZE_MAX);
        main_->setColumnStretch(0, 1);
        if (layout == BillingHomeLayout::ReverseL)
            main_->addWidget(rail_, 0, 1);
    }
}

void BillingHomePage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const BillingHomeLayout layout = billingHomeLayoutFor(dashboard_.dashboardWidth(), inputs_.verticalSlots, inputs_.slotCount);
    if (layout != layout_ || bar_->currentLayout() != checkoutBarLayout(dashboard_.dashboardWidth(), inputs_.isGtcMode()))
        refresh();
    else
        bar_->setWindowWidth(dashboard_.dashboardWidth());
    if (layout_ == BillingHomeLayout::Wide)
        leftColumn_->setFixedWidth(int(billingHomeLeftColumnWidth(width() - 24)));
}

void BillingHomePage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    requestProductFocusSoon();
}

void BillingHomePage::applyColors()
{
    setDashboardStyleSheet(divider_, [](const DashboardColors& colors) {
        return QStringLiteral("background: %1;").arg(cssColor(colors.sectionBorder));
    });
    // The thin bars reach every scroll area on the page: the bill's list and
    // the suggestions as well as the page's own.
    for (QScrollArea* area : {desktopScroll_, mainScroll_}) {
        const QString scope = QStringLiteral("QScrollArea#%1").arg(area->objectName());
        setDashboardStyleSheet(area, [&scope](const DashboardColors& colors) {
            return QStringLiteral("%1, %1 > QWidget#qt_scrollarea_viewport > QWidget { background: transparent; }")
                       .arg(scope)
                + thinScrollBarRules(scope, colors.slotBorder);
        });
    }
}

// --- Slots -------------------------------------------------------------------------

void BillingHomePage::handleBillingSlotTap(int slot)
{
    if (guideTap(slotGuide(inputs_.businessPreset, slot)))
        return;
    if (slot == dashboard_.selectedSlot()) {
        focusProductField();
        return;
    }
    // The switch rebuilds the page, which starts the fresh entry and gives
    // the product field the keys at once (refresh): a focus asked for later
    // would take the keys back from wherever the next key sent them.
    dashboard_.selectSlot(slot);
}

void BillingHomePage::handleSlotLongPress(int slot)
{
    if (guideTap(slotGuide(inputs_.businessPreset, slot)))
        return;
    dashboard_.renameSlot(slot);
}

void BillingHomePage::scrollReverseLSlots(int step)
{
    if (state_.scrollReverseL(step, inputs_.maxReverseLStartIndex()))
        refresh();
}

void BillingHomePage::requestProductFocusSoon()
{
    QPointer<BillingHomePage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->isVisible())
            self->card_->productField()->setFocus(Qt::OtherFocusReason);
    });
}

void BillingHomePage::focusProductField()
{
    QLineEdit* field = card_->productField();
    field->setFocus(Qt::ShortcutFocusReason);
    field->selectAll();
}

// --- Discount ------------------------------------------------------------------------

void BillingHomePage::syncDiscountFromDraft(const billing_home::BillDraft& draft)
{
    const bool empty = draft.isEmpty();
    if (state_.discountSyncSlot == inputs_.selectedSlot && state_.discountSyncEmpty == empty)
        return;
    state_.discountSyncSlot = inputs_.selectedSlot;
    state_.discountSyncEmpty = empty;
    state_.discountType = billing_home::normalizeDiscountType(draft.discountType);
    discountText_ = draft.discountValue > 0 ? QString::fromStdString(billing_formatters::formatMoneyInput(draft.discountValue))
                                            : QString();
}

void BillingHomePage::commitDiscount()
{
    // A discount the bill did not take does not stay in the field: it shows
    // the bill's own again.
    if (dashboard_.refuseWhileStoreOpens()) {
        state_.discountSyncSlot.reset();
        refresh();
        return;
    }
    double value = billing_home::readEntryNumber(discountText_.trimmed().toStdString()).value_or(0);
    if (value < 0)
        value = 0;
    dashboard_.updateSelectedSlotDiscount(state_.discountType, value);
}

void BillingHomePage::changeDiscountType(const std::string& type)
{
    state_.discountType = type;
    refresh();
    commitDiscount();
}

// --- Corrections and the camera -------------------------------------------------------

void BillingHomePage::loadItemForCorrection(int index)
{
    if (guideTap(quantityGuide(true)))
        return;
    const billing_home::BillDraft draft = inputs_.selectedDraft();
    if (index < 0 || index >= int(draft.items.size()))
        return;
    const billing_home::BillItem& line = draft.items[std::size_t(index)];
    card_->productField()->setText(QString::fromStdString(line.productName()));
    card_->rateField()->setText(QString::fromStdString(billing_formatters::formatTwoDecimals(line.rate())));
    state_.entryQuantity = 1;
    state_.correction = billing_home::BillingHomeCorrection{index, inputs_.selectedSlot, line.productName(), line.rate()};
    ++state_.quantityFocusRequest;
    refresh();
}

void BillingHomePage::openCameraBarcodeScanner()
{
    if (guideTap(cameraScannerGuide()))
        return;
    showOverlayMessage(this, QStringLiteral("Camera barcode scanning is Android-only in this build. On PC, use a "
                                            "USB/Bluetooth HID barcode scanner or type the barcode."));
}
