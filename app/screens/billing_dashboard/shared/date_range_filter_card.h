#pragma once

#include <QFrame>
#include <QStringList>

class QLabel;
class QPushButton;
class QLayout;

namespace billing_dashboard_screen {

// The date filter of the dashboard's lists: the range label as title, a From
// and a To button showing their dates, summary chips, and "Clear" while the
// owner counts its filter as active. It keeps no dates itself: the owner
// passes its state and acts on the signals.
//
// Object names: dateFilterTitle, dateFilterFromButton, dateFilterToButton,
// dateFilterClearButton, one "dateFilterChip" label per chip.
class DateRangeFilterCard : public QFrame
{
    Q_OBJECT
public:
    explicit DateRangeFilterCard(QWidget* parent = nullptr);

    void setState(const QString& title, const QString& fromLabel, const QString& toLabel, const QStringList& chips,
                  bool filtered);

    QString title() const;
    QStringList chips() const;
    QPushButton* fromButton() const { return from_; }
    QPushButton* toButton() const { return to_; }
    QPushButton* clearButton() const { return clear_; }

signals:
    void pickFromRequested();
    void pickToRequested();
    void clearRequested();

private:
    void applyColors();

    QLabel* title_;
    QPushButton* from_;
    QPushButton* to_;
    QPushButton* clear_;
    QWidget* chipRow_;
    QLayout* chipLayout_;
    QStringList chips_;
};

} // namespace billing_dashboard_screen
