/*
 * Builds the widgets of a settings screen: a titled card, a labelled slider row and a checkable
 * chip, with colours read from dashboardColors() when a style is built. The card sets up its frame
 * and header, and callers add rows to the layout that body() returns. The slider row maps a real
 * range onto whole slider steps: setValue goes from value to step without emitting, while a user's
 * move goes from step to value and out through valueChanged. The chip redraws itself from its
 * checked state whenever that state is set or toggled.
 */
#include "screens/billing_dashboard/settings/printer_settings_widgets.h"

#include "components/line_icons.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace billing_dashboard_screen {

PrinterSettingsCard::PrinterSettingsCard(DashboardIcon icon, const QString& title, QWidget* parent) : QFrame(parent)
{
    setObjectName("printerSettingsCard");
    setAttribute(Qt::WA_StyledBackground);
    const DashboardColors c = dashboardColors();
    setStyleSheet(QStringLiteral("#printerSettingsCard { background-color: %1; border: 1px solid %2;"
                                 " border-radius: 16px; }")
                      .arg(cssColor(c.surface), cssColor(c.sectionBorder)));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(14);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* iconBox = new QLabel(this);
    QColor tint = c.accent;
    // At 0.16 the tint stays mostly see-through; the style sheet below takes it as separate rgba
    // parts.
    tint.setAlphaF(0.16);
    iconBox->setFixedSize(38, 38);
    iconBox->setAlignment(Qt::AlignCenter);
    iconBox->setPixmap(dashboardIconPixmap(icon, c.accent, 22));
    iconBox->setStyleSheet(QStringLiteral("background-color: rgba(%1, %2, %3, %4); border-radius: 10px;")
                               .arg(tint.red())
                               .arg(tint.green())
                               .arg(tint.blue())
                               .arg(tint.alphaF()));
    title_ = new QLabel(title, this);
    title_->setObjectName("printerSettingsCardTitle");
    QFont bold = title_->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.25);
    title_->setFont(bold);
    title_->setWordWrap(true);
    header->addWidget(iconBox);
    header->addWidget(title_, 1);
    layout->addLayout(header);
    body_ = new QVBoxLayout;
    body_->setSpacing(10);
    layout->addLayout(body_);
}

QString PrinterSettingsCard::title() const
{
    return title_->text();
}

// Divisions below 1 become 1, so valueAt never divides by zero. The slider itself counts whole
// steps from 0 to divisions_.
PrintSliderRow::PrintSliderRow(const QString& label, double min, double max, int divisions, QWidget* parent)
    : QWidget(parent), min_(min), max_(max), divisions_(std::max(divisions, 1))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* name = new QLabel(label, this);
    name->setFixedWidth(150);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName("printSlider");
    slider_->setRange(0, divisions_);
    slider_->setPageStep(1);
    value_ = new QLabel(this);
    value_->setObjectName("printSliderValue");
    value_->setFixedWidth(96);
    value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(name);
    row->addWidget(slider_, 1);
    row->addWidget(value_);
    connect(slider_, &QSlider::valueChanged, this, [this](int step) { emit valueChanged(valueAt(step)); });
}

double PrintSliderRow::valueAt(int step) const
{
    return min_ + (max_ - min_) * step / divisions_;
}

void PrintSliderRow::setValue(double value, const QString& valueText)
{
    const double shown = std::clamp(value, min_, max_);
    const int step = int(std::lround((shown - min_) / (max_ - min_) * divisions_));
    // Without the blocker, setting a value from code would emit valueChanged with the rounded
    // value, as if the user had moved the slider.
    const QSignalBlocker blocker(slider_);
    slider_->setValue(step);
    slider_->setToolTip(valueText);
    value_->setText(valueText);
}

QString PrintSliderRow::valueText() const
{
    return value_->text();
}

TemplateOptionChip::TemplateOptionChip(const QString& label, QWidget* parent) : QPushButton(label, parent), label_(label)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    restyle();
}

void TemplateOptionChip::checkStateSet()
{
    QPushButton::checkStateSet();
    restyle();
}

// A click arrives here: QAbstractButton holds back checkStateSet while it handles one, so both
// overrides are needed to keep the look in step.
void TemplateOptionChip::nextCheckState()
{
    QPushButton::nextCheckState();
    restyle();
}

void TemplateOptionChip::restyle()
{
    const DashboardColors c = dashboardColors();
    setText(label_);
    setIcon(isChecked() ? lineIconSet(LineIcon::Check, c.accent, 14) : QIcon());
    setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 14px; padding: 5px 12px;"
                                 " color: %2; background-color: %3; }")
                      .arg(cssColor(isChecked() ? c.accent : c.slotBorder), cssColor(c.text),
                           cssColor(isChecked() ? c.surfaceAlt : c.surface)));
}

} // namespace billing_dashboard_screen
