#pragma once

#include <QFrame>
#include <QMouseEvent>

#include <functional>

namespace billing_parties {

// A card or row whose whole surface runs one action on a left click.
class TappableFrame : public QFrame
{
public:
    explicit TappableFrame(std::function<void()> onTap, QWidget* parent = nullptr)
        : QFrame(parent), onTap_(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_StyledBackground);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QFrame::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && onTap_)
            onTap_();
    }

private:
    std::function<void()> onTap_;
};

} // namespace billing_parties
