#pragma once

#include "screens/billing_dashboard/shared/logic/slot_operations_logic.h"
#include "screens/billing_dashboard/shared/logic/slot_sections.h"
#include "services/shell/device_service.h"

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace billing_dashboard_screen {

class ToggleSwitch;

struct SlotSettingsDialogInput
{
    int slotCount = kDefaultSlotCount;
    // The sections to edit; none opens one row of the preset's default
    // section name holding the slot count.
    SlotSections sections;
    bool verticalSlots = false;
    DeviceCapabilityProfile profile;
    std::string businessPreset = "general";
};

// Lays out the bill slots: named sections with their slot counts, and the
// reverse-L switch of the narrow layout. It only edits and validates; the
// caller decides (planSlotSettingsChange) and stores. Problems with the rows
// are told as overlay messages while the dialog stays open.
//
// Object names: slotSettingsDialog, slotSettingsTotalLabel,
// slotSectionNameField_<i>, slotSectionCountField_<i>,
// slotSectionDeleteButton_<i>, slotSettingsAddSectionButton,
// slotSettingsWarning, slotSettingsReverseLSwitch, slotSettingsCancelButton,
// slotSettingsApplyButton.
class SlotSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SlotSettingsDialog(const SlotSettingsDialogInput& input, QWidget* parent = nullptr);

    // The result of Apply; none until the dialog was applied.
    const std::optional<SlotSettingsResult>& settingsResult() const { return result_; }

    int rowCount() const { return int(rows_.size()); }
    // The rows as typed.
    std::vector<SlotSectionRowText> rowTexts() const;
    // The sum of the typed counts (unreadable counts add 0), unclamped.
    int currentTotal() const;
    bool isAboveRecommendation() const;

    void addSection();
    // Refused with a message when it is the only row.
    void removeSection(int index);
    void apply();

private:
    struct Row
    {
        QWidget* widget;
        QLineEdit* name;
        QLineEdit* count;
        QPushButton* remove;
    };

    void appendRow(const SlotSectionRowText& text);
    void renumberRows();
    void refreshSummary();
    void fitToContent();

    SlotSettingsDialogInput input_;
    std::vector<Row> rows_;
    std::optional<SlotSettingsResult> result_;

    QWidget* column_;
    QScrollArea* scroll_;
    bool fitted_ = false;
    QLabel* totalLabel_;
    QVBoxLayout* rowsLayout_;
    QWidget* warning_;
    QLabel* warningText_;
    ToggleSwitch* reverseLSwitch_;
};

// Opens the dialog and waits: the validated result on Apply, none on Cancel
// or Escape.
std::optional<SlotSettingsResult> showSlotSettingsDialog(QWidget* parent, const SlotSettingsDialogInput& input);

} // namespace billing_dashboard_screen
