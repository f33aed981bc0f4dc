#pragma once

#include <QAbstractButton>

namespace billing_dashboard_screen {

// An on/off switch: a rounded track with a round knob, in the dashboard's
// accent colour while on. It is a checkable button, so clicks, the space bar
// and toggled() work as for a check box. Colours are read at each paint, so it
// follows the appearance without a rebuild.
class ToggleSwitch : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};

} // namespace billing_dashboard_screen
