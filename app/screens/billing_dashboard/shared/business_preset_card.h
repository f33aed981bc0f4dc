#pragma once

#include "screens/billing_dashboard/shared/guide_sheet.h"

#include <QFrame>

#include <functional>
#include <string>
#include <string_view>

class QLabel;
class QPushButton;

namespace billing_dashboard_screen {

// The guide a preset chip shows in guide mode: "<title> Preset", what the
// preset adjusts and three lines (the second depends on whether the preset
// keeps the KOT/token workflow).
GuideInfo businessPresetGuideInfo(std::string_view key);

// The "Business Profile" card at the top of the products page: the current
// preset's icon, the heading and its description, and one chip per preset
// with the current one selected. A chip asks for the preset change (the
// controller ignores the current preset); in guide mode it only explains the
// preset.
//
// Object names: businessPresetCard, businessPresetDescription,
// businessPresetChip_<key>.
class BusinessPresetCard : public QFrame
{
    Q_OBJECT
public:
    using ShowGuide = std::function<void(const GuideInfo& info)>;
    using SavePreset = std::function<void(const std::string& key)>;

    BusinessPresetCard(const std::string& presetKey, bool guideMode, ShowGuide showGuide, SavePreset savePreset,
                       QWidget* parent = nullptr);

    // The normalised current key.
    const std::string& presetKey() const { return presetKey_; }
    bool guideMode() const { return guideMode_; }
    // The card is rebuilt with the controller's values after every change.
    void setState(const std::string& presetKey, bool guideMode);

    QPushButton* chip(std::string_view key) const;

private:
    void selectPreset(const std::string& key);
    void applyColors();

    std::string presetKey_;
    bool guideMode_;
    ShowGuide showGuide_;
    SavePreset savePreset_;
    QLabel* icon_;
    QLabel* description_;
    QList<QPushButton*> chips_;
};

} // namespace billing_dashboard_screen
