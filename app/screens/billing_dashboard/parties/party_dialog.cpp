/*
 * Runs a modal form for one supplier or borrower and gives back the finished party, or nothing
 * when the user leaves without saving. The party's type settles the wording and the panel colours.
 * Each press of Save puts the typed text through partyFromEntry(): a rejected entry shows its
 * message over the form, an accepted one is kept in a local that is returned once exec() ends with
 * Accepted.
 */
#include "screens/billing_dashboard/parties/party_dialog.h"

#include "components/overlay_message.h"
#include "screens/billing_dashboard/shared/dashboard_dialog_kit.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/logic/party_rules.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace billing_parties {

namespace kit = billing_dashboard_screen::dialog_kit;
using kit::qText;
using namespace billing_dashboard_screen;

std::optional<BillingParty> showPartyDialog(QWidget* parent, const BillingParty* party, std::string_view partyType,
                                            SaveParty saveParty)
{
    // An existing party's own type wins over partyType. The form only displays the type, so an
    // edit cannot turn a supplier into a borrower.
    const std::string type = party ? party->type : std::string(partyType);
    const bool supplier = type == BillingPartyType::supplier;
    const QString kind = qText(partyKindWord(type));
    QDialog dialog(parent ? parent->window() : nullptr);
    QVBoxLayout* column =
        kit::prepareDialog(dialog, "partyDialog", (party ? QStringLiteral("Edit ") : QStringLiteral("Add ")) + kind, 400);
    const DashboardColors c = dashboardColors();
    auto* typePanel = kit::label(&dialog, "partyTypePanel", QStringLiteral("Type: ") + kind, "", true);
    typePanel->setStyleSheet(
        QStringLiteral("background-color: %1; border: 1px solid %2; border-radius: 10px; padding: 10px; color: %3;"
                       " font-weight: bold;")
            .arg(cssColor(supplier ? c.supplierPanel : c.borrowerPanel),
                 cssColor(supplier ? c.supplierAccent : c.borrowerAccent),
                 cssColor(supplier ? c.supplierText : c.borrowerText)));
    column->addWidget(typePanel);
    QLineEdit* name = kit::field(&dialog, column, "partyNameField", QStringLiteral("Name"));
    QLineEdit* phone = kit::field(&dialog, column, "partyPhoneField",
                                  supplier ? QStringLiteral("Phone optional") : QStringLiteral("Mobile number"));
    phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    if (party) {
        name->setText(qText(party->name));
        phone->setText(qText(party->phone));
    }
    QPushButton* save = kit::addCancelAndSave(dialog, column, "partyCancelButton", "partySaveButton", QStringLiteral("Save"));

    std::optional<BillingParty> answer;
    // The lambda uses the locals by reference; exec() below keeps this frame alive for as long as
    // Save can be pressed.
    QObject::connect(save, &QPushButton::clicked, &dialog, [&] {
        PartyOutcome outcome = partyFromEntry(party, type, name->text().toStdString(), phone->text().toStdString());
        if (!outcome.party) {
            showOverlayMessage(&dialog, qText(outcome.message));
            return;
        }
        // Filled before the save has ended, so a refused save leaves a value here. That is why the
        // result of exec(), not answer, decides what is returned.
        answer = std::move(outcome.party);
        if (saveParty)
            kit::acceptOnceSaved(dialog, saveParty(*answer));
        else
            dialog.accept();
    });
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return answer;
}

} // namespace billing_parties
