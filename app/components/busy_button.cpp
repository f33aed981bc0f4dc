/*
 * Sets the label and icon aside while busy and puts them back on release. The ring is a child
 * placed by hand outside any layout, so setBusy and resizeEvent both centre it.
 */
#include "components/busy_button.h"

#include "components/progress_ring.h"

BusyButton::BusyButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent), ring_(new ProgressRing(this, 18)), text_(text)
{
    ring_->hide();
}

void BusyButton::setBusy(bool busy)
{
    // A repeated setBusy(true) would otherwise save the emptied text and icon over the real ones.
    if (busy == busy_)
        return;
    busy_ = busy;
    if (busy) {
        text_ = text();
        icon_ = icon();
        setText(QString());
        setIcon(QIcon());
    } else {
        setText(text_);
        setIcon(icon_);
    }
    setEnabled(!busy);
    ring_->setVisible(busy);
    ring_->move((width() - ring_->width()) / 2, (height() - ring_->height()) / 2);
}

void BusyButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    ring_->move((width() - ring_->width()) / 2, (height() - ring_->height()) / 2);
}

void setControlsEnabled(std::initializer_list<QWidget*> controls, bool enabled)
{
    for (QWidget* control : controls)
        if (control)
            control->setEnabled(enabled);
}
