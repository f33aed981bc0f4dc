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
    // The widths of the text at its own type and at the smallest, measured
    // again only when the text, the font or the smallest type changed: a
    // layout asks for the sizes over and over, and each measure shapes the
    // text.
    void measure() const;

    int minimumPixels_;
    mutable bool measured_ = false;
    mutable QString measuredText_;
    mutable QFont measuredFont_;
    mutable int measuredPixels_ = 0;
    mutable int fullWidth_ = 0;
    mutable int leastWidth_ = 0;
    // The type and the line last drawn, for the text, font and width they
    // were worked out for.
    QString drawnText_;
    QFont drawnFont_;
    int drawnWidth_ = -1;
    int drawnPixels_ = 0;
    QFont shownFont_;
    QString shownLine_;
};
