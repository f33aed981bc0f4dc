#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

// A small spinning ring that says "working" where a button or a page waits
// for a service call.
class ProgressRing : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressRing(QWidget* parent = nullptr, int diameter = 18);

    void setColor(const QColor& color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer timer_;
    QColor color_;
    int diameter_;
    int angle_ = 0;
};
