#pragma once

#include <QString>
#include <QWidget>

#include <vector>

class ElidedLabel;
class FittedLabel;
class QFrame;
class QHBoxLayout;
class QLabel;

namespace billing_dashboard_screen {

// The figures row of the checkout bar: a badge with the slot (or transfer)
// label over the item count, then the labelled figures, the last one
// emphasised. When the row is short of room the badge gives up its room
// first, cutting its label with an ellipsis, and then the figures take a
// smaller type; a figure never loses a digit. The row asks for at least its
// least width, and for more when its figures need it.
//
// Object names: checkoutSlotBadge, checkoutItemCount; per figure
// checkoutFigureLabel_<label> over checkoutFigure_<label>.
class CheckoutFigures : public QWidget
{
public:
    struct Figure
    {
        QString label;
        QString value;
        bool emphasised = false;
    };

    CheckoutFigures(const char* objectName, QWidget* parent);

    void setFigures(const QString& badge, int itemCount, const std::vector<Figure>& figures);
    void setLeastWidth(int width);
    // The value shown under `label`; empty when no figure has that label.
    QString figure(const QString& label) const;
    void applyColors();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    struct Cell
    {
        QWidget* box;
        QLabel* caption;
        FittedLabel* value;
    };

    QWidget* badgeColumn_;
    QFrame* badgeFrame_;
    ElidedLabel* badge_;
    QLabel* count_;
    QHBoxLayout* row_;
    std::vector<Cell> cells_;
    int shownCells_ = 0;
    int leastWidth_ = 0;
};

} // namespace billing_dashboard_screen
