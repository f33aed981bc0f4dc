#pragma once

#include "screens/billing_dashboard/shared/logic/item_entry.h"

#include <QListView>

class QAbstractListModel;

namespace billing_dashboard_screen {

class SuggestionModel;

// The entry card's matches under the product field. On desktop a short
// vertical list whose highlighted row follows the card's Up and Down keys; on
// other layouts a row of chips. It never takes the keyboard focus. The list
// draws its rows itself, so tens of thousands of matches cost no widgets.
// Object name: productSuggestionStrip.
class ProductSuggestionStrip : public QListView
{
    Q_OBJECT
public:
    explicit ProductSuggestionStrip(QWidget* parent = nullptr);
    ~ProductSuggestionStrip() override;

    void setMatches(const billing_home::ProductMatches& matches, bool transferMode, const std::string& selectedId,
                    bool desktopLayout);
    void setMatches(const billing_home::ProductList& matches, bool transferMode, const std::string& selectedId,
                    bool desktopLayout);
    const billing_home::ProductMatches& matches() const;
    bool isDesktopForm() const { return desktop_; }
    // Starts the next showing at the top.
    void resetScroll();
    int rowPitch() const { return 31; }
    // The height the list asks for: all its rows up to the most it shows.
    QSize sizeHint() const override;

signals:
    void chosen(const BillingRecordPtr<BillingProduct>& product);

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    void ensureSelectedVisible();
    void setHeights(int least, int full);

    SuggestionModel* model_;
    bool desktop_ = true;
    std::string selectedId_;
    int shownCount_ = -1;
    int fullHeight_ = 0;
};

} // namespace billing_dashboard_screen
