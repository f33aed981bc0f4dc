#pragma once

#include "screens/billing_dashboard/shared/dashboard_icons.h"
#include "screens/billing_dashboard/shared/guide_sheet.h"

#include <QColor>
#include <QFrame>

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;

namespace billing_dashboard_screen {

class CheckoutButton;
class CheckoutFigures;

struct BillingCheckoutBarInputs
{
    QString slotLabel;
    int lineCount = 0;
    int itemCount = 0;
    double subtotal = 0;
    double discountAmount = 0;
    double total = 0;
    double waiterTip = 0;
    QString discountText;
    std::string discountType = "amount";
    bool transferMode = false;
    std::string businessPreset = "general";
    bool guideMode = false;
    // The window's logical width, which picks the layout.
    int windowWidth = 1366;

    bool operator==(const BillingCheckoutBarInputs&) const = default;
};

struct BillingCheckoutBarActions
{
    std::function<void(const std::string&)> changeDiscountType;
    // The new discount text; the home stores it and commits the discount.
    std::function<void(const QString&)> discountTextChanged;
    std::function<void()> estimate, token, kot;
    std::function<void()> transferPrintOnly, transferSave, transferSaveAndPrint;
    std::function<void()> shift, merge, paid, credit, collect;
    std::function<void(const GuideInfo&)> showGuide;
    // Hands the keys to the product field. The bar calls it before whatever
    // a button opens, so that closes back into the field, where the scanner
    // types, however the button was pressed and the dialog closed.
    std::function<void()> returnKeys;
};

enum class CheckoutBarLayout
{
    Transfer,
    Wide,
    Compact,
};

CheckoutBarLayout checkoutBarLayout(int windowWidth, bool transferMode);

// The band at the bottom of the billing home: the bill's figures, the
// discount controls and the buttons that finish or print it; in the transfer
// slot the transfer counts and buttons. It keeps no state: every control
// runs an action of the home.
//
// Object names (wide / compact / transfer): checkoutPaidButton,
// checkoutCreditButton, checkoutCollectButton, checkoutPrintButton,
// checkoutEstimateButton, homeShiftButton, homeMergeButton, discountField,
// discountAmountChip, discountPercentChip;
// compactPaidButton, compactCreditButton, compactCollectButton,
// compactPrintButton, compactEstimateButton, compactShiftButton,
// compactMergeButton, compactDiscountField, compactAmountChip,
// compactPercentChip; transferPrintOnlyButton, transferSaveButton,
// transferSaveAndPrintButton. Figures: checkoutWideFigures,
// checkoutCompactFigures, checkoutTransferFigures, each with
// checkoutFigure_<label> (see CheckoutFigures). The buttons are
// CheckoutButtons; only the wide layout's carry icons and key caps.
class BillingCheckoutBar : public QFrame
{
    Q_OBJECT
public:
    explicit BillingCheckoutBar(BillingCheckoutBarActions actions, QWidget* parent = nullptr);

    void setInputs(const BillingCheckoutBarInputs& inputs);
    // A new window width with the same figures: the layout and the room of
    // the figures follow it.
    void setWindowWidth(int windowWidth);
    CheckoutBarLayout currentLayout() const { return layout_; }
    // The figure shown under a label in the layout now shown ("Subtotal",
    // "Total", "Pay", "Qty", ...); empty when that label is not shown.
    QString figure(const QString& label) const;
    // The controls Tab visits, in order: the discount field, its type chips,
    // then the buttons as they read, of each layout in turn (Tab passes over
    // the layouts not shown).
    const std::vector<QWidget*>& tabStops() const { return tabStops_; }

    // As tall as the layout shown, not the tallest of the three.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildWide();
    QWidget* buildCompact();
    QWidget* buildTransfer();
    // How a button is drawn; its colours are looked up again whenever the
    // appearance changes.
    struct ButtonLook
    {
        enum Kind
        {
            // Filled in the strong accent, white text.
            AccentFilled,
            // Filled in `color`, text in `foreground`.
            Filled,
            // The alternate surface, theme text, a border in the slot border
            // or the accent colour.
            Outlined,
            AccentOutlined,
        };
        Kind kind = Outlined;
        QColor color;
        QColor foreground;

        static ButtonLook accentFilled() { return {AccentFilled, {}, {}}; }
        static ButtonLook filled(const QColor& color, const QColor& foreground) { return {Filled, color, foreground}; }
        static ButtonLook outlined() { return {Outlined, {}, {}}; }
        static ButtonLook accentOutlined() { return {AccentOutlined, {}, {}}; }
    };

    // A button of the wide layout, with its icon and key cap (none when
    // empty), in the larger type of the first row or the smaller of the
    // second.
    CheckoutButton* wideButton(QWidget* parent, const char* name, const QString& label, const QString& shortcut,
                               DashboardIcon icon, ButtonLook look, bool firstRow);
    // A button of the compact or transfer layout: its label alone.
    CheckoutButton* button(QWidget* parent, const char* name, const QString& label, ButtonLook look, int height);
    void weighWideButtons();
    static void styleButton(CheckoutButton* button, const ButtonLook& look);
    void styleChips();
    bool showGuide(const GuideInfo& guide);
    void returnKeys();
    // A button's action, with the keys handed to the product field first.
    void opened(const std::function<void()>& action);
    void runOrGuide(const GuideInfo& guide, const std::function<void()>& action);
    void printButtonStep();
    void showKotTokenMenu();
    void placeLayout();
    void updateFigures();
    void applyColors();

    BillingCheckoutBarActions actions_;
    BillingCheckoutBarInputs inputs_;
    bool hasInputs_ = false;
    CheckoutBarLayout layout_ = CheckoutBarLayout::Wide;
    QStackedLayout* stack_;
    QWidget* wide_;
    QWidget* compact_;
    QWidget* transfer_;
    QWidget* wideDiscountBox_;
    std::array<QHBoxLayout*, 2> wideRows_{};
    CheckoutFigures* wideFigures_;
    CheckoutFigures* compactFigures_;
    CheckoutFigures* transferFigures_;
    CheckoutButton* widePrint_;
    CheckoutButton* compactPrint_;
    QLineEdit* wideDiscount_;
    QLineEdit* compactDiscount_;
    QPushButton* wideAmountChip_;
    QPushButton* widePercentChip_;
    QPushButton* compactAmountChip_;
    QPushButton* compactPercentChip_;
    QLabel* compactDiscountLabel_;
    std::vector<std::pair<CheckoutButton*, ButtonLook>> looks_;
    std::vector<QWidget*> tabStops_;
};

} // namespace billing_dashboard_screen
