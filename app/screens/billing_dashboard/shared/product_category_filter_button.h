#pragma once

#include <QPushButton>
#include <QStringList>

class QMenu;

namespace billing_dashboard_screen {

// The one category drop-down of every product list. It keeps no selection of
// its own: the list that owns it passes its options ("All" first) and its
// selected category, and stores what categorySelected() hands back. With
// "All" alone it is disabled.
//
// Object names: the owner names the button; its menu is
// "productCategoryFilterMenu" with one action per option, named
// "categoryOption_<option>".
class ProductCategoryFilterButton : public QPushButton
{
    Q_OBJECT
public:
    explicit ProductCategoryFilterButton(QWidget* parent = nullptr);

    void setState(const QStringList& options, const QString& selected);

    const QStringList& options() const { return options_; }
    // The selection when it is one of the options (exactly), else "All".
    QString effectiveSelection() const;
    // "All Categories" for "All", else the option itself.
    static QString labelFor(const QString& option);

    // The menu as it would open now; the caller owns it.
    QMenu* buildMenu(QWidget* parent);

signals:
    // Also for the entry already selected.
    void categorySelected(const QString& option);

protected:
    void paintEvent(QPaintEvent* event) override;
    QSize sizeHint() const override;

private:
    void openMenu();

    QStringList options_{QStringLiteral("All")};
    QString selected_ = QStringLiteral("All");
    bool stated_ = false;
};

} // namespace billing_dashboard_screen
