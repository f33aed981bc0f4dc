/*
 * Asks for a slot's new name, for a target slot or for consent to a merge, and returns the answer
 * without changing any slot itself. Each dialog lives on the heap behind a QPointer, because the
 * event loop inside exec() can outlast the window that owns it; every function checks the pointer
 * after exec() before deleting. The handlers write to locals of the waiting function, so the
 * answer survives the dialog. ChipFlowLayout wraps the target buttons into lines and also tells
 * showSlotTargetDialog() how tall they will be.
 */
#include "screens/billing_dashboard/shared/slot_operation_dialogs.h"

#include "components/modal_dialog.h"
#include "screens/billing_dashboard/shared/dashboard_dialog_kit.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/logic/slot_operations_logic.h"
#include "screens/billing_dashboard/shared/view_kit.h"
#include "components/literal_text.h"

#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace billing_dashboard_screen {

namespace {

void prepareDialog(QDialog& dialog, const char* objectName, const QString& title)
{
    dialog.setObjectName(QString::fromLatin1(objectName));
    dialog.setWindowTitle(title);
    dialog.setModal(true);
    dialog.setAttribute(Qt::WA_StyledBackground);
    // The style sheet is built for the dialog's object name, which is why the name has to be set
    // first.
    dialog.setStyleSheet(detail::slotDialogStyleSheet(dialog.objectName()));
}

} // namespace

namespace detail {

ChipFlowLayout::ChipFlowLayout(QWidget* parent, int spacing) : QLayout(parent), spacing_(spacing)
{
    // place() works on the full rectangle and does not subtract margins, so they are set to zero
    // to keep the layout's stated margins in line with what it does.
    setContentsMargins(0, 0, 0, 0);
}

ChipFlowLayout::~ChipFlowLayout()
{
    // takeAt() returns null once the list is empty, which ends the loop. Deleting an item frees
    // only the layout's wrapper; the buttons themselves belong to their parent widget.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void ChipFlowLayout::addItem(QLayoutItem* item)
{
    // QLayout::addWidget() ends up here with a new wrapper item, which this layout owns from now
    // on.
    items_.push_back(item);
}

int ChipFlowLayout::count() const
{
    return int(items_.size());
}

QLayoutItem* ChipFlowLayout::itemAt(int index) const
{
    // Qt walks a layout by raising the index until it gets null, so an index out of range must
    // give null rather than fail.
    return index >= 0 && index < count() ? items_[std::size_t(index)] : nullptr;
}

// The item leaves the list without being deleted; the caller owns it from here.
QLayoutItem* ChipFlowLayout::takeAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem* item = items_[std::size_t(index)];
    items_.erase(items_.begin() + index);
    return item;
}

int ChipFlowLayout::heightForWidth(int width) const
{
    // A dry run of the same placement that setGeometry() uses, so the measured height cannot drift
    // from the real one. The height of 0 passed in does not matter, as place() never reads it.
    return place(QRect(0, 0, width, 0), false);
}

QSize ChipFlowLayout::sizeHint() const
{
    return minimumSize();
}

// The size of the largest single item, since the layout can shrink to one chip per line.
// sizeHint() returns the same, so neither tells the height of the wrapped lines; that has to come
// from heightForWidth().
QSize ChipFlowLayout::minimumSize() const
{
    QSize size;
    for (QLayoutItem* item : items_)
        size = size.expandedTo(item->minimumSize());
    return size;
}

void ChipFlowLayout::setGeometry(const QRect& rect)
{
    // The base class records the rectangle, which geometry() reports later.
    QLayout::setGeometry(rect);
    place(rect, true);
}

// Walks the items from left to right, starts a new line when one does not fit, and returns the
// total height used. With width 100, spacing 8 and three chips of 40 by 26, the first two start at
// 0 and 48; the third would end at 136, so it moves to y 34 and the result is 60.
int ChipFlowLayout::place(const QRect& rect, bool apply) const
{
    int x = rect.x();
    int y = rect.y();
    int lineHeight = 0;
    for (QLayoutItem* item : items_) {
        const QSize hint = item->sizeHint();
        // The first item of a line never wraps, so a chip wider than the whole rectangle overflows
        // instead of leaving an empty line. QRect::right() is the last pixel inside, hence the 1
        // added to get the edge.
        if (x > rect.x() && x + hint.width() > rect.right() + 1) {
            x = rect.x();
            y += lineHeight + spacing_;
            lineHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + spacing_;
        lineHeight = std::max(lineHeight, hint.height());
    }
    // No spacing is added after the last line, and a layout without items gives 0.
    return y + lineHeight - rect.y();
}

QString slotDialogStyleSheet(const QString& dialogObjectName)
{
    return dialog_kit::dialogStyleSheet(dialogObjectName);
}

} // namespace detail

// An empty string and nullopt mean different things here: Clear answers with an empty label, while
// Cancel or closing gives no answer. Saving an emptied field has the same result as Clear, and the
// typed text is returned without trimming.
std::optional<std::string> showSlotRenameDialog(QWidget* parent, int slot, const std::string& currentLabel,
                                                const std::string& businessPreset)
{
    const QString title = QString::fromStdString(slotRenameTitle(businessPreset, slot));
    QPointer<QDialog> dialog = new QDialog(parent ? parent->window() : nullptr);
    prepareDialog(*dialog, "slotRenameDialog", title);
    dialog->setMinimumWidth(400);

    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 22, 24, 16);
    layout->setSpacing(8);
    layout->addWidget(dialog_kit::label(dialog, "slotRenameTitle", title, "title"));
    layout->addSpacing(6);
    layout->addWidget(dialog_kit::label(dialog, "slotRenameFieldLabel",
                                QString::fromStdString(slotRenameFieldLabel(businessPreset)), "caption"));
    auto* field = new QLineEdit(QString::fromStdString(currentLabel), dialog);
    field->setObjectName("slotRenameField");
    // Qt cuts text that is already too long, so a longer current label appears shortened and would
    // be saved that way. The limit counts UTF-16 units, so the UTF-8 string returned can have more
    // bytes.
    field->setMaxLength(kSlotLabelMaxLength);
    layout->addWidget(field);
    layout->addWidget(dialog_kit::label(dialog, "slotRenameExample", QString::fromStdString(slotRenameExample(businessPreset)),
                                "caption"));
    layout->addSpacing(8);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(6);
    actions->addStretch(1);
    QPushButton* cancel = dialog_kit::textButton(dialog, "slotRenameCancelButton", QStringLiteral("Cancel"));
    QPushButton* clear = dialog_kit::textButton(dialog, "slotRenameClearButton", QStringLiteral("Clear"));
    QPushButton* save = dialog_kit::filledButton(dialog, "slotRenameSaveButton", QStringLiteral("Save"));
    // Enter in the text field triggers the default button, so a name can be typed and saved
    // without the mouse.
    save->setDefault(true);
    actions->addWidget(cancel);
    actions->addWidget(clear);
    actions->addWidget(save);
    layout->addLayout(actions);

    std::optional<std::string> answer;
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(clear, &QPushButton::clicked, dialog, [&answer, dialog] {
        answer = std::string();
        dialog->accept();
    });
    QObject::connect(save, &QPushButton::clicked, dialog, [&answer, dialog, field] {
        answer = field->text().toStdString();
        dialog->accept();
    });

    field->setFocus();
    // With the whole label selected, typing replaces the old name at once.
    field->selectAll();
    const int code = dialog->exec();
    // The dialog goes with its window if the screen closes meanwhile.
    if (!dialog)
        return std::nullopt;
    delete dialog;
    return code == QDialog::Accepted ? answer : std::nullopt;
}

std::optional<int> showSlotTargetDialog(QWidget* parent, const SlotTargetDialogInput& input)
{
    const DashboardColors c = dashboardColors();
    const QString title = QString::fromStdString(input.title);
    QPointer<QDialog> dialog = new QDialog(parent ? parent->window() : nullptr);
    prepareDialog(*dialog, "slotTargetDialog", title);
    constexpr int kDialogWidth = 600;
    constexpr int kMargin = 24;
    // A fixed width makes the wrapping predictable: the chip area's height is worked out below
    // before anything is shown.
    dialog->setFixedWidth(kDialogWidth);

    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(kMargin, 22, kMargin, 16);
    layout->setSpacing(12);
    layout->addWidget(dialog_kit::label(dialog, "slotTargetTitle", title, "title"));

    std::optional<int> chosen;
    QPushButton* firstChip = nullptr;
    const std::vector<SlotTargetChoice> choices =
        slotTargetChoices(input.slotCount, input.currentSlot, input.slotLabels, input.drafts, input.activeTargetsOnly,
                          input.businessPreset);
    if (choices.empty()) {
        layout->addWidget(dialog_kit::label(dialog, "slotTargetEmptyLabel",
                                    QString::fromStdString(noSlotTargetMessage(input.activeTargetsOnly,
                                                                                input.businessPreset)),
                                    "muted"));
    } else {
        // Created without a parent because the scroll area takes ownership in setWidget() below.
        auto* chipsHost = new QWidget;
        chipsHost->setObjectName("slotTargetChips");
        auto* flow = new detail::ChipFlowLayout(chipsHost, 8);
        // The focus border is one pixel thicker and its padding one pixel smaller on each side: 1
        // + 5 equals 2 + 4, and 1 + 14 equals 2 + 13. A chip thus keeps its size when focused and
        // the lines do not reflow.
        const QString chipStyle =
            QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid %3; border-radius: 13px;"
                           " padding: 5px 14px; }"
                           "QPushButton:hover { border-color: %4; }"
                           "QPushButton:focus { border: 2px solid %4; padding: 4px 13px; }")
                .arg(cssColor(c.surfaceAlt), cssColor(c.text), cssColor(c.slotBorder), cssColor(c.accentStrong));
        for (const SlotTargetChoice& choice : choices) {
            auto* chip = new QPushButton(literalButtonText(QString::fromStdString(choice.text)), chipsHost);
            chip->setObjectName(QStringLiteral("slotTargetChip_%1").arg(choice.slot));
            chip->setStyleSheet(chipStyle);
            chip->setAutoDefault(false);
            chip->setCursor(Qt::PointingHandCursor);
            // The handler gets its own copy of the slot number, since the list of choices is local
            // to this function and the loop variable ends with each pass.
            const int slot = choice.slot;
            QObject::connect(chip, &QPushButton::clicked, dialog, [&chosen, dialog, slot] {
                chosen = slot;
                dialog->accept();
            });
            flow->addWidget(chip);
            if (!firstChip)
                firstChip = chip;
        }
        auto* scroll = new QScrollArea(dialog);
        scroll->setObjectName("slotTargetScroll");
        // The chip host follows the width of the viewport, so the flow layout wraps to the room
        // there is and no horizontal scroll bar is needed.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(chipsHost);
        // A hundred chips must not push the dialog off the screen.
        const QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
        // At most 55 percent of the usable screen height, but no less than 200: a height of 1000
        // allows 550, one of 300 would give 165 and is raised to 200. Without any screen the limit
        // is 420.
        const int maxHeight = screen ? std::max(200, screen->availableGeometry().height() * 55 / 100) : 420;
        // The chips' size depends on their style sheet: polish them first.
        for (QPushButton* chip : chipsHost->findChildren<QPushButton*>())
            chip->ensurePolished();
        // The width left between the margins is 600 - 48 = 552, the same width the chips get in
        // the dialog while no scroll bar is shown.
        const int wanted = flow->heightForWidth(kDialogWidth - 2 * kMargin);
        scroll->setFixedHeight(std::min(wanted, maxHeight));
        // When everything fits, the bar is switched off entirely, so it cannot appear and take
        // width from the chips.
        scroll->setVerticalScrollBarPolicy(wanted > maxHeight ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        layout->addWidget(scroll);
    }

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    QPushButton* cancel = dialog_kit::textButton(dialog, "slotTargetCancelButton", QStringLiteral("Cancel"));
    actions->addWidget(cancel);
    layout->addLayout(actions);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // The keys start on the first target, or on Cancel when there is none:
    // opened from the keyboard, the dialog answers Enter and Space at once
    // instead of waiting for a Tab.
    (firstChip ? firstChip : cancel)->setFocus(Qt::OtherFocusReason);

    // Runs last, once the scroll area has its fixed height, so the dialog's height matches its
    // final contents.
    dialog->adjustSize();
    const int code = dialog->exec();
    if (!dialog)
        return std::nullopt;
    delete dialog;
    return code == QDialog::Accepted ? chosen : std::nullopt;
}

bool confirmSlotMerge(QWidget* parent, const std::string& sourceLabel, const std::string& targetLabel)
{
    // A string view need not end in a null character, so its length is passed along.
    const QString title = QString::fromLatin1(kMergeConfirmTitle.data(), int(kMergeConfirmTitle.size()));
    QPointer<ModalDialog> dialog = new ModalDialog(parent ? parent->window() : nullptr);
    prepareDialog(*dialog, "slotMergeConfirmDialog", title);
    dialog->setMinimumWidth(380);
    dialog->setMaximumWidth(520);

    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 22, 24, 16);
    layout->setSpacing(12);
    layout->addWidget(dialog_kit::label(dialog, "slotMergeConfirmTitle", title, "title"));
    layout->addWidget(dialog_kit::label(dialog, "slotMergeConfirmText",
                                QString::fromStdString(mergeConfirmText(sourceLabel, targetLabel)), "muted"));
    layout->addSpacing(6);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(6);
    actions->addStretch(1);
    QPushButton* cancel = dialog_kit::textButton(dialog, "slotMergeConfirmCancelButton", QStringLiteral("Cancel"));
    QPushButton* merge = dialog_kit::filledButton(dialog, "slotMergeConfirmMergeButton", QStringLiteral("Merge"));
    // Enter must not merge by accident: the focus starts on Cancel.
    merge->setAutoDefault(false);
    actions->addWidget(cancel);
    actions->addWidget(merge);
    layout->addLayout(actions);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(merge, &QPushButton::clicked, dialog, &QDialog::accept);

    cancel->setFocus();
    const int code = dialog->exec();
    // If the dialog was destroyed while it was open, the merge counts as not confirmed, just like
    // Cancel.
    if (!dialog)
        return false;
    delete dialog;
    return code == QDialog::Accepted;
}

} // namespace billing_dashboard_screen
