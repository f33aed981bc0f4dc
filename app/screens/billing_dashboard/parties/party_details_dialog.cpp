#include "screens/billing_dashboard/parties/party_details_dialog.h"

#include "screens/billing_dashboard/core/dashboard_dialog_kit.h"
#include "screens/billing_dashboard/parties/logic/party_rules.h"
#include "utils/billing_formatters.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace billing_parties {

namespace kit = billing_dashboard_screen::dialog_kit;
using kit::qText;

// HOOK(party details): the full details with the ledger flow, print, share
// and reminder belong to the party details dialog; this one shows the
// balance and offers the actions the party list carries out.
std::optional<std::string> showPartyDetailsDialog(QWidget* parent, const PartyDetailsSummary& summary)
{
    const BillingParty& party = summary.party;
    const bool supplier = party.type == BillingPartyType::supplier;
    QDialog dialog(parent ? parent->window() : nullptr);
    QVBoxLayout* column = kit::prepareDialog(dialog, "partyDetailsDialog", qText(party.name), 440);
    column->addWidget(kit::label(&dialog, "partyDetailsKind",
                                 qText(partyKindWord(party.type))
                                     + (party.phone.empty() ? QString() : QStringLiteral(" | ") + qText(party.phone)),
                                 "muted"));
    column->addWidget(kit::label(&dialog, "partyDetailsBalance",
                                 (supplier ? QStringLiteral("Payable ") : QStringLiteral("Outstanding "))
                                     + qText(billing_formatters::formatRupees(summary.balance)),
                                 "", true));
    column->addWidget(kit::label(&dialog, "partyDetailsMetric", qText(summary.metricText), "caption"));

    std::optional<std::string> answer;
    auto* actions = new QHBoxLayout;
    const auto addAction = [&](const char* name, const QString& text, const char* word, bool enabled) {
        auto* button = kit::textButton(&dialog, name, text);
        button->setEnabled(enabled);
        QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, &answer, word] {
            answer = word;
            dialog.accept();
        });
        actions->addWidget(button);
    };
    addAction("partyDetailsEditButton", QStringLiteral("Edit"), "edit", true);
    if (supplier) {
        addAction("partyDetailsReturnButton", QStringLiteral("Return"), "purchase_return", summary.purchaseCount > 0);
        addAction("partyDetailsPayButton", QStringLiteral("Pay"), "pay_supplier", summary.balance > 0);
    } else {
        addAction("partyDetailsCollectButton", QStringLiteral("Collect"), "collect", true);
    }
    actions->addStretch(1);
    addAction("partyDetailsCloseButton", QStringLiteral("Close"), "close", true);
    column->addLayout(actions);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return answer;
}

} // namespace billing_parties
