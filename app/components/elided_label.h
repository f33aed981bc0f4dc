#pragma once

#include <QLabel>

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

private:
    // The lines shown at a width, the last one elided when needed.
    QStringList visibleLines(int width) const;
    // How tall a line is drawn, and lines one under the other.
    int lineHeight(const QString& line) const;
    int linesHeight(const QStringList& lines) const;

    int maxLines_;
};
