#pragma once

#include "components/tap_target.h"

#include <QFrame>

#include <functional>

namespace billing_parties {

// A card or row whose whole surface runs one action: a left click on it, or
// Enter or Space once Tab (or the arrows of its list) reached it.
class TappableFrame : public QFrame
{
public:
    explicit TappableFrame(std::function<void()> onTap, QWidget* parent = nullptr) : QFrame(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_StyledBackground);
        TapTarget::attach(this, std::move(onTap));
    }
};

} // namespace billing_parties
