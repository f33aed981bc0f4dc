/*
 * Shows how much of the stock has a barcode, as a line of text, a progress bar and two count
 * pills, with buttons to filter for missing ones and to assign them. setState takes the figures
 * and stores the two counts as "value" properties on the pills; applyColors then builds the pill
 * text and the style sheets from them. A change of appearance can therefore redraw the card
 * through applyColors alone, without the coverage being passed in again. User clicks leave the
 * card as signals, and the owner answers with a new setState.
 */
#include "screens/billing_dashboard/catalogue/barcode_coverage_card.h"

#include "screens/billing_dashboard/shared/catalogue_icons.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "services/shell/appearance_service.h"

#include <QBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace billing_dashboard_screen {

namespace {

const QColor kGreen(0x2E, 0x7D, 0x32);
const QColor kRed(0xD8, 0x45, 0x2F);

// A faint tint of the given colour at 14 percent opacity: kGreen gives rgba(46, 125, 50, 0.14).
QString pillStyle(const QColor& color)
{
    return QStringLiteral("QLabel { background-color: rgba(%1, %2, %3, 0.14); border-radius: 10px;"
                          " padding: 4px 10px; }")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue());
}

// The label is escaped because the result is rich text. It goes in with the last, two-argument
// arg(), which replaces both markers in one pass, so a percent sign in the label is not taken for
// a marker.
QString pillText(const QString& label, int value, const QColor& color, const QColor& muted)
{
    return QStringLiteral("<span style='color:%1; font-weight:bold;'>%2</span>&nbsp;&nbsp;"
                          "<span style='color:%3;'>%4</span>")
        .arg(cssColor(color))
        .arg(value)
        .arg(cssColor(muted), label.toHtmlEscaped());
}

} // namespace

BarcodeCoverageCard::BarcodeCoverageCard(QWidget* parent) : QFrame(parent)
{
    setObjectName("barcodeCoverageCard");
    setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);

    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    auto* icon = new QLabel(this);
    icon->setObjectName("barcodeCoverageIcon");
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(QStringLiteral("Stock barcode status"), this);
    title->setObjectName("barcodeCoverageTitle");
    line_ = new QLabel(this);
    line_->setObjectName("barcodeCoverageLine");
    texts->addWidget(title);
    texts->addWidget(line_);
    // Made in the order they are drawn, which is the order Tab takes them.
    missing_ = new QPushButton(QStringLiteral("Missing"), this);
    missing_->setObjectName("missingBarcodeChip");
    missing_->setCheckable(true);
    assign_ = new QPushButton(QStringLiteral("Assign"), this);
    assign_->setObjectName("assignBarcodesButton");
    for (QPushButton* button : {missing_, assign_}) {
        button->setCursor(Qt::PointingHandCursor);
        // Inside a dialog, push buttons are auto-default, and Enter could then press one of these
        // unasked.
        button->setAutoDefault(false);
        button->setMinimumHeight(34);
    }
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    top->addWidget(missing_);
    top->addWidget(assign_);
    column->addLayout(top);

    progress_ = new QProgressBar(this);
    progress_->setObjectName("barcodeCoverageProgress");
    // Steps of a tenth of a percent, since the bar takes whole numbers only.
    progress_->setRange(0, 1000);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(8);
    column->addWidget(progress_);

    auto* pills = new QHBoxLayout;
    pills->setSpacing(8);
    withPill_ = new QLabel(this);
    withPill_->setObjectName("withBarcodePill");
    missingPill_ = new QLabel(this);
    missingPill_->setObjectName("missingBarcodePill");
    pills->addWidget(withPill_);
    pills->addWidget(missingPill_);
    pills->addStretch(1);
    column->addLayout(pills);

    connect(assign_, &QPushButton::clicked, this, &BarcodeCoverageCard::assignRequested);
    // Uses clicked and not toggled: setState calls setChecked, which emits toggled, and would
    // otherwise report its own change back to the owner as a user action.
    connect(missing_, &QPushButton::clicked, this, [this](bool on) { emit missingOnlyToggled(on); });
    connect(&AppearanceService::instance(), &AppearanceService::changed, this, &BarcodeCoverageCard::applyColors);
    // Has to come last, because it writes to the widgets made above; it also applies the first
    // colours.
    setState({}, false);
}

void BarcodeCoverageCard::setState(const BarcodeCoverage& coverage, bool missingOnly)
{
    line_->setText(QString::fromStdString(coverage.line()));
    assign_->setEnabled(coverage.missing() > 0);
    missing_->setChecked(missingOnly);
    // With nothing missing the filter cannot be switched on, but one that is already on stays
    // enabled so the user can switch it off.
    missing_->setEnabled(coverage.missing() > 0 || missingOnly);
    // The conversion cuts off, so 0.5 gives 500 and 0.9996 gives 999: the bar does not look full
    // before it is.
    progress_->setValue(int(coverage.fraction() * 1000));
    // Both properties must be set before applyColors, which reads them to write the pill texts.
    withPill_->setProperty("value", coverage.with);
    missingPill_->setProperty("value", coverage.missing());
    applyColors();
}

QString BarcodeCoverageCard::line() const
{
    return line_->text();
}

void BarcodeCoverageCard::applyColors()
{
    const DashboardColors c = dashboardColors();
    // The icon is looked up by object name and used without a null test, so the name must match
    // the one set in the constructor. The pixel ratio keeps the pixmap sharp on scaled screens.
    findChild<QLabel*>("barcodeCoverageIcon")
        ->setPixmap(catalogueIconPixmap(CatalogueIcon::Barcode, c.accentStrong, 28, devicePixelRatioF()));
    withPill_->setText(pillText(QStringLiteral("With barcode"), withPill_->property("value").toInt(), kGreen,
                                c.mutedText));
    missingPill_->setText(pillText(QStringLiteral("Missing barcode"), missingPill_->property("value").toInt(), kRed,
                                   c.mutedText));
    withPill_->setStyleSheet(pillStyle(kGreen));
    missingPill_->setStyleSheet(pillStyle(kRed));
    // All seven colours go in with one arg() call and several markers are used repeatedly, %6
    // being the accent for a checked button and for an enabled Assign. The Assign rule names the
    // object, which makes it win over the general button rule.
    setStyleSheet(
        QStringLiteral("#barcodeCoverageCard { background-color: %1; border: 1px solid %2; border-radius: 12px; }"
                       "#barcodeCoverageTitle { color: %3; font-weight: bold; font-size: 15px; background: transparent; }"
                       "#barcodeCoverageLine { color: %4; background: transparent; }"
                       "QPushButton { background-color: %5; color: %3; border: 1px solid %2; border-radius: 10px;"
                       " padding: 4px 14px; font-weight: bold; }"
                       "QPushButton:disabled { color: %4; }"
                       "QPushButton:checked { background-color: %6; color: white; border-color: %6; }"
                       "QPushButton#assignBarcodesButton:enabled { background-color: %6; color: white;"
                       " border-color: %6; }"
                       "QProgressBar { background-color: %5; border: none; border-radius: 4px; }"
                       "QProgressBar::chunk { background-color: %7; border-radius: 4px; }")
            .arg(cssColor(c.surface), cssColor(c.sectionBorder), cssColor(c.text), cssColor(c.mutedText),
                 cssColor(c.surfaceAlt), cssColor(c.accentStrong), cssColor(kGreen)));
}

} // namespace billing_dashboard_screen
