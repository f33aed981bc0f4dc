/*
 * Edits a list of named slot sections in a modal dialog and hands back a checked result, or none.
 * The line edits are the only place where typed values live: the total, the warning and Apply all
 * read them back through rowTexts(). Typing, adding and removing lead to refreshSummary(), which
 * updates the total and the warning. Apply lets readSlotSectionRows() judge the rows: a refusal is
 * shown and the dialog stays open, a success is kept in result_ before it closes.
 */
#include "screens/billing_dashboard/controller/slot_settings_dialog.h"

#include "components/overlay_message.h"
#include "screens/billing_dashboard/shared/dashboard_icons.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/logic/business_presets.h"
#include "screens/billing_dashboard/shared/slot_operation_dialogs.h"
#include "screens/billing_dashboard/shared/view_kit.h"
#include "screens/billing_dashboard/shared/toggle_switch.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QFrame>
#include <QVBoxLayout>

#include <algorithm>

namespace billing_dashboard_screen {

namespace {

// The column is fixed to this width, and fitToContent() measures its height at the same width. If
// the two differed, wrapped labels would be measured with the wrong number of lines.
constexpr int kSlotColumnWidth = 560;
constexpr int kCountFieldWidth = 112;

// The role goes into the dynamic property slotRole, which style sheet rules can select on.
// Wrapping makes a label's height depend on its width, hence heightForWidth() in fitToContent().
QLabel* roleLabel(QWidget* parent, const QString& objectName, const QString& text, const char* role)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setProperty("slotRole", QString::fromLatin1(role));
    label->setWordWrap(true);
    return label;
}

// Drawn at double resolution: the pixmap has 36 x 36 pixels, but with a ratio of 2 the painter
// works in 18 x 18 units. Both strokes run from 3.5 to 14.5 and cross at 9.
QIcon plusIcon(const QColor& color)
{
    const qreal ratio = 2.0;
    QPixmap pixmap(QSize(18, 18) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 2.0, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(9, 3.5), QPointF(9, 14.5));
    painter.drawLine(QPointF(3.5, 9), QPointF(14.5, 9));
    return QIcon(pixmap);
}

} // namespace

SlotSettingsDialog::SlotSettingsDialog(const SlotSettingsDialogInput& input, QWidget* parent)
    : QDialog(parent), input_(input)
{
    const DashboardColors c = dashboardColors();
    const std::string& preset = input_.businessPreset;
    const QString terms = qs(businessPresetSlotTermPlural(preset));
    const QString title = qs(capitalizeFirst(businessPresetSlotTermPlural(preset)) + " Sections");

    setObjectName("slotSettingsDialog");
    setWindowTitle(title);
    setModal(true);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(detail::slotDialogStyleSheet(objectName()));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 22, 24, 16);
    outer->setSpacing(10);
    outer->addWidget(roleLabel(this, "slotSettingsTitle", title, "title"));

    auto* column = new QWidget;
    column_ = column;
    column->setObjectName("slotSettingsColumn");
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 6, 0);
    layout->setSpacing(10);

    auto* profile = roleLabel(column, "slotSettingsProfileLabel", qs(input_.profile.label), "");
    profile->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout->addWidget(profile);
    totalLabel_ = roleLabel(column, "slotSettingsTotalLabel", QString(), "muted");
    layout->addWidget(totalLabel_);

    rowsLayout_ = new QVBoxLayout;
    rowsLayout_->setSpacing(8);
    layout->addLayout(rowsLayout_);
    for (const SlotSectionRowText& row : slotSectionEditorRows(input_.sections, input_.slotCount, preset))
        appendRow(row);

    auto* addButton = new QPushButton(QStringLiteral("Add Section"), column);
    addButton->setObjectName("slotSettingsAddSectionButton");
    addButton->setIcon(plusIcon(c.accent));
    // Push buttons in a QDialog are auto-default unless told otherwise and would take over Enter
    // while focused. The row buttons and Cancel switch it off too, so that Apply stays the
    // default.
    addButton->setAutoDefault(false);
    addButton->setCursor(Qt::PointingHandCursor);
    // On focus the border grows from 1 to 2 pixels while the padding shrinks by 1. Vertically 1 +
    // 7 and 2 + 6 both give 8, so the button keeps its size.
    addButton->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2;"
                                            " border-radius: 8px; padding: 7px 16px; font-weight: bold; }"
                                            "QPushButton:hover { border-color: %1; }"
                                            "QPushButton:focus { border: 2px solid %1; padding: 6px 15px; }")
                                 .arg(cssColor(c.accent), cssColor(c.slotBorder)));
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(addButton);
    addRow->addStretch(1);
    layout->addLayout(addRow);
    connect(addButton, &QPushButton::clicked, this, &SlotSettingsDialog::addSection);

    const QString example = businessPresetUsesRestaurantWorkflow(preset)
        ? QStringLiteral("Example: section Parcel with count 5 creates Parcel1 to Parcel5.")
        : QStringLiteral("Example: section Counter with count 5 creates Counter1 to Counter5.");
    layout->addWidget(roleLabel(column, "slotSettingsExample", example, "note"));

    // The recommendation is advice only: Apply still takes a higher count.
    warning_ = new QFrame(column);
    warning_->setObjectName("slotSettingsWarning");
    warning_->setAttribute(Qt::WA_StyledBackground);
    warning_->setStyleSheet(QStringLiteral("#slotSettingsWarning { background-color: %1; border: 1px solid %2;"
                                           " border-radius: 10px; }"
                                           "#slotSettingsWarning QLabel { color: %3; }")
                                .arg(cssColor(c.supplierPanel), cssColor(c.supplierAccent), cssColor(c.supplierText)));
    auto* warningLayout = new QHBoxLayout(warning_);
    warningLayout->setContentsMargins(12, 10, 12, 10);
    warningLayout->setSpacing(10);
    auto* warningIcon = new QLabel(warning_);
    warningIcon->setPixmap(dashboardIconPixmap(DashboardIcon::Warning, c.supplierAccent, 20));
    warningIcon->setAlignment(Qt::AlignTop);
    warningLayout->addWidget(warningIcon, 0, Qt::AlignTop);
    warningText_ = roleLabel(warning_, "slotSettingsWarningText",
                             QStringLiteral("This device is recommended to use %1 %2. Higher counts are allowed, but "
                                            "may lag on weaker devices.")
                                 .arg(input_.profile.recommendedSlotCount)
                                 .arg(terms),
                             "");
    warningLayout->addWidget(warningText_, 1);
    layout->addWidget(warning_);

    auto* switchRow = new QHBoxLayout;
    switchRow->setSpacing(12);
    auto* switchTexts = new QVBoxLayout;
    switchTexts->setSpacing(2);
    auto* switchTitle = roleLabel(column, "slotSettingsReverseLTitle",
                                  QStringLiteral("Reverse L %1 layout").arg(terms), "");
    switchTitle->setStyleSheet(QStringLiteral("font-weight: bold;"));
    switchTexts->addWidget(switchTitle);
    switchTexts->addWidget(roleLabel(column, "slotSettingsReverseLSubtitle",
                                     QStringLiteral("Adds a vertical side rail connected to the same active %1 on "
                                                    "mobile. %2 is separate.")
                                         .arg(terms, qs(businessPresetTransferLabel(preset))),
                                     "caption"));
    switchRow->addLayout(switchTexts, 1);
    reverseLSwitch_ = new ToggleSwitch(column);
    reverseLSwitch_->setObjectName("slotSettingsReverseLSwitch");
    // No signal of the switch is connected here. Its state is read once, in apply(), so toggling
    // it and then cancelling has no effect.
    reverseLSwitch_->setChecked(input_.verticalSlots);
    switchRow->addWidget(reverseLSwitch_, 0, Qt::AlignVCenter);
    layout->addLayout(switchRow);
    layout->addStretch(1);

    auto* scroll = new QScrollArea(this);
    scroll_ = scroll;
    scroll->setObjectName("slotSettingsScroll");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(column);
    column->setFixedWidth(kSlotColumnWidth);
    scroll->setFixedWidth(kSlotColumnWidth + 12);
    outer->addWidget(scroll, 1);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(6);
    actions->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName("slotSettingsCancelButton");
    cancel->setStyleSheet(textButtonStyle(c.accent));
    cancel->setAutoDefault(false);
    auto* applyButton = new QPushButton(QStringLiteral("Apply"), this);
    applyButton->setObjectName("slotSettingsApplyButton");
    applyButton->setStyleSheet(filledButtonStyle());
    applyButton->setDefault(true);
    actions->addWidget(cancel);
    actions->addWidget(applyButton);
    outer->addLayout(actions);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(applyButton, &QPushButton::clicked, this, &SlotSettingsDialog::apply);

    // Runs last because it uses totalLabel_, warning_, column_ and scroll_, which must all exist
    // by now. It also makes the first fit of the height.
    refreshSummary();
}

// Reads the widgets afresh on each call, in the order of rows_, which is also the order on screen.
// There is no second copy of the typed text to keep in step.
std::vector<SlotSectionRowText> SlotSettingsDialog::rowTexts() const
{
    std::vector<SlotSectionRowText> texts;
    texts.reserve(rows_.size());
    for (const Row& row : rows_)
        texts.push_back({row.name->text().toStdString(), row.count->text().toStdString()});
    return texts;
}

int SlotSettingsDialog::currentTotal() const
{
    return slotSectionRowsTotal(rowTexts());
}

// Strictly above: with 20 recommended, a total of 20 gives no warning and 21 does.
bool SlotSettingsDialog::isAboveRecommendation() const
{
    return currentTotal() > input_.profile.recommendedSlotCount;
}

void SlotSettingsDialog::addSection()
{
    // The name is made from the row count before the append, so with two rows present
    // newSlotSectionRowName() gets 2.
    appendRow({newSlotSectionRowName(rowCount()), "1"});
    refreshSummary();
    // refreshSummary() refits only when the warning changes, so a new number of rows needs its own
    // call, here and in removeSection().
    fitToContent();
    rows_.back().name->setFocus();
    rows_.back().name->selectAll();
}

void SlotSettingsDialog::removeSection(int index)
{
    if (index < 0 || index >= rowCount())
        return;
    if (rowCount() <= 1) {
        showOverlayMessage(this, QStringLiteral("At least one section is required."));
        return;
    }
    // A copy, not a reference, because erase() moves the later rows forward. When row 1 of three
    // goes, a reference to it would then name the former row 2, and the wrong widget would be
    // deleted.
    Row row = rows_[std::size_t(index)];
    rows_.erase(rows_.begin() + index);
    rowsLayout_->removeWidget(row.widget);
    delete row.widget;
    renumberRows();
    refreshSummary();
    fitToContent();
}

void SlotSettingsDialog::apply()
{
    const SlotSectionsReading reading = readSlotSectionRows(rowTexts(), input_.businessPreset);
    if (!reading.sections) {
        showOverlayMessage(this, qs(reading.message));
        return;
    }
    // Stored before accept(), because the caller reads it as soon as exec() returns. After a
    // refusal it stays empty, so a later Cancel still yields none.
    result_ = SlotSettingsResult{*reading.sections, reverseLSwitch_->isChecked()};
    accept();
}

// Adds one row at the end and registers it in rows_. It leaves the summary alone, since the
// constructor calls it before warning_ exists; each caller runs refreshSummary() afterwards.
void SlotSettingsDialog::appendRow(const SlotSectionRowText& text)
{
    const DashboardColors c = dashboardColors();
    auto* widget = new QWidget;
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    auto* nameColumn = new QVBoxLayout;
    nameColumn->setSpacing(3);
    nameColumn->addWidget(roleLabel(widget, QStringLiteral("slotSectionNameCaption"), QStringLiteral("Section name"),
                                    "caption"));
    auto* name = new QLineEdit(qs(text.name), widget);
    nameColumn->addWidget(name);
    layout->addLayout(nameColumn, 1);

    auto* countColumn = new QVBoxLayout;
    countColumn->setSpacing(3);
    countColumn->addWidget(roleLabel(widget, QStringLiteral("slotSectionCountCaption"),
                                     qs(capitalizeFirst(businessPresetSlotTermPlural(input_.businessPreset))),
                                     "caption"));
    auto* count = new QLineEdit(qs(text.count), widget);
    // Typing is limited to three digits, so 999 is the highest count. The pattern also accepts an
    // empty field, so that a count can be cleared before a new one is typed.
    count->setMaxLength(3);
    count->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), count));
    count->setInputMethodHints(Qt::ImhDigitsOnly);
    count->setFixedWidth(kCountFieldWidth);
    countColumn->addWidget(count);
    layout->addLayout(countColumn);

    auto* remove = new QPushButton(widget);
    remove->setIcon(dashboardIconSet(DashboardIcon::Delete, c.mutedText, 20));
    remove->setIconSize(QSize(20, 20));
    remove->setToolTip(QStringLiteral("Delete section"));
    remove->setFixedSize(38, 38);
    remove->setAutoDefault(false);
    remove->setCursor(Qt::PointingHandCursor);
    remove->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: 1px solid transparent;"
                                         " border-radius: 19px; }"
                                         "QPushButton:hover { background-color: %1; }"
                                         "QPushButton:focus { border-color: %2; }")
                              .arg(cssColor(c.surfaceAlt), cssColor(c.accentStrong)));
    layout->addWidget(remove, 0, Qt::AlignBottom);

    rows_.push_back({widget, name, count, remove});
    rowsLayout_->addWidget(widget);
    renumberRows();

    connect(name, &QLineEdit::textChanged, this, &SlotSettingsDialog::refreshSummary);
    connect(count, &QLineEdit::textChanged, this, &SlotSettingsDialog::refreshSummary);
    // Captures the widget, not the index, because indexes shift when an earlier row goes: after
    // row 0 is deleted, the former row 2 is found at 1. The loop must stop after the removal,
    // since rows_ has changed by then.
    connect(remove, &QPushButton::clicked, this, [this, widget] {
        for (int i = 0; i < rowCount(); ++i)
            if (rows_[std::size_t(i)].widget == widget) {
                removeSection(i);
                return;
            }
    });
}

// Object names follow the position, not the row, so they have no gaps: with rows 0 to 2, removing
// row 1 turns slotSectionRow_2 into slotSectionRow_1. It has to run after each change of rows_.
void SlotSettingsDialog::renumberRows()
{
    for (int i = 0; i < rowCount(); ++i) {
        const Row& row = rows_[std::size_t(i)];
        row.widget->setObjectName(QStringLiteral("slotSectionRow_%1").arg(i));
        row.name->setObjectName(QStringLiteral("slotSectionNameField_%1").arg(i));
        row.count->setObjectName(QStringLiteral("slotSectionCountField_%1").arg(i));
        row.remove->setObjectName(QStringLiteral("slotSectionDeleteButton_%1").arg(i));
    }
}

void SlotSettingsDialog::fitToContent()
{
    // As tall as the content, but within the screen; the rows scroll beyond.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int available = screen ? screen->availableGeometry().height() * 85 / 100 : 720;
    const int content = column_->hasHeightForWidth() ? column_->heightForWidth(kSlotColumnWidth)
                                                     : column_->sizeHint().height();
    // 140 pixels are kept back for what lies outside the scroll area. A usable screen height of
    // 1000 gives 850 available and a limit of 710: content of 400 gets 400, content of 900 gets
    // 710 and scrolls. The inner max keeps the upper bound from falling below 120 on a very low
    // screen, because std::clamp is undefined when its lower bound exceeds the upper one.
    scroll_->setMinimumHeight(std::clamp(content, 120, std::max(120, available - 140)));
    adjustSize();
}

void SlotSettingsDialog::refreshSummary()
{
    totalLabel_->setText(QStringLiteral("Total: %1 %2 | Recommended: %3")
                             .arg(currentTotal())
                             .arg(qs(businessPresetSlotTermPlural(input_.businessPreset)))
                             .arg(input_.profile.recommendedSlotCount));
    const bool warn = isAboveRecommendation();
    // isHidden() tells the warning's own state, whereas isVisible() would stay false until the
    // dialog itself is shown. Equal values mean a flip: hidden but now wanted, or shown but no
    // longer wanted.
    const bool changed = warning_->isHidden() == warn;
    warning_->setVisible(warn);
    // Typing refits the window only when the warning flips, so the dialog does not resize at each
    // key. fitted_ forces the first fit: a new frame counts as hidden, so a total within the
    // recommendation would flip nothing.
    if (changed || !fitted_) {
        fitted_ = true;
        fitToContent();
    }
}

std::optional<SlotSettingsResult> showSlotSettingsDialog(QWidget* parent, const SlotSettingsDialogInput& input)
{
    QPointer<SlotSettingsDialog> dialog = new SlotSettingsDialog(input, parent ? parent->window() : nullptr);
    dialog->exec();
    // The dialog goes with its window if the screen closes meanwhile.
    if (!dialog)
        return std::nullopt;
    // Copied, because settingsResult() returns a reference into the dialog, which is deleted next.
    std::optional<SlotSettingsResult> result = dialog->settingsResult();
    delete dialog;
    return result;
}

} // namespace billing_dashboard_screen
