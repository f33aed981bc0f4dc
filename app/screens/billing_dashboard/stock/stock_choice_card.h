#pragma once

#include <QColor>
#include <QPushButton>
#include <QStringList>

class QLabel;

namespace billing_dashboard_screen {

// One card of the stock page's panel and location selectors: a bold title
// and muted lines under it. The selected card is tinted (or, `filled`,
// filled) in its colour, outlined in it and shows its badge: its word
// ("OPEN"), or a check when it has none; the other shows an empty circle. A
// click asks for the switch; the page decides.
class StockChoiceCard : public QPushButton
{
    Q_OBJECT
public:
    StockChoiceCard(const QColor& color, bool filled, const QString& badge, QWidget* parent = nullptr);

    void setContent(const QString& title, const QStringList& lines, bool selected);

    bool isSelected() const { return selected_; }
    QString titleText() const;
    QStringList lines() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColors();
    void holdHeight();

    QColor color_;
    bool filled_;
    QString badgeText_;
    bool selected_ = false;
    QLabel* title_;
    QLabel* lines_;
    QLabel* badge_;
};

} // namespace billing_dashboard_screen
