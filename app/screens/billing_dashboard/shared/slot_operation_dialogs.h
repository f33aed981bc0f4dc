#pragma once

#include "screens/billing_dashboard/shared/logic/slot_sections.h"
#include "screens/billing_dashboard/shared/logic/bill_draft.h"

#include <QLayout>
#include <QString>

#include <optional>
#include <string>
#include <vector>

class QWidget;

// The dialogs of the slot operations. Each is modal and returns its answer;
// none of them stores anything.
namespace billing_dashboard_screen {

// Asks for a slot's custom label. The text as typed on Save (at most 16
// characters), an empty text on Clear (the label goes), none on Cancel or
// Escape. Object names: slotRenameDialog, slotRenameField, slotRenameCancelButton,
// slotRenameClearButton, slotRenameSaveButton.
std::optional<std::string> showSlotRenameDialog(QWidget* parent, int slot, const std::string& currentLabel,
                                                const std::string& businessPreset);

struct SlotTargetDialogInput
{
    std::string title;
    int slotCount = kDefaultSlotCount;
    // Never offered.
    int currentSlot = 1;
    SlotNames slotLabels;
    billing_home::BillDraftMap drafts;
    // Merge offers only slots whose draft holds lines.
    bool activeTargetsOnly = false;
    std::string businessPreset = "general";
};

// Lets the user pick the slot a bill goes to: one chip per candidate
// ("Table 4 - Rs 350" when it holds a bill), or a line saying there is none.
// The chosen slot, or none on Cancel or Escape. Object names:
// slotTargetDialog, slotTargetChip_<slot>, slotTargetEmptyLabel,
// slotTargetCancelButton.
std::optional<int> showSlotTargetDialog(QWidget* parent, const SlotTargetDialogInput& input);

// "Confirm merge": true only for Merge. It cannot be dismissed from outside
// or with Escape. Object names: slotMergeConfirmDialog,
// slotMergeConfirmCancelButton, slotMergeConfirmMergeButton.
bool confirmSlotMerge(QWidget* parent, const std::string& sourceLabel, const std::string& targetLabel);

namespace detail {

// Lays chips out left to right and wraps them onto new lines; the slot
// target choice and the business preset card use it.
class ChipFlowLayout : public QLayout
{
public:
    ChipFlowLayout(QWidget* parent, int spacing);
    ~ChipFlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // The height the items take at the rectangle's width; places them too
    // when `apply` is set.
    int place(const QRect& rect, bool apply) const;

    std::vector<QLayoutItem*> items_;
    int spacing_;
};

// The look the slot dialogs share, for a dialog with this object name:
// surface fill, fields on the alternate surface, texts in the role colours.
// Roles of labels are set with the "slotRole" property: title, muted, note,
// caption.
QString slotDialogStyleSheet(const QString& dialogObjectName);

} // namespace detail

} // namespace billing_dashboard_screen
