/*
 * Builds the modal form for the admin PIN switch, a new PIN and the staff permission switches, and
 * returns the edited values only through Save. The static show() runs the dialog and hands back
 * result_, which stays empty unless save() accepts the input. The switches write each change
 * straight into permissions_, the dialog's own copy, so save() never reads them back; the PIN text
 * is read only at that moment. Nothing here stores the settings: the caller acts on the returned
 * result.
 */
#include "screens/billing_dashboard/shared/admin_settings_dialog.h"

#include "components/overlay_message.h"
#include "components/pin_dialog_parts.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/admin_dialog_parts.h"
#include "screens/billing_dashboard/shared/toggle_switch.h"
#include "services/pin_digest.h"
#include "utils/text_utils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace billing_dashboard_screen {

namespace admin_parts = admin_dialog_parts;

namespace {

// Width in pixels given to the scrolling column; the dialog's own starting width is derived from
// it, so both change together.
constexpr int kSettingsColumnWidth = 520;

// A row that flips its switch when clicked anywhere, as a settings list does.
class SwitchRow : public QWidget
{
public:
    SwitchRow(QWidget* parent, ToggleSwitch* toggle) : QWidget(parent), toggle_(toggle)
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Flips the switch on release, not on press, so dragging off the row before letting go cancels
    // the click.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A disabled switch must not be flipped through its row. Using click() makes the switch
        // change as if pressed itself, so its toggled() handlers still update the dialog's state.
        if (event->button() == Qt::LeftButton && rect().contains(event->pos()) && toggle_->isEnabled())
            toggle_->click();
        QWidget::mouseReleaseEvent(event);
    }

private:
    // Becomes a child of this row once makeSwitchRow() puts it in the layout, so the pointer stays
    // valid as long as the row does.
    ToggleSwitch* toggle_;
};

// The weight uses Qt's numeric scale, where 600 is demi-bold and 700 bold. The size is relative to
// the label's inherited font: a factor of 1.1 turns 10 points into 11.
QLabel* makeLabel(QWidget* parent, const QString& text, const char* objectName, int weight = 400,
                  qreal sizeFactor = 1.0)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setWeight(QFont::Weight(weight));
    font.setPointSizeF(font.pointSizeF() * sizeFactor);
    label->setFont(font);
    return label;
}

// Title and help on the left, the switch on the right.
SwitchRow* makeSwitchRow(QWidget* parent, ToggleSwitch* toggle, QLabel* title, QWidget* below)
{
    // The row must exist before its contents are laid out: adding the title, the lower widget and
    // the switch to its layout moves them from their first parent to this row.
    auto* row = new SwitchRow(parent, toggle);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(title);
    texts->addWidget(below);
    // The stretch of 1 gives the texts all spare width, which pushes the switch to the right edge
    // and lines up the switches of neighbouring rows.
    layout->addLayout(texts, 1);
    layout->addWidget(toggle, 0, Qt::AlignVCenter);
    return row;
}

// The rules match dynamic properties such as adminCard and adminTag, so a widget gets its look
// from the property set on it. The property names and values here must stay equal to those set by
// the code that builds the widgets. The OFF tag has a border of 1 pixel and the ON tag has none,
// so its padding is 1 pixel smaller (0 and 7 against 1 and 8) and both tags come out the same
// size.
QString styleSheetForContent()
{
    const DashboardColors c = dashboardColors();
    QColor divider = c.sectionBorder;
    divider.setAlphaF(c.light ? 0.25 : 0.7);
    QColor tagOnFill = c.accent;
    tagOnFill.setAlphaF(0.14);
    // The translucent colours are written as HexArgb because the default QColor::name() drops the
    // alpha value, which would make them solid.
    return QStringLiteral(
               "QFrame[adminCard=\"true\"] { background-color: %1; border: 1px solid %2; border-radius: 10px; }"
               "QFrame[adminDivider=\"true\"] { background-color: %3; border: none; }"
               "QLabel[adminTag=\"on\"] { color: %4; background-color: %5; border-radius: 8px; padding: 1px 8px; }"
               "QLabel[adminTag=\"off\"] { color: %6; background-color: transparent; border: 1px solid %3;"
               " border-radius: 8px; padding: 0px 7px; }"
               "QLabel[adminGroupTitle=\"true\"] { color: %4; }")
        .arg(cssColor(c.surfaceAlt), cssColor(c.sectionBorder), divider.name(QColor::HexArgb), cssColor(c.accent),
             tagOnFill.name(QColor::HexArgb), cssColor(c.mutedText));
}

QFrame* makeDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setProperty("adminDivider", true);
    line->setFixedHeight(1);
    return line;
}

} // namespace

// Blocks until the dialog closes. The caller gets no value after Cancel, Escape or the close
// button, and also when the dialog was destroyed while open.
std::optional<AdminSettingsResult> AdminSettingsDialog::show(QWidget* context, bool enabled,
                                                             const std::string& storedPin,
                                                             const StaffPermissionMap& permissions)
{
    // exec() runs its own event loop, in which the parent may be destroyed and take the dialog
    // with it. The QPointer then turns null, so the dialog is neither read nor deleted a second
    // time.
    QPointer<AdminSettingsDialog> dialog = new AdminSettingsDialog(context, enabled, storedPin, permissions);
    dialog->exec();
    if (!dialog)
        return std::nullopt;
    // This is the class's own result(), which hides the integer QDialog::result(). It returns a
    // reference into the dialog, so the value is copied before the delete.
    std::optional<AdminSettingsResult> result = dialog->result();
    delete dialog;
    return result;
}

// Fills every control from the given values first and connects the main switch and the buttons
// last, so setting the initial states triggers no handlers for them.
AdminSettingsDialog::AdminSettingsDialog(QWidget* parent, bool enabled, std::string storedPin,
                                         const StaffPermissionMap& permissions)
    : QDialog(parent), enabled_(enabled), storedPin_(std::move(storedPin)),
      permissions_(normalizeStaffPermissions(permissions))
{
    setObjectName("adminSettingsDialog");
    setWindowTitle(QStringLiteral("Admin Control"));
    setModal(true);

    auto* body = new QWidget;
    body->setObjectName("adminSettingsBody");
    body->setStyleSheet(styleSheetForContent());
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 8, 4);
    column->setSpacing(10);

    // 1. The switch.
    enabledSwitch_ = new ToggleSwitch(body);
    enabledSwitch_->setObjectName("adminEnabledSwitch");
    enabledSwitch_->setAccessibleName(QStringLiteral("Require admin PIN"));
    enabledSwitch_->setChecked(enabled_);
    column->addWidget(makeSwitchRow(
        body, enabledSwitch_, makeLabel(body, QStringLiteral("Require admin PIN"), "adminEnabledTitle", 600),
        admin_parts::makeNote(body, "adminEnabledNote",
                        QStringLiteral("When ON, staff permissions decide what non-admin users can do."))));

    // 2. The PIN.
    pinField_ = admin_parts::makeAdminPinField(body, "adminSettingsPinField", QStringLiteral("Admin PIN"));
    column->addWidget(pin_dialog_parts::captioned(body, QStringLiteral("Admin PIN"), pinField_));
    column->addWidget(admin_parts::makeNote(body, "adminPinHelp", QStringLiteral("Use a PIN only the owner knows")));
    column->addSpacing(6);

    // 3. and 4. The permissions heading and its note.
    auto* heading = new QHBoxLayout;
    heading->addWidget(makeLabel(body, QStringLiteral("Staff Permissions"), "staffPermissionsHeading", 700, 1.1), 1);
    auto* recommended = new QPushButton(pin_dialog_parts::fieldIcon(pin_dialog_parts::FieldIcon::Reset),
                                        QStringLiteral("Recommended"), body);
    recommended->setObjectName("recommendedPermissionsButton");
    recommended->setProperty("variant", "text");
    // A focused auto-default button takes over the Enter key in a QDialog. Turning this off keeps
    // Enter on Save.
    recommended->setAutoDefault(false);
    heading->addWidget(recommended);
    column->addLayout(heading);
    column->addWidget(admin_parts::makeNote(body, "staffPermissionsNote",
                                      QStringLiteral("These toggles apply only when Admin PIN is ON. If a toggle "
                                                     "is OFF, admin PIN can still unlock that action.")));

    // 5. One card per group.
    for (const StaffPermissionGroup& group : staffPermissionGroups()) {
        auto* card = new QFrame(body);
        card->setProperty("adminCard", true);
        // The length goes along with the pointer, so the text needs no terminating zero. The same
        // holds for the other table texts below.
        card->setObjectName(QStringLiteral("permissionGroup_") + QString::fromUtf8(group.title.data(),
                                                                                    qsizetype(group.title.size())));
        auto* cardLayout = new QVBoxLayout(card);
        cardLayout->setContentsMargins(14, 12, 14, 8);
        cardLayout->setSpacing(2);
        QLabel* groupTitle = makeLabel(card, QString::fromUtf8(group.title.data(), qsizetype(group.title.size())),
                                       "permissionGroupTitle", 700);
        groupTitle->setProperty("adminGroupTitle", true);
        cardLayout->addWidget(groupTitle);

        bool first = true;
        for (const StaffPermissionEntry& permission : group.entries) {
            const QString key = QString::fromUtf8(permission.key.data(), qsizetype(permission.key.size()));
            // Dividers go between entries only: a group of three entries gets two lines, and none
            // above the first.
            if (!first)
                cardLayout->addWidget(makeDivider(card));
            first = false;

            auto* toggle = new ToggleSwitch(card);
            toggle->setObjectName(QStringLiteral("permissionSwitch_") + key);
            toggle->setAccessibleName(QString::fromUtf8(permission.label.data(), qsizetype(permission.label.size())));
            const auto value = permissions_.find(permission.key);
            // Shows the value from the normalised map and falls back to the table's default if the
            // key is absent.
            toggle->setChecked(value != permissions_.end() ? value->second : permission.allowedByDefault);
            // Kept by key so that restoreRecommended() can find the switch belonging to each
            // permission.
            permissionSwitches_.emplace(std::string(permission.key), toggle);

            auto* details = new QWidget(card);
            auto* detailsLayout = new QHBoxLayout(details);
            detailsLayout->setContentsMargins(0, 0, 0, 0);
            detailsLayout->setSpacing(8);
            QLabel* description =
                admin_parts::makeNote(details, "permissionDescription",
                                QString::fromUtf8(permission.description.data(), qsizetype(permission.description.size())));
            // The tag states the recommendation, not the current state, so it stays the same when
            // the user flips the switch.
            auto* tag = new QLabel(permission.allowedByDefault ? QStringLiteral("Recommended ON")
                                                         : QStringLiteral("Recommended OFF"),
                                   details);
            tag->setObjectName(QStringLiteral("permissionTag_") + key);
            tag->setProperty("adminTag", permission.allowedByDefault ? "on" : "off");
            QFont tagFont = tag->font();
            tagFont.setPointSizeF(tagFont.pointSizeF() * 0.8);
            tagFont.setWeight(QFont::DemiBold);
            tag->setFont(tagFont);
            detailsLayout->addWidget(description, 1);
            detailsLayout->addWidget(tag, 0, Qt::AlignVCenter);

            cardLayout->addWidget(makeSwitchRow(
                card, toggle,
                makeLabel(card, QString::fromUtf8(permission.label.data(), qsizetype(permission.label.size())),
                          "permissionLabel", 600),
                details));

            // Connected after setChecked(), so filling in the initial state does not write to
            // permissions_. The lambda holds its own copy of the key because it outlives this
            // loop.
            connect(toggle, &ToggleSwitch::toggled, this,
                    [this, key = std::string(permission.key)](bool on) { permissions_[key] = on; });
        }
        column->addWidget(card);
    }
    column->addStretch(1);

    // The dialog fills most of the window's height; the column scrolls.
    const QWidget* window = parent ? parent->window() : nullptr;
    // Without a parent window there is no height to measure, so the dialog's own screen is used
    // with a wanted height of 760.
    const QScreen* screen = window ? window->screen() : this->screen();
    int available = window ? window->height() - 48 : 760;
    if (screen)
        available = qMin(available, screen->availableGeometry().height() - 48);
    // A window 700 high gives 700 - 48 = 652. One of 400 gives 352, which is raised to 420, and
    // one of 1000 gives 952, which is cut to 860, provided the screen leaves that much room.
    const int dialogHeight = qBound(420, available, 860);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 16, 16);
    layout->setSpacing(12);
    layout->addWidget(pin_dialog_parts::makeHeading(this, "adminSettingsTitle", QStringLiteral("Admin Control")));
    QScrollArea* scroll = admin_parts::makeScrollingColumn(this, body, kSettingsColumnWidth, dialogHeight);
    // These two calls replace any height limits set on the scroll area before, so it can shrink to
    // 120 pixels or grow with the dialog. QWIDGETSIZE_MAX is Qt's value for no upper limit.
    scroll->setMinimumHeight(120);
    scroll->setMaximumHeight(QWIDGETSIZE_MAX);
    scroll->setObjectName("adminSettingsScroll");
    layout->addWidget(scroll, 1);

    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(0, 0, 8, 0);
    actions->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName("adminSettingsCancelButton");
    cancel->setProperty("variant", "text");
    cancel->setAutoDefault(false);
    auto* saveButton = new QPushButton(QStringLiteral("Save"), this);
    saveButton->setObjectName("adminSettingsSaveButton");
    saveButton->setProperty("variant", "filled");
    // Enter in a PIN field saves.
    saveButton->setAutoDefault(false);
    saveButton->setDefault(true);
    actions->addWidget(cancel);
    actions->addWidget(saveButton);
    layout->addLayout(actions);

    // 520 + 64 = 584 wide: the side margins of 24 and 16 take 40, which leaves 24 more than the
    // column's own width.
    resize(kSettingsColumnWidth + 64, dialogHeight);

    connect(enabledSwitch_, &ToggleSwitch::toggled, this, &AdminSettingsDialog::setAdminEnabled);
    connect(recommended, &QPushButton::clicked, this, &AdminSettingsDialog::restoreRecommended);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveButton, &QPushButton::clicked, this, &AdminSettingsDialog::save);
    // The handler was not yet connected when the switch got its first state, so it is called once
    // by hand to enable or disable the PIN field to match.
    setAdminEnabled(enabled_);
}

// Only the PIN field follows the switch. Its text is kept while disabled, so turning the switch on
// again brings back what was typed, and the permission switches stay editable throughout.
void AdminSettingsDialog::setAdminEnabled(bool enabled)
{
    enabled_ = enabled;
    pinField_->setEnabled(enabled);
}

// Changes only the dialog's copy: the PIN and the main switch are left alone, and Cancel still
// discards the change.
void AdminSettingsDialog::restoreRecommended()
{
    // The map must be replaced before the loop, which reads the new values from it. at() throws if
    // a switch has no entry there, so the recommended map must cover every key that has a switch.
    permissions_ = recommendedStaffPermissions();
    for (const auto& [key, toggle] : permissionSwitches_) {
        // The switches' toggled() writes the same values back.
        toggle->setChecked(permissions_.at(key));
    }
}

// Decides whether Save may accept an empty PIN field. A stored "1234" is enough, while " 12 "
// trims to a plain value of two characters and is refused.
bool AdminSettingsDialog::hasUsableStoredPin() const
{
    const std::string stored = text_utils::trim(storedPin_);
    if (stored.empty())
        return false;
    // The length test applies to plain values only; anything else passes at any length, since a
    // digest's length says nothing about the PIN.
    return !pin_digest::isPlainPinValue(stored) || stored.size() >= 4;
}

// Validates, then either reports the problem and keeps the dialog open or closes it with a result.
void AdminSettingsDialog::save()
{
    // With the switch off the PIN fields mean nothing: a PIN typed before
    // the switch was turned off must neither block Save nor be stored.
    const QString entry = enabled_ ? pinField_->text().trimmed() : QString();
    // An empty entry is not bad in itself, as it means keep the stored PIN; whether that is
    // allowed is decided by the next check. With the switch on, "12" fails here, while an empty
    // field fails below only if no usable PIN is stored.
    const bool entryBad = !entry.isEmpty() && !admin_parts::isAdminPinEntry(entry);
    const bool pinMissing = enabled_ && entry.isEmpty() && !hasUsableStoredPin();
    if (entryBad || pinMissing) {
        showOverlayMessage(this, QStringLiteral("Admin PIN must be at least 4 digits."));
        pinField_->setFocus();
        return;
    }
    // Must be set before accept(), which ends exec() and lets show() read it. The permissions are
    // returned even when the switch is off, so edits to them are not lost.
    result_ = AdminSettingsResult{enabled_, entry.toStdString(), permissions_};
    accept();
}

} // namespace billing_dashboard_screen
