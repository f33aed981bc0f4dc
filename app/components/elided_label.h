#pragma once

#include <QLabel>

#include <array>

// A label of plain text that shows at most `maxLines` lines and ends the
// last one in an ellipsis when the text does not fit; text() stays the whole
// text, and the tooltip shows it. Lines break between words, and inside a
// word too long for a line of its own.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = QString(), QWidget* parent = nullptr, int maxLines = 1);

    // A named label, bold when asked.
    static ElidedLabel* make(const QString& text, const QString& objectName, QWidget* parent, bool bold = false,
                             int maxLines = 1);

    int maxLines() const { return maxLines_; }

    // Sets the text and the tooltip that shows it whole. The same text again
    // changes nothing, so a view may state it on every refresh.
    void setWholeText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return maxLines_ > 1; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The text laid out at one width: its lines and how tall each is drawn.
    struct Laid
    {
        QString text;
        int width = -1;
        QStringList lines;
        QList<int> heights;
        int height = 0;
    };

    // The text laid out at a width, the last line elided when needed. A
    // layout asks a label's height for a width again and again, and the
    // label draws the same lines until its text or width changes: the last
    // few layouts are kept, so a label whose text goes back and forth (a
    // line's name as the cashier moves between two bills) is not shaped
    // again either.
    const Laid& laidOut(int width) const;
    // How tall a line is drawn, and the whole text on one line.
    int lineHeight(const QString& line) const;
    int oneLineHeight() const;
    // Measures the whole text on one line, once per text.
    void measureOneLine() const;

    int maxLines_;
    static constexpr int kKeptLayouts = 4;
    mutable std::array<Laid, kKeptLayouts> laid_;
    mutable int nextLaid_ = 0;
    // How tall and how wide the whole text is on one line, for the text it
    // was measured for.
    mutable QString oneLineText_;
    mutable int oneLineHeight_ = -1;
    mutable int oneLineWidth_ = 0;
};
