#pragma once

#include <QLabel>

// The font of `font` at the largest pixel size from `preferredPixels` down to
// `minimumPixels` in which `text` is no wider than `width`; the minimum size
// when none is.
QFont fontFittingWidth(QFont font, const QString& text, int preferredPixels, int minimumPixels, qreal width);

// A one-line label of plain text, for a figure that must be read whole: when
// its room is too narrow the type gets smaller, down to `minimumPixels`, and
// only below that does the text end in an ellipsis. text() stays the whole
// text, and the layout is never asked for less room than the text takes at
// the smallest type.
class FittedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit FittedLabel(const QString& text = QString(), QWidget* parent = nullptr, int minimumPixels = 9);

    void setMinimumPixels(int pixels);
    // The font the text is drawn in at the present width.
    QFont shownFont() const;
    // Whether the whole text shows at the present width.
    bool showsWholeText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int preferredPixels() const;

    int minimumPixels_;
};
