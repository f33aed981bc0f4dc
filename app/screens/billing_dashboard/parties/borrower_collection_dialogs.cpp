/*
 * Runs two modal dialogs for taking money from a borrower: one picks who pays, the other records
 * the payment. Both live on the stack, block in exec() and hand their result back through a local
 * optional that a slot fills before the dialog is accepted; any other ending returns nullopt. The
 * picker rebuilds its rows whenever the search text changes, while the entry dialog leaves
 * checking the input to collectionFromEntry and saving to the dialog kit.
 */
#include "screens/billing_dashboard/parties/borrower_collection_dialogs.h"

#include "components/overlay_message.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/dashboard_dialog_kit.h"
#include "screens/billing_dashboard/shared/borrower_search_tile.h"
#include "screens/billing_dashboard/shared/search_list_keys.h"
#include "screens/billing_dashboard/shared/tappable_frame.h"
#include "models/billing_formatters.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace billing_parties {

namespace kit = billing_dashboard_screen::dialog_kit;
using kit::qText;
using namespace billing_dashboard_screen;

namespace {

// Upper limit for the list area in the picker: longer results scroll inside it, shorter ones
// shrink it to fit.
constexpr int kPickerListMaxHeight = 320;

// One picker row; a click, or Enter or Space on it, answers its option.
class CollectionOptionRow : public TappableFrame
{
public:
    CollectionOptionRow(const BorrowerCollectionOption& option, std::function<void()> onTap, QWidget* parent)
        : TappableFrame(std::move(onTap), parent)
    {
        setObjectName("collectionOptionRow");
        const DashboardColors c = dashboardColors();
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 6, 10, 6);
        QVBoxLayout* texts = borrowerRowTexts(this, option.borrower, QStringLiteral("collectionOptionName"),
                                              QStringLiteral("collectionOptionPhone"));
        row->addLayout(texts, 1);
        // Whole rupees for display only: 248.50 shows as Rs 249, while the option handed back
        // keeps the exact outstanding.
        auto* amount = new QLabel(QStringLiteral("Rs %1").arg(std::round(option.outstanding), 0, 'f', 0), this);
        amount->setObjectName("collectionOptionAmount");
        // Dark green, lifted on the dark appearance so it stays readable.
        amount->setStyleSheet(QStringLiteral("font-weight: bold; color: %1;")
                                  .arg(c.light ? QStringLiteral("#1B5E20") : QStringLiteral("#66BB6A")));
        row->addWidget(amount);
    }
};

} // namespace

std::optional<BorrowerCollectionOption> showBorrowerCollectionPickerDialog(
    QWidget* parent, const std::vector<BorrowerCollectionOption>& options)
{
    // A null parent is allowed and gives a dialog without an owner; otherwise the owner is the
    // top-level window, not the widget that asked.
    QDialog dialog(parent ? parent->window() : nullptr);
    QVBoxLayout* column =
        kit::prepareDialog(dialog, "borrowerCollectionPickerDialog", QStringLiteral("Collect borrower payment"), 420);
    QLineEdit* search = kit::field(&dialog, column, "collectionPickerSearchField",
                                   QStringLiteral("Search borrower by name or mobile"));
    kit::addSearchIcon(search);
    auto* scroll = new QScrollArea(&dialog);
    scroll->setObjectName("collectionPickerScroll");
    scroll->setWidgetResizable(true);
    // The rows are the Tab stop and the arrows theirs.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* list = new QWidget(scroll);
    list->setObjectName("collectionPickerList");
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    scroll->setWidget(list);
    column->addWidget(scroll);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = kit::textButton(&dialog, "collectionPickerCancelButton", QStringLiteral("Cancel"));
    actions->addWidget(cancel);
    column->addLayout(actions);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    // Created once for the dialog; each rebuild hands it the current rows, because the earlier
    // ones are on their way to deletion.
    auto* listKeys = new SearchListKeys(&dialog, search);

    std::optional<BorrowerCollectionOption> answer;
    // Discards the current rows and builds new ones from the search text. It holds locals by
    // reference, which works because exec() keeps this function's frame alive for as long as the
    // user can type or click.
    const auto rebuild = [&] {
        // Taking item 0 moves the others down, so the loop ends when the layout is empty. An item
        // taken out still leaves its widget as a child of `list`, so the widget needs its own
        // deletion, deferred in case one of its events is still running. The trailing stretch is
        // an item without a widget.
        while (QLayoutItem* item = listLayout->takeAt(0)) {
            if (QWidget* widget = item->widget())
                widget->deleteLater();
            delete item;
        }
        const std::vector<BorrowerCollectionOption> shown =
            filterCollectionOptions(options, search->text().toStdString());
        // With no match the label stands in for the rows, and `rows` stays empty, so the key
        // handling gets nothing to move to.
        if (shown.empty())
            listLayout->addWidget(
                kit::label(list, "collectionPickerEmptyLabel", qText(std::string(kNoMatchingBorrowerText)), "muted"));
        QList<QWidget*> rows;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (i > 0) {
                auto* divider = new QFrame(list);
                divider->setFrameShape(QFrame::HLine);
                listLayout->addWidget(divider);
            }
            // Each row captures its own copy, because `shown` is gone when this rebuild ends and
            // the click comes later.
            const BorrowerCollectionOption option = shown[i];
            auto* row = new CollectionOptionRow(option, [&dialog, &answer, option] {
                // The answer has to be set before accept(), which makes exec() return to the code
                // that reads it.
                answer = option;
                dialog.accept();
            }, list);
            listLayout->addWidget(row);
            rows.append(row);
        }
        // Takes up spare height below the rows, so that a few matches stay at the top instead of
        // spreading out.
        listLayout->addStretch(1);
        // A layout leaves hidden widgets out of its size hint, and a child added to a visible
        // parent starts hidden. Without show() here the rows of a later search would be missing
        // from the height measured below.
        for (int i = 0; i < listLayout->count(); ++i)
            if (QWidget* row = listLayout->itemAt(i)->widget())
                row->show();
        // Recomputes the layout at once rather than at the next event, so the size hint counts the
        // new rows.
        listLayout->activate();
        // A hint of 150 gives an area 152 high; a hint of 500 is cut to 320 and scrolls.
        scroll->setFixedHeight(std::min(kPickerListMaxHeight, list->sizeHint().height() + 2));
        listKeys->setRows(rows);
    };
    // Fills the list for the initial search text, since textChanged fires only on a later edit.
    rebuild();
    QObject::connect(search, &QLineEdit::textChanged, &dialog, rebuild);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return answer;
}

std::optional<BillingCollection> showBorrowerCollectionDialog(QWidget* parent, const BillingParty& borrower,
                                                              double outstanding, const BillingDateTime& date,
                                                              const kit::SaveRecord<BillingCollection>& saveRecord)
{
    QDialog dialog(parent ? parent->window() : nullptr);
    QVBoxLayout* column = kit::prepareDialog(dialog, "borrowerCollectionDialog",
                                             QStringLiteral("Collect from ") + qText(borrower.name), 400);
    const DashboardColors c = dashboardColors();
    auto* panel = kit::label(&dialog, "collectionOutstandingLabel",
                             QStringLiteral("Outstanding Rs ") + qText(billing_formatters::formatTwoDecimals(outstanding)),
                             "", true);
    panel->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid %2; border-radius: 10px;"
                                        " padding: 10px; color: %3; font-weight: bold;")
                             .arg(cssColor(c.borrowerPanel), cssColor(c.borrowerAccent), cssColor(c.borrowerText)));
    column->addWidget(panel);
    QLineEdit* amount = kit::field(&dialog, column, "collectionAmountField", QStringLiteral("Collected amount"));
    // The suggested amount is ordinary text that the user may overwrite; the save handler reads
    // whatever the field holds then.
    amount->setText(qText(initialCollectionAmountText(outstanding)));
    amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    column->addWidget(kit::label(&dialog, "collectionModeLabel", QStringLiteral("Payment mode"), "caption"));
    auto* mode = new QComboBox(&dialog);
    mode->setObjectName("collectionModeCombo");
    // Each item pairs a visible name with the value that is recorded. The save handler reads
    // currentData(), so the wording can change without altering the stored mode.
    mode->addItem(QStringLiteral("Cash"), QStringLiteral("cash"));
    mode->addItem(QStringLiteral("UPI"), QStringLiteral("upi"));
    column->addWidget(mode);
    QLineEdit* note = kit::field(&dialog, column, "collectionNoteField", QStringLiteral("Note optional"));
    QPushButton* save = kit::addCancelAndSave(dialog, column, "collectionCancelButton", "collectionSaveButton", QStringLiteral("Save Collection"));

    std::optional<BillingCollection> answer;
    // Reads the fields afresh on each click, so an entry that was refused can be corrected and
    // tried again in the same dialog.
    QObject::connect(save, &QPushButton::clicked, &dialog, [&] {
        const CollectionOutcome outcome =
            collectionFromEntry(borrower, outstanding, date,
                                {amount->text().toStdString(), mode->currentData().toString().toStdString(),
                                 note->text().toStdString()});
        if (!outcome.collection) {
            showOverlayMessage(&dialog, qText(outcome.message));
            return;
        }
        // Set before the save is attempted, because acceptWhenSaved may end the dialog. After a
        // refused save it stays set, but it is returned only once exec() reports Accepted, and the
        // next valid click overwrites it.
        answer = outcome.collection;
        kit::acceptWhenSaved(dialog, *answer, saveRecord);
    });
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return answer;
}

} // namespace billing_parties
