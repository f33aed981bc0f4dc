#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

// A page for a mode that this build does not hold yet: an app bar with a
// back action and the page's title, and a short note in the middle. Back
// pops the page off its navigator.
class PlaceholderPage : public QWidget
{
    Q_OBJECT
public:
    PlaceholderPage(const QString& title, const QString& message, QWidget* parent = nullptr);

    QString title() const;

private:
    void goBack();

    QToolButton* backButton_;
    QLabel* title_;
    QLabel* message_;
};
