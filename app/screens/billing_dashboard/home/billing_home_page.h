#pragma once

#include "screens/billing_dashboard/shared/guide_sheet.h"
#include "screens/billing_dashboard/home/billing_home_controller.h"
#include "screens/billing_dashboard/home/billing_home_print_actions.h"
#include "screens/billing_dashboard/shared/logic/billing_home_state.h"
#include "screens/billing_dashboard/shared/logic/item_entry.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QBoxLayout;
class QFrame;
class QGridLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QScrollArea;

namespace billing_dashboard_screen {
class BillEntryCard;
class BillingCheckoutBar;
class CurrentBillPanel;
class SlotBoard;
class SlotSideRail;
} // namespace billing_dashboard_screen

// The keys of the billing home, each with exactly its modifiers.
enum class BillingHomeIntent
{
    FocusProduct,
    AddItem,
    SavePaid,
    SaveCredit,
    PrintEstimate,
    PrintKot,
    PrintToken,
    Collect,
    IncreaseQty,
    DecreaseQty,
    ToggleScanMode,
};

struct BillingHomeShortcut
{
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    BillingHomeIntent intent;
};

// The fourteen entries, in table order.
const std::vector<BillingHomeShortcut>& billingHomeShortcutTable();
// The intent of a key press, if any: Return and keypad Enter are one key, and
// the keypad flag (Num Lock) does not count.
std::optional<BillingHomeIntent> billingHomeIntentFor(int key, Qt::KeyboardModifiers modifiers);

enum class BillingHomeLayout
{
    Wide,
    ReverseL,
    Narrow,
};

BillingHomeLayout billingHomeLayoutFor(int windowWidth, bool verticalSlots, int slotCount);
// The wide layout's left column for the width available to the page.
double billingHomeLeftColumnWidth(double availableWidth);

// Page 0 of the billing dashboard: the slots, the entry card, the bill of the
// selected slot and the checkout bar, in the wide, reverse-L or narrow
// layout. It owns only the entry in progress; every change to a bill goes
// through the dashboard's operations.
//
// Object names: dashboardPage0, homeMainScroll, homeCompactSlotBoard,
// homeDesktopSlotBoard, homeDesktopSlotScroll, homeLeftColumn, homeDivider.
class BillingHomePage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWideMinWidth = 1180;
    static constexpr int kRailMinimumSlotCount = 5;

    BillingHomePage(billing_home::BillingHomeController& dashboard, billing_home::BillingHomePrintActions print,
                    QWidget* parent = nullptr);
    ~BillingHomePage() override;

    // Follows the dashboard's state.
    void refresh();

    BillingHomeLayout currentLayout() const { return layout_; }
    billing_dashboard_screen::SlotBoard* slotBoard() const;
    billing_dashboard_screen::SlotSideRail* sideRail() const { return rail_; }
    billing_dashboard_screen::BillEntryCard* entryCard() const { return card_; }
    billing_dashboard_screen::CurrentBillPanel* billPanel() const { return panel_; }
    billing_dashboard_screen::BillingCheckoutBar* checkoutBar() const { return bar_; }
    QWidget* leftColumn() const { return leftColumn_; }
    const billing_home::BillingHomeState& state() const { return state_; }
    const billing_home::BillingHomeInputs& inputs() const { return inputs_; }
    QString discountText() const { return discountText_; }

    // The operations the views and keys run.
    void handleBillingSlotTap(int slot);
    void handleSlotLongPress(int slot);
    void scrollReverseLSlots(int step);
    void loadItemForCorrection(int index);
    void addItem();
    void quickAddProduct(const BillingRecordPtr<BillingProduct>& product);
    void changeQuantity(int delta);
    void setScanMode(bool on);
    void setEntryQuantity(int quantity);
    void focusProductField();
    void openCameraBarcodeScanner();
    void runIntent(BillingHomeIntent intent);
    void changeDiscountType(const std::string& type);
    void commitDiscount();

    // Replaces the print seam (tests, the print service).
    void setPrintActions(billing_home::BillingHomePrintActions actions) { print_ = std::move(actions); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildInputs();
    void placeAreas(BillingHomeLayout layout);
    void applyColors();
    void syncDiscountFromDraft(const billing_home::BillDraft& draft);
    void requestProductFocusSoon();
    bool guideTap(const billing_dashboard_screen::GuideInfo& guide);
    void runCheckoutAction(const billing_dashboard_screen::GuideInfo& guide, const std::function<void()>& action);
    void guardedBillAction(const std::function<void()>& action);
    bool addItemNow();
    void finishEntry();
    // Brings into sight the line of the selected bill that an added `line`
    // made or joined.
    void followLineLike(const billing_home::BillItem& line);
    bool keyBelongsHere(QObject* watched) const;
    // Orders the page's Tab road; run again whenever tiles are built anew.
    void placeTabRoad();
    billing_dashboard_screen::GuideInfo checkoutGuideFor(int which, bool longForm) const;

    billing_home::BillingHomeController& dashboard_;
    billing_home::BillingHomePrintActions print_;
    billing_home::BillingHomeInputs inputs_;
    billing_home::BillingHomeState state_;
    QString discountText_;
    BillingHomeLayout layout_ = BillingHomeLayout::Wide;
    bool placed_ = false;
    std::optional<int> lastSelectedSlot_;
    // The store's product list the inputs' catalogue was read from.
    BillingRecordList<BillingProduct> productsSource_;
    bool productsRead_ = false;
    // The Tab road last laid.
    QList<QPointer<QWidget>> tabRoad_;

    QScrollArea* mainScroll_;
    QBoxLayout* column_;
    QGridLayout* main_;
    billing_dashboard_screen::SlotBoard* compactBoard_;
    billing_dashboard_screen::SlotBoard* desktopBoard_;
    QScrollArea* desktopScroll_;
    billing_dashboard_screen::SlotSideRail* rail_;
    QWidget* leftColumn_;
    QFrame* divider_;
    billing_dashboard_screen::BillEntryCard* card_;
    billing_dashboard_screen::CurrentBillPanel* panel_;
    billing_dashboard_screen::BillingCheckoutBar* bar_;
};
