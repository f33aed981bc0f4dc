#include "screens/billing_dashboard/home/billing_checkout_bar.h"

#include "components/literal_text.h"
#include "screens/billing_dashboard/core/dashboard_bottom_sheet.h"
#include "screens/billing_dashboard/core/dashboard_theme.h"
#include "screens/billing_dashboard/core/logic/business_presets.h"
#include "screens/billing_dashboard/core/logic/slot_operations_logic.h"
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

constexpr int kWideMinWidth = 1180;
constexpr int kWiderMinWidth = 1480;
const QColor kAmber(0xFF, 0xB3, 0x00);
const QColor kBlue(0x1E, 0x63, 0xD6);
const QColor kDarkGreen(0x1B, 0x7F, 0x3B);
const QColor kViolet(0x5E, 0x35, 0xB1);

GuideInfo tokenStepGuide()
{
    return {QStringLiteral("Token"), QStringLiteral("Prints token-enabled billing items without closing the active bill."),
            {QStringLiteral("Only token-enabled products are included."),
             QStringLiteral("Printed tokens are stored in token history."),
             QStringLiteral("The active bill stays open after token print.")}};
}

GuideInfo kotTokenGuide()
{
    return {QStringLiteral("KOT / Token"),
            QStringLiteral("Opens print options for preparation KOT or old token workflow."),
            {QStringLiteral("Token prints token-enabled products and saves token history."),
             QStringLiteral("KOT prints KOT-enabled products for kitchen/bar preparation."),
             QStringLiteral("Both actions keep the active bill open.")}};
}

GuideInfo collectGuide(bool withBullets)
{
    GuideInfo guide{QStringLiteral("Collect"), QStringLiteral("Records money collected from an existing borrower."), {}};
    if (withBullets)
        guide.bullets = {QStringLiteral("Use this when a credit customer pays some or all pending amount."),
                         QStringLiteral("Collection creates a collection bill and updates borrower ledger."),
                         QStringLiteral("The collection appears in reports and bills section.")};
    return guide;
}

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

// A label over a figure, as one rich-text cell.
QString metricCell(const QString& label, const QString& value, bool emphasised, const QColor& accent, const QColor& muted)
{
    const QColor plain = dashboardColors().text;
    return QStringLiteral("<td style='padding: 0 10px; text-align: right'><span style='color:%1; font-size:11px'>%2"
                          "</span><br><span style='font-size:%3px; font-weight:bold; color:%4'>%5</span></td>")
        .arg(cssColor(muted), label, emphasised ? QStringLiteral("20") : QStringLiteral("15"),
             cssColor(emphasised ? accent : plain), value);
}

} // namespace

CheckoutBarLayout checkoutBarLayout(int windowWidth, bool transferMode)
{
    if (transferMode)
        return CheckoutBarLayout::Transfer;
    return windowWidth >= kWideMinWidth ? CheckoutBarLayout::Wide : CheckoutBarLayout::Compact;
}

BillingCheckoutBar::BillingCheckoutBar(BillingCheckoutBarActions actions, QWidget* parent)
    : QFrame(parent), actions_(std::move(actions))
{
    setObjectName("billingCheckoutBar");
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    wide_ = buildWide();
    compact_ = buildCompact();
    transfer_ = buildTransfer();
    stack_->addWidget(wide_);
    stack_->addWidget(compact_);
    stack_->addWidget(transfer_);
    // The stack would hold the bar at least as tall as its tallest layout;
    // the bar's own size hints follow the layout shown instead.
    stack_->setSizeConstraint(QLayout::SetNoConstraint);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The home refreshes the bar's values, not its frame, when the
    // appearance changes.
    connect(&AppearanceService::instance(), &AppearanceService::changed, this, [this] { applyColors(); });
    applyColors();
}

QPushButton* BillingCheckoutBar::button(QWidget* parent, const char* name, const QString& label,
                                        const QString& shortcut, const QColor& fill, const QColor& foreground,
                                        bool outlined, int height)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setText(literalButtonText(shortcut.isEmpty() ? label : label + QStringLiteral("   ") + shortcut));
    b->setProperty("label", label);
    b->setFixedHeight(height);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::PointingHandCursor);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setMinimumWidth(40);
    const DashboardColors colors = dashboardColors();
    const QString style = outlined
        ? QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
                         " font-weight: bold; font-size: 13px; padding: 0 6px; }")
              .arg(cssColor(colors.surfaceAlt), cssColor(colors.text),
                   cssColor(fill.isValid() ? fill : colors.slotBorder))
        : QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px;"
                         " font-weight: bold; font-size: 13px; padding: 0 6px; }")
              .arg(cssColor(fill), cssColor(foreground));
    b->setStyleSheet(style);
    return b;
}

QWidget* BillingCheckoutBar::buildWide()
{
    auto* band = new QWidget(this);
    band->setFixedHeight(78);
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(10);
    wideSummary_ = new QWidget(band);
    auto* summaryRow = new QHBoxLayout(wideSummary_);
    summaryRow->setContentsMargins(0, 0, 0, 0);
    wideFigures_ = new QLabel(wideSummary_);
    wideFigures_->setObjectName("checkoutWideFigures");
    summaryRow->addWidget(wideFigures_);
    row->addWidget(wideSummary_);

    const DashboardColors colors = dashboardColors();
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(6);
    auto* first = new QHBoxLayout;
    auto* second = new QHBoxLayout;
    auto* paid = button(band, "checkoutPaidButton", QStringLiteral("Paid"), QStringLiteral("F9"), colors.accentStrong,
                        Qt::white, false, 36);
    auto* credit = button(band, "checkoutCreditButton", QStringLiteral("Credit"), QStringLiteral("F10"), kAmber,
                          Qt::black, false, 36);
    auto* collect = button(band, "checkoutCollectButton", QStringLiteral("Collect"), QStringLiteral("F11"),
                           colors.accent, colors.text, true, 36);
    widePrint_ = button(band, "checkoutPrintButton", QStringLiteral("Token"), QStringLiteral("F6"), kBlue, Qt::white,
                        false, 36);
    auto* estimate = button(band, "checkoutEstimateButton", QStringLiteral("Estimate"), QStringLiteral("F8"), QColor(),
                            colors.text, true, 26);
    auto* shift = button(band, "homeShiftButton", QStringLiteral("Shift"), QString(), QColor(), colors.text, true, 26);
    auto* merge = button(band, "homeMergeButton", QStringLiteral("Merge"), QString(), QColor(), colors.text, true, 26);
    for (QPushButton* b : {paid, credit, collect, widePrint_})
        first->addWidget(b);
    for (QPushButton* b : {estimate, shift, merge})
        second->addWidget(b);
    buttons->addLayout(first);
    buttons->addLayout(second);
    row->addLayout(buttons, 1);
    connect(paid, &QPushButton::clicked, this, [this] { actions_.paid(); });
    connect(credit, &QPushButton::clicked, this, [this] { actions_.credit(); });
    connect(collect, &QPushButton::clicked, this, [this] { runOrGuide(collectGuide(false), actions_.collect); });
    connect(widePrint_, &QPushButton::clicked, this, &BillingCheckoutBar::printButtonStep);
    connect(estimate, &QPushButton::clicked, this, [this] { actions_.estimate(); });
    connect(shift, &QPushButton::clicked, this, [this] { actions_.shift(); });
    connect(merge, &QPushButton::clicked, this, [this] { actions_.merge(); });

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
    return band;
}

QWidget* BillingCheckoutBar::buildCompact()
{
    auto* band = new QWidget(this);
    auto* column = new QVBoxLayout(band);
    column->setContentsMargins(10, 6, 10, 8);
    column->setSpacing(6);
    compactFigures_ = new QLabel(band);
    compactFigures_->setObjectName("checkoutCompactFigures");
    column->addWidget(compactFigures_);
    const DashboardColors colors = dashboardColors();
    auto* second = new QHBoxLayout;
    compactAmountChip_ = new QPushButton(QStringLiteral("Rs"), band);
    compactAmountChip_->setObjectName("compactAmountChip");
    compactPercentChip_ = new QPushButton(QStringLiteral("%"), band);
    compactPercentChip_->setObjectName("compactPercentChip");
    auto* discountColumn = new QVBoxLayout;
    discountColumn->setSpacing(0);
    compactDiscountLabel_ = new QLabel(band);
    compactDiscountLabel_->setObjectName("compactDiscountLabel");
    compactDiscount_ = new QLineEdit(band);
    compactDiscount_->setObjectName("compactDiscountField");
    compactDiscount_->setAlignment(Qt::AlignCenter);
    compactDiscount_->setMaximumWidth(110);
    discountColumn->addWidget(compactDiscountLabel_);
    discountColumn->addWidget(compactDiscount_);
    auto* estimate = button(band, "compactEstimateButton", QStringLiteral("Est"), QString(), QColor(), colors.text, true, 34);
    auto* paid = button(band, "compactPaidButton", QStringLiteral("Paid"), QString(), kDarkGreen, Qt::white, false, 34);
    auto* credit = button(band, "compactCreditButton", QStringLiteral("Credit"), QString(), kAmber, Qt::black, false, 34);
    auto* collect = button(band, "compactCollectButton", QStringLiteral("Collect"), QString(), QColor(), colors.text,
                           true, 34);
    second->addWidget(compactAmountChip_);
    second->addWidget(compactPercentChip_);
    second->addLayout(discountColumn);
    for (QPushButton* b : {estimate, paid, credit, collect})
        second->addWidget(b);
    column->addLayout(second);
    auto* third = new QHBoxLayout;
    compactPrint_ = button(band, "compactPrintButton", QStringLiteral("Token"), QString(), kBlue, Qt::white, false, 34);
    auto* shift = button(band, "compactShiftButton", QStringLiteral("Shift"), QString(), QColor(), colors.text, true, 34);
    auto* merge = button(band, "compactMergeButton", QStringLiteral("Merge"), QString(), QColor(), colors.text, true, 34);
    for (QPushButton* b : {compactPrint_, shift, merge})
        third->addWidget(b);
    column->addLayout(third);
    connect(estimate, &QPushButton::clicked, this, [this] { actions_.estimate(); });
    connect(paid, &QPushButton::clicked, this, [this] { actions_.paid(); });
    connect(credit, &QPushButton::clicked, this, [this] { actions_.credit(); });
    connect(collect, &QPushButton::clicked, this, [this] { runOrGuide(collectGuide(true), actions_.collect); });
    connect(compactPrint_, &QPushButton::clicked, this, &BillingCheckoutBar::printButtonStep);
    connect(shift, &QPushButton::clicked, this, [this] { actions_.shift(); });
    connect(merge, &QPushButton::clicked, this, [this] { actions_.merge(); });

    // The discount controls of both layouts.
    for (QPushButton* chip : {wideAmountChip_, compactAmountChip_, widePercentChip_, compactPercentChip_}) {
        chip->setFixedSize(34, 30);
        chip->setAutoDefault(false);
        chip->setFocusPolicy(Qt::NoFocus);
        const std::string type = chip == wideAmountChip_ || chip == compactAmountChip_ ? "amount" : "percent";
        connect(chip, &QPushButton::clicked, this,
                [this, type] { runOrGuide(discountGuide(), [this, type] { actions_.changeDiscountType(type); }); });
    }
    for (QLineEdit* field : {wideDiscount_, compactDiscount_}) {
        connect(field, &QLineEdit::textEdited, this, [this](const QString& text) { actions_.discountTextChanged(text); });
        field->installEventFilter(this);
        field->setProperty("discountField", true);
    }
    return band;
}

QWidget* BillingCheckoutBar::buildTransfer()
{
    auto* band = new QWidget(this);
    auto* column = new QVBoxLayout(band);
    column->setContentsMargins(10, 6, 10, 8);
    column->setSpacing(6);
    transferFigures_ = new QLabel(band);
    transferFigures_->setObjectName("checkoutTransferFigures");
    column->addWidget(transferFigures_);
    auto* row = new QHBoxLayout;
    const DashboardColors colors = dashboardColors();
    auto* printOnly = button(band, "transferPrintOnlyButton", QStringLiteral("Print Only"), QString(), QColor(),
                             colors.text, true, 36);
    auto* save = button(band, "transferSaveButton", QStringLiteral("Save"), QString(), kViolet, Qt::white, false, 36);
    auto* saveAndPrint = button(band, "transferSaveAndPrintButton", QStringLiteral("Save & Print"), QString(),
                                kDarkGreen, Qt::white, false, 36);
    for (QPushButton* b : {printOnly, save, saveAndPrint})
        row->addWidget(b);
    column->addLayout(row);
    connect(printOnly, &QPushButton::clicked, this, [this] { actions_.transferPrintOnly(); });
    connect(save, &QPushButton::clicked, this, [this] { actions_.transferSave(); });
    connect(saveAndPrint, &QPushButton::clicked, this, [this] { actions_.transferSaveAndPrint(); });
    return band;
}

void BillingCheckoutBar::setInputs(const BillingCheckoutBarInputs& inputs)
{
    inputs_ = inputs;
    layout_ = checkoutBarLayout(inputs.windowWidth, inputs.transferMode);
    QWidget* shown = layout_ == CheckoutBarLayout::Wide ? wide_
        : layout_ == CheckoutBarLayout::Compact         ? compact_
                                                        : transfer_;
    stack_->setCurrentWidget(shown);
    const bool wider = inputs.windowWidth >= kWiderMinWidth;
    wideSummary_->setFixedWidth(wider ? 470 : 390);
    wideDiscountBox_->setFixedWidth(wider ? 250 : 220);
    const bool kot = businessPresetUsesKot(inputs.businessPreset);
    widePrint_->setText(kot ? QStringLiteral("KOT   F7") : QStringLiteral("Token   F6"));
    widePrint_->setProperty("label", kot ? QStringLiteral("KOT") : QStringLiteral("Token"));
    compactPrint_->setText(kot ? QStringLiteral("KOT") : QStringLiteral("Token"));
    const bool percent = inputs.discountType == "percent";
    const QString fieldLabel = percent ? QStringLiteral("Disc %") : QStringLiteral("Disc Rs");
    for (QLineEdit* field : {wideDiscount_, compactDiscount_}) {
        if (field->text() != inputs.discountText)
            field->setText(inputs.discountText);
        field->setPlaceholderText(fieldLabel);
        field->setReadOnly(inputs.guideMode);
    }
    compactDiscountLabel_->setText(fieldLabel);
    const DashboardColors colors = dashboardColors();
    for (QPushButton* chip : {wideAmountChip_, compactAmountChip_, widePercentChip_, compactPercentChip_}) {
        const bool selected = (chip == widePercentChip_ || chip == compactPercentChip_) == percent;
        chip->setProperty("selected", selected);
        // No padding: the application's button padding alone is wider than
        // the chip and would leave its text no room at all.
        chip->setStyleSheet(selected ? QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                                      " border-radius: 6px; font-weight: bold; padding: 0px;"
                                                      " min-height: 0px; }")
                                           .arg(cssColor(colors.accentStrong))
                                     : QStringLiteral("QPushButton { background: transparent; color: %1;"
                                                      " border: 1px solid %2; border-radius: 6px; font-weight: bold;"
                                                      " padding: 0px; min-height: 0px; }")
                                           .arg(cssColor(colors.text), cssColor(colors.slotBorder)));
    }
    updateFigures();
    // The figures decide the compact rows' height.
    updateGeometry();
}

QSize BillingCheckoutBar::sizeHint() const
{
    const QWidget* shown = stack_->currentWidget();
    if (!shown)
        return QFrame::sizeHint();
    const int height =
        std::max({shown->sizeHint().height(), shown->minimumSizeHint().height(), shown->minimumHeight()});
    return {shown->sizeHint().width(), height + 2};
}

QSize BillingCheckoutBar::minimumSizeHint() const
{
    const QWidget* shown = stack_->currentWidget();
    if (!shown)
        return QFrame::minimumSizeHint();
    return {shown->minimumSizeHint().width(), sizeHint().height()};
}

void BillingCheckoutBar::updateFigures()
{
    const DashboardColors colors = dashboardColors();
    const bool tip = inputs_.waiterTip > 0;
    const double payable = inputs_.total + (tip ? inputs_.waiterTip : 0);
    const QString discount = (inputs_.discountAmount > 0 ? QStringLiteral("-") : QString()) + QStringLiteral("Rs ")
        + whole(inputs_.discountAmount);
    const QString badge = QStringLiteral("<td style='padding: 0 10px'><span style='background:%1; color:%2;"
                                         " font-weight:bold'>&nbsp;%3&nbsp;</span><br><span style='color:%4;"
                                         " font-size:11px'>%5 items</span></td>")
                              .arg(cssColor(colors.surfaceAlt), cssColor(colors.accentStrong),
                                   inputs_.slotLabel.toHtmlEscaped(), cssColor(colors.mutedText))
                              .arg(inputs_.itemCount);
    QString wide = QStringLiteral("<table><tr>") + badge
        + metricCell(QStringLiteral("Subtotal"), QStringLiteral("Rs ") + whole(inputs_.subtotal), false, colors.accent,
                 colors.mutedText)
        + metricCell(QStringLiteral("Discount"), discount, false, colors.accent, colors.mutedText);
    if (tip)
        wide += metricCell(QStringLiteral("Tip"), QStringLiteral("Rs ") + whole(inputs_.waiterTip), false, colors.accent,
                       colors.mutedText);
    wide += metricCell(tip ? QStringLiteral("Payable") : QStringLiteral("Total"), QStringLiteral("Rs ") + whole(payable),
                   true, colors.accent, colors.mutedText)
        + QStringLiteral("</tr></table>");
    wideFigures_->setText(wide);

    QString compact = QStringLiteral("<table width='100%'><tr>") + badge
        + metricCell(QStringLiteral("Sub"), QStringLiteral("Rs ") + whole(inputs_.subtotal), false, colors.accent,
                 colors.mutedText)
        + metricCell(QStringLiteral("Disc"), discount, false, colors.accent, colors.mutedText);
    if (tip)
        compact += metricCell(QStringLiteral("Tip"), QStringLiteral("Rs ") + whole(inputs_.waiterTip), false,
                          colors.accent, colors.mutedText);
    compact += metricCell(tip ? QStringLiteral("Pay") : QStringLiteral("Total"), QStringLiteral("Rs ") + whole(payable),
                      true, colors.accent, colors.mutedText)
        + QStringLiteral("</tr></table>");
    compactFigures_->setText(compact);

    const QString transferBadge =
        QStringLiteral("<td style='padding: 0 10px'><span style='background:%1; color:%2; font-weight:bold'>&nbsp;%3"
                       "&nbsp;</span><br><span style='color:%4; font-size:11px'>%5 items</span></td>")
            .arg(cssColor(colors.surfaceAlt), cssColor(colors.accentStrong),
                 QString::fromStdString(businessPresetTransferLabel(inputs_.businessPreset, true)),
                 cssColor(colors.mutedText))
            .arg(inputs_.itemCount);
    transferFigures_->setText(QStringLiteral("<table><tr>") + transferBadge
                              + metricCell(QStringLiteral("Products"), QString::number(inputs_.lineCount), false,
                                       colors.accent, colors.mutedText)
                              + metricCell(QStringLiteral("Qty"), QString::number(inputs_.itemCount), true, colors.accent,
                                       colors.mutedText)
                              + QStringLiteral("</tr></table>"));
}

QString BillingCheckoutBar::figure(const QString& label) const
{
    const QLabel* shown = layout_ == CheckoutBarLayout::Wide      ? wideFigures_
        : layout_ == CheckoutBarLayout::Compact                    ? compactFigures_
                                                                   : transferFigures_;
    // The cells read "<label></span><br><span ...>value</span>".
    const QString html = shown->text();
    const QString marker = QStringLiteral(">") + label + QStringLiteral("</span><br>");
    const int at = html.indexOf(marker);
    if (at < 0)
        return {};
    const int open = html.indexOf(QLatin1Char('>'), at + marker.size());
    const int close = html.indexOf(QStringLiteral("</span>"), open);
    return html.mid(open + 1, close - open - 1);
}

bool BillingCheckoutBar::showGuide(const GuideInfo& guide)
{
    if (!inputs_.guideMode)
        return false;
    actions_.showGuide(guide);
    return true;
}

void BillingCheckoutBar::runOrGuide(const GuideInfo& guide, const std::function<void()>& action)
{
    if (!showGuide(guide))
        action();
}

void BillingCheckoutBar::printButtonStep()
{
    if (businessPresetUsesKot(inputs_.businessPreset))
        showKotTokenMenu();
    else
        runOrGuide(tokenStepGuide(), actions_.token);
}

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
    auto answer = std::make_shared<QString>();
    QPointer<DashboardBottomSheet> guard(sheet);
    const auto entry = [&](const char* name, const QString& label, const QString& subtitle, const QString& value) {
        auto* b = new QPushButton(label + QStringLiteral("\n") + subtitle, body);
        b->setObjectName(QString::fromUtf8(name));
        b->setMinimumHeight(54);
        b->setAutoDefault(false);
        b->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 6px 12px; }"));
        connect(b, &QPushButton::clicked, sheet, [guard, answer, value] {
            *answer = value;
            if (guard)
                guard->accept();
        });
        column->addWidget(b);
    };
    entry("printActionToken", QStringLiteral("\U0001F39F  Token"), QStringLiteral("Print old token for token-enabled items"),
          QStringLiteral("token"));
    entry("printActionKot", QStringLiteral("\U0001F37D  KOT"), QStringLiteral("Print KOT for KOT-enabled items"),
          QStringLiteral("kot"));
    sheet->setBody(body);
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

void BillingCheckoutBar::applyColors()
{
    const DashboardColors colors = dashboardColors();
    setStyleSheet(QStringLiteral("QFrame#billingCheckoutBar { background: %1; border: 1px solid %2; border-radius: 12px; }"
                                 "QLabel { color: %3; background: transparent; }"
                                 // The discount fields share the band's fixed height with the
                                 // type chips above them, so they carry no extra padding.
                                 "QLineEdit { background: %4; color: %3; border: 1px solid %5; border-radius: 8px;"
                                 " padding: 0px 6px; min-height: 28px; }")
                      .arg(cssColor(colors.surface), cssColor(colors.sectionBorder), cssColor(colors.text),
                           cssColor(colors.surfaceAlt), cssColor(colors.slotBorder)));
}

} // namespace billing_dashboard_screen
