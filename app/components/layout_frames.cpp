/*
 * Centres a single widget in a column of limited width, and provides an icon button that is
 * enabled only while it has something to call. One private layout does the arithmetic for both
 * frames: the page frame installs it on itself, the scroll frame on a content widget inside its
 * scroll area. Sizes reported to Qt and the rectangle finally given to the child come from the
 * same helpers, so the two must change together.
 */
#include "components/layout_frames.h"

#include <QLayout>
#include <QWidgetItem>

#include <algorithm>
#include <memory>

namespace {

// Lays one widget out in a column no wider than a maximum at the top centre.
// As a page, the margin lies inside the column and the widget fills the
// height. As the content of a scroll area, the margin lies around the column,
// the widget keeps its natural height and, when centring, sits in the middle
// of the height it is given.
class ColumnLayout : public QLayout
{
public:
    enum class Mode { Page, Scroll };

    ColumnLayout(QWidget* host, QWidget* child, int maxWidth, const QMargins& margin, Mode mode, bool centre)
        : QLayout(host), item_(std::make_unique<QWidgetItem>(child)), maxWidth_(std::max(0, maxWidth)),
          margin_(margin), mode_(mode), centre_(centre)
    {
        // The margin is worked out here from margin_, so the layout's own margins stay at zero.
        setContentsMargins(0, 0, 0, 0);
        // Makes the child a child widget of the host; the QWidgetItem only points to it and never
        // deletes it.
        addChildWidget(child);
    }

    void addItem(QLayoutItem*) override { Q_ASSERT_X(false, "ColumnLayout", "holds exactly one widget"); }
    int count() const override { return item_ ? 1 : 0; }
    QLayoutItem* itemAt(int index) const override { return index == 0 ? item_.get() : nullptr; }
    // Gives up ownership to the caller, as QLayout expects. Qt also calls this when the child
    // leaves its host, so item_ can be null later and the other methods check for it.
    QLayoutItem* takeAt(int index) override { return index == 0 ? item_.release() : nullptr; }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal | Qt::Vertical; }

    QSize sizeHint() const override { return outer(item_ ? item_->sizeHint() : QSize()); }
    QSize minimumSize() const override
    {
        if (!item_)
            return outer({});
        QSize inner = item_->minimumSize();
        // A child with a large minimum width must not force the host wider than its column.
        inner.setWidth(std::min(inner.width(), innerMaxWidth()));
        // Scrolling content is never squeezed below its natural height; the
        // scroll area scrolls instead.
        if (mode_ == Mode::Scroll)
            inner.setHeight(naturalHeight(item_->sizeHint().width()));
        return outer(inner);
    }

    bool hasHeightForWidth() const override { return item_ && item_->hasHeightForWidth(); }
    int heightForWidth(int width) const override
    {
        return margin_.top() + margin_.bottom() + naturalHeight(childRect(QRect(0, 0, width, 0)).width());
    }

    void setGeometry(const QRect& rect) override
    {
        QLayout::setGeometry(rect);
        if (item_)
            item_->setGeometry(childRect(rect));
    }

private:
    // The widest the child itself can get: with a maximum of 600 and side margins of 20, 560 in
    // Page mode but 600 in Scroll mode.
    int innerMaxWidth() const
    {
        return mode_ == Mode::Page ? std::max(0, maxWidth_ - margin_.left() - margin_.right()) : maxWidth_;
    }

    // Negative sizes count as zero: an invalid QSize is -1 by -1 and would eat into the margins.
    QSize outer(QSize inner) const
    {
        return {std::max(0, inner.width()) + margin_.left() + margin_.right(),
                std::max(0, inner.height()) + margin_.top() + margin_.bottom()};
    }

    int naturalHeight(int width) const
    {
        if (!item_)
            return 0;
        const int wanted = item_->hasHeightForWidth() ? item_->heightForWidth(width) : item_->sizeHint().height();
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // requires.
        return std::clamp(wanted, item_->minimumSize().height(), std::max(item_->minimumSize().height(),
                                                                          item_->maximumSize().height()));
    }

    QRect childRect(const QRect& rect) const
    {
        if (mode_ == Mode::Page) {
            const int boxWidth = std::min(maxWidth_, rect.width());
            const QRect box(rect.left() + (rect.width() - boxWidth) / 2, rect.top(), boxWidth, rect.height());
            return box.marginsRemoved(margin_);
        }
        const QRect area = rect.marginsRemoved(margin_);
        const int boxWidth = std::max(0, std::min(maxWidth_, area.width()));
        const int left = area.left() + (area.width() - boxWidth) / 2;
        const int height = naturalHeight(boxWidth);
        // Content taller than the area starts at its top, not above it, where scrolling could not
        // reach. With 500 available and a height of 300, it starts 100 down.
        const int top = centre_ ? area.top() + std::max(0, (area.height() - height) / 2) : area.top();
        return {left, top, boxWidth, height};
    }

    std::unique_ptr<QWidgetItem> item_;
    int maxWidth_;
    QMargins margin_;
    Mode mode_;
    bool centre_;
};

} // namespace

ResponsivePageFrame::ResponsivePageFrame(QWidget* child, int maxWidth, const QMargins& innerMargin, QWidget* parent)
    : QWidget(parent), child_(child)
{
    setObjectName("responsivePageFrame");
    new ColumnLayout(this, child, maxWidth, innerMargin, ColumnLayout::Mode::Page, false);
}

ResponsiveScrollFrame::ResponsiveScrollFrame(QWidget* child, int maxWidth, const QMargins& innerMargin,
                                             bool centreVertically, QWidget* parent)
    : QScrollArea(parent), child_(child)
{
    setObjectName("responsiveScrollFrame");
    setFrameShape(QFrame::NoFrame);
    // Lets the content follow the viewport's size, which gives the column spare room to be centred
    // in.
    setWidgetResizable(true);
    auto* content = new QWidget;
    content->setObjectName("responsiveScrollContent");
    new ColumnLayout(content, child, maxWidth, innerMargin, ColumnLayout::Mode::Scroll, centreVertically);
    // Set last, since QScrollArea wants the content's layout in place first; it then owns the
    // content.
    setWidget(content);
}

CompactAppBarIcon::CompactAppBarIcon(const QString& tooltip, const QIcon& icon, std::function<void()> onPressed,
                                     QWidget* parent)
    : QToolButton(parent)
{
    setFixedSize(kWidth, kHeight);
    setIcon(icon);
    setIconSize(QSize(24, 24));
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setStyleSheet("CompactAppBarIcon { padding: 0px; margin: 0px; }");
    // Connected once: the callback is looked up at each click, so setOnPressed can swap it without
    // reconnecting.
    connect(this, &QToolButton::clicked, this, [this] {
        if (onPressed_)
            onPressed_();
    });
    setOnPressed(std::move(onPressed));
}

void CompactAppBarIcon::setOnPressed(std::function<void()> onPressed)
{
    onPressed_ = std::move(onPressed);
    // Tests the member, since the parameter has been moved from. An empty callback disables the
    // button, and each call overrides an enabled state set elsewhere.
    setEnabled(bool(onPressed_));
}
