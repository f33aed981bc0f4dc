#pragma once

#include <QComboBox>

// A drop-down that ends the chosen entry in an ellipsis when it is wider than
// the box, and shows the whole entry in the tooltip; the list shows entries
// whole. For names a shop or Windows chose, which can be any length.
class ElidedComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit ElidedComboBox(QWidget* parent = nullptr);

    // The chosen entry as the box draws it.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showWholeTextInTooltip();
};
