/*
 * Runs a modal dialog that answers with one borrower, either picked from a searchable list or
 * typed in as a new one. The search text and the selected id are the state: a change of either
 * runs the `rebuild` closure, which filters the borrowers, replaces the rows and updates the
 * selected line. Save hands the selection and the typed fields to borrowerFromPicker(), which
 * yields a borrower or a message to show. The closures hold references to locals of the function,
 * which works because exec() blocks until the dialog is closed.
 */
#include "screens/billing_dashboard/shared/borrower_picker_dialog.h"

#include "components/overlay_message.h"
#include "screens/billing_dashboard/shared/dashboard_dialog_kit.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/borrower_search_tile.h"
#include "screens/billing_dashboard/shared/logic/borrower_collections.h"
#include "screens/billing_dashboard/shared/logic/party_rules.h"
#include "screens/billing_dashboard/shared/search_list_keys.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace billing_parties {

namespace kit = billing_dashboard_screen::dialog_kit;
using kit::qText;
using namespace billing_dashboard_screen;

std::optional<BillingParty> showBorrowerPickerDialog(QWidget* parent, const std::vector<BillingParty>& borrowers)
{
    QDialog dialog(parent ? parent->window() : nullptr);
    QVBoxLayout* column = kit::prepareDialog(dialog, "borrowerPickerDialog", QStringLiteral("Credit bill borrower"), 420);
    // The selection is kept as an id, not as a row or a pointer, because a rebuild replaces the
    // rows.
    std::optional<std::string> selectedId;
    // These stay null when there are no borrowers; `rebuild` then returns early on the null
    // listLayout and the search signal is not connected.
    QLineEdit* search = nullptr;
    QVBoxLayout* listLayout = nullptr;
    QLabel* selectedLine = nullptr;
    QWidget* list = nullptr;
    SearchListKeys* listKeys = nullptr;

    if (!borrowers.empty()) {
        column->addWidget(kit::label(&dialog, "borrowerPickerSearchHeading",
                                     QStringLiteral("Search existing borrower"), "", true));
        search = kit::field(&dialog, column, "borrowerPickerSearchField", QStringLiteral("Search by name or mobile"));
        auto* scroll = new QScrollArea(&dialog);
        scroll->setObjectName("borrowerPickerScroll");
        scroll->setWidgetResizable(true);
        scroll->setMaximumHeight(180);
        // The rows are the Tab stop and the arrows theirs.
        scroll->setFocusPolicy(Qt::NoFocus);
        scroll->setStyleSheet(QStringLiteral("QScrollArea#borrowerPickerScroll { border: 1px solid %1;"
                                             " border-radius: 8px; }")
                                  .arg(cssColor(pcSectionBorderColor())));
        list = new QWidget(scroll);
        listLayout = new QVBoxLayout(list);
        listLayout->setContentsMargins(0, 0, 0, 0);
        listLayout->setSpacing(0);
        scroll->setWidget(list);
        column->addWidget(scroll);
        listKeys = new SearchListKeys(&dialog, search);
        selectedLine = kit::label(&dialog, "borrowerPickerSelectedLine", QString(), "", true);
        selectedLine->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(pcBorrowerTextColor())));
        column->addWidget(selectedLine);
        auto* divider = new QFrame(&dialog);
        divider->setFrameShape(QFrame::HLine);
        column->addWidget(divider);
    }
    column->addWidget(kit::label(&dialog, "borrowerPickerAddHeading",
                                 borrowers.empty() ? QStringLiteral("Add borrower") : QStringLiteral("Or add new borrower"),
                                 "", true));
    QLineEdit* name = kit::field(&dialog, column, "borrowerPickerNameField", QStringLiteral("Borrower name"));
    QLineEdit* phone = kit::field(&dialog, column, "borrowerPickerPhoneField", QStringLiteral("Mobile number"));
    // The hint only guides the on-screen keyboard. It does not check what is typed, so the text
    // reaches borrowerFromPicker() as entered.
    phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    QPushButton* save = kit::addCancelAndSave(dialog, column, "borrowerPickerCancelButton", "borrowerPickerSaveButton", QStringLiteral("Save Credit"));

    // Declared before it is assigned so that the body can name it: a tapped row queues another run
    // of the same closure.
    std::function<void()> rebuild;
    rebuild = [&] {
        if (!listLayout)
            return;
        // takeAt() hands over the layout item but not its widget, so both are released here.
        // deleteLater() leaves the widget alive until control is back in the event loop. The
        // stretch at the end has no widget.
        while (QLayoutItem* item = listLayout->takeAt(0)) {
            if (QWidget* widget = item->widget())
                widget->deleteLater();
            delete item;
        }
        // A selection dropped below does not come back when the search text is cleared; the row
        // has to be tapped again.
        const std::vector<BillingParty> shown = filterBorrowers(borrowers, search->text().toStdString());
        // A selection the search no longer shows is dropped.
        if (selectedId && std::none_of(shown.begin(), shown.end(),
                                       [&](const BillingParty& p) { return p.id == *selectedId; }))
            selectedId.reset();
        if (shown.empty())
            listLayout->addWidget(kit::label(list, "borrowerPickerEmptyLabel",
                                             QStringLiteral("No borrower found. Add a new borrower below."), "muted"));
        QList<QWidget*> tiles;
        QWidget* selectedTile = nullptr;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (i > 0) {
                auto* divider = new QFrame(list);
                divider->setFrameShape(QFrame::HLine);
                listLayout->addWidget(divider);
            }
            // A copy, since `shown` ends with this run while the tap handler lives on with its
            // tile.
            const std::string id = shown[i].id;
            auto* tile = new BorrowerSearchTile(shown[i], selectedId == id, [&, id] {
                selectedId = id;
                // Queued so that the tap handler returns before the rows, its own tile among them,
                // are replaced.
                QMetaObject::invokeMethod(&dialog, rebuild, Qt::QueuedConnection);
            }, list);
            listLayout->addWidget(tile);
            tiles.append(tile);
            if (tile->isSelected())
                selectedTile = tile;
        }
        listLayout->addStretch(1);
        // Rows added to a shown list are shown only later by the layout; the
        // current one is brought into sight now.
        for (QWidget* tile : tiles)
            tile->show();
        listLayout->activate();
        listKeys->setRows(tiles, selectedTile);
        // Looked up in the full list by id; without a selection the test fails for each borrower
        // and the line is hidden.
        const auto selected = std::find_if(borrowers.begin(), borrowers.end(),
                                           [&](const BillingParty& p) { return selectedId && p.id == *selectedId; });
        selectedLine->setVisible(selected != borrowers.end());
        if (selected != borrowers.end())
            selectedLine->setText(QStringLiteral("Selected: ") + qText(selected->name));
    };
    rebuild();
    if (search)
        QObject::connect(search, &QLineEdit::textChanged, &dialog, [&] { rebuild(); });

    std::optional<BillingParty> answer;
    QObject::connect(save, &QPushButton::clicked, &dialog, [&] {
        // Without a borrower the message is shown and the dialog stays open with its fields as
        // they were, so the entry can be corrected.
        BorrowerPickOutcome outcome =
            borrowerFromPicker(borrowers, selectedId, name->text().toStdString(), phone->text().toStdString());
        if (!outcome.borrower) {
            showOverlayMessage(&dialog, qText(outcome.message));
            return;
        }
        answer = std::move(outcome.borrower);
        dialog.accept();
    });
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return answer;
}

} // namespace billing_parties
