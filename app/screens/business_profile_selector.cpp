/*
 * Offers the business profiles as checkable chips in a grid and keeps the checked chip, the
 * description text and selectedKey_ in step. User clicks and calls from outside both go through
 * select(), which normalizes the key before storing it. Chips are found again by object name, so
 * the names given in the constructor must match the ones chip() builds.
 */
#include "screens/business_profile_selector.h"

#include "screens/setup_screen_style.h"
#include "screens/store_setup_screen_detail.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace setup_detail = store_setup_screen_detail;
using setup_screen_style::setRole;

namespace {

constexpr int kChipColumns = 3;

QString chipText(std::string_view view)
{
    // A string_view need not end in a null character, so its length is passed along.
    return QString::fromUtf8(view.data(), qsizetype(view.size()));
}

} // namespace

BusinessProfileSelector::BusinessProfileSelector(QWidget* parent)
    : QGroupBox(QStringLiteral("Business profile"), parent), chips_(new QButtonGroup(this))
{
    setObjectName("businessProfileGroup");
    chips_->setExclusive(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 8, 4, 4);
    layout->setSpacing(10);

    auto* help = new QLabel(QStringLiteral("Choose the closest workflow. You can change this later."), this);
    help->setObjectName("businessProfileHelp");
    help->setWordWrap(true);
    setRole(help, "muted");
    layout->addWidget(help);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    for (std::size_t i = 0; i < setup_detail::kBusinessProfileKeys.size(); ++i) {
        const std::string key(setup_detail::kBusinessProfileKeys[i]);
        auto* chip = new QPushButton(chipText(setup_detail::businessProfileLabel(key)), this);
        chip->setObjectName(QStringLiteral("businessProfileChip_") + QString::fromStdString(key));
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setProperty("profileKey", QString::fromStdString(key));
        chip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setRole(chip, "chip");
        chips_->addButton(chip, int(i));
        // Fills the grid row by row: with three columns, index 4 lands in row 1, column 1.
        grid->addWidget(chip, int(i) / kChipColumns, int(i) % kChipColumns);
    }
    layout->addLayout(grid);

    description_ = new QLabel(this);
    description_->setObjectName("businessProfileDescription");
    description_->setWordWrap(true);
    setRole(description_, "body");
    layout->addWidget(description_);

    // buttonClicked comes from a click, not from setChecked(), so select() can check a chip
    // without ending up here again.
    connect(chips_, &QButtonGroup::buttonClicked, this, [this](QAbstractButton* chip) {
        select(chip->property("profileKey").toString().toStdString());
    });
    // Must come after the chips and description_ exist, since select() uses both.
    select(std::string(setup_detail::kBusinessProfileKeys.front()));
}

void BusinessProfileSelector::select(const std::string& key)
{
    selectedKey_ = setup_detail::normalizedBusinessProfile(key);
    // The lookup gives null when no chip has that name. Checking one chip unchecks the previous
    // one, because the group is exclusive.
    if (QPushButton* selected = chip(selectedKey_))
        selected->setChecked(true);
    description_->setText(chipText(setup_detail::businessProfileDescription(selectedKey_)));
}

QPushButton* BusinessProfileSelector::chip(const std::string& key) const
{
    return findChild<QPushButton*>(QStringLiteral("businessProfileChip_") + QString::fromStdString(key));
}

void BusinessProfileSelector::setChipsEnabled(bool enabled)
{
    for (QAbstractButton* chip : chips_->buttons())
        chip->setEnabled(enabled);
}
