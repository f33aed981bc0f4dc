#pragma once

#include "screens/billing_dashboard/shared/dashboard_icons.h"

#include <QFrame>
#include <QPushButton>
#include <QString>

class QLabel;
class QSlider;
class QVBoxLayout;

// The building blocks of the printer settings sheet.
namespace billing_dashboard_screen {

// A rounded card on the surface colour: the icon in a tinted square and the
// title in large bold type, then the card's rows one under another.
class PrinterSettingsCard : public QFrame
{
    Q_OBJECT
public:
    PrinterSettingsCard(DashboardIcon icon, const QString& title, QWidget* parent = nullptr);

    QVBoxLayout* body() const { return body_; }
    QString title() const;

private:
    QLabel* title_;
    QVBoxLayout* body_;
};

// A label (150 wide), a slider with a fixed number of steps and the value
// text (96 wide, right-aligned). A value outside the slider's range shows the
// slider at its end while the text keeps the value itself.
class PrintSliderRow : public QWidget
{
    Q_OBJECT
public:
    PrintSliderRow(const QString& label, double min, double max, int divisions, QWidget* parent = nullptr);

    void setValue(double value, const QString& valueText);
    QSlider* slider() const { return slider_; }
    QString valueText() const;
    // The value of a slider step.
    double valueAt(int step) const;

signals:
    void valueChanged(double value);

private:
    double min_;
    double max_;
    int divisions_;
    QSlider* slider_;
    QLabel* value_;
};

// A filter chip: a checkable pill that shows a tick and the accent border
// while selected.
class TemplateOptionChip : public QPushButton
{
    Q_OBJECT
public:
    explicit TemplateOptionChip(const QString& label, QWidget* parent = nullptr);

protected:
    // The sheet sets its chips with signals blocked, so the look follows
    // the state here rather than through `toggled`.
    void checkStateSet() override;
    void nextCheckState() override;

private:
    void restyle();
    QString label_;
};

} // namespace billing_dashboard_screen
