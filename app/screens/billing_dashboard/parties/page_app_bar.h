#pragma once

#include <QFrame>

#include <functional>

class QHBoxLayout;
class QLabel;

namespace billing_parties {

// The bar on top of a full page of this section: a back button and the
// bold title, with room at the right for the page's own actions.
class PageAppBar : public QFrame
{
    Q_OBJECT
public:
    PageAppBar(const QString& title, std::function<void()> onBack, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return title_; }
    // Adds an action at the right end.
    void addAction(QWidget* action);

private:
    QLabel* title_;
    QHBoxLayout* row_;
};

} // namespace billing_parties
