#pragma once

#include "models/token_entry.h"
#include "services/token/token_price_list.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;
class TokenLineForm;

// Adds lines to a saved token: shows the token as it stands, collects new
// lines in a pending list and hands them back on "Save Modification". It
// stores nothing and changes nothing of the token; leaving by back gives
// nothing.
class ModifyTokenScreen : public QWidget
{
    Q_OBJECT
public:
    ModifyTokenScreen(std::shared_ptr<const TokenEntry> entry, const TokenPriceList& priceList,
                      QWidget* parent = nullptr);

    // Pushes the screen over the context and waits for it: the pending lines
    // when saved, none when left.
    static std::optional<std::vector<TokenItem>> open(QWidget* context, std::shared_ptr<const TokenEntry> entry,
                                                      const TokenPriceList& priceList);

    const std::vector<TokenItem>& pendingItems() const { return pendingItems_; }
    const std::optional<std::vector<TokenItem>>& result() const { return result_; }
    TokenLineForm* form() const { return form_; }

    void addPendingItem();
    void confirmRemovePendingItem(int index);
    void saveModification();

private:
    void refreshPending();

    std::shared_ptr<const TokenEntry> entry_;
    std::vector<TokenItem> pendingItems_;
    std::optional<std::vector<TokenItem>> result_;

    TokenLineForm* form_;
    QWidget* pendingBox_;
    QVBoxLayout* pendingRows_;
    QLabel* itemsTotal_;
    QLabel* updatedTotal_;
    QPushButton* saveButton_;
};
