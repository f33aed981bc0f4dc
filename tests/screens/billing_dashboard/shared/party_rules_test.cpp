/*
 * Checks the rules for entering borrowers and suppliers, paying or collecting against their
 * balances, and the figures on the party lists. Text as typed goes into a function that returns an
 * outcome: an empty message with a filled record on success, or the message to show. Saved records
 * then go into a snapshot or a PartyListData, whose totals, order and labels are read back.
 * Balances are kept in maps keyed by party id, so the ids of the test parties must agree with the
 * map keys.
 */
#include "screens/billing_dashboard/shared/logic/borrower_collections.h"
#include "screens/billing_dashboard/parties/logic/party_list_figures.h"
#include "screens/billing_dashboard/shared/logic/party_rules.h"

#include <gtest/gtest.h>

namespace party_rules_test {

using namespace billing_parties;

namespace {

// The arguments follow the field order of BillingParty: id, name, phone, type. All four are
// strings, so swapping two of them still compiles.
BillingParty party(std::string id, std::string name, std::string phone, std::string type)
{
    return BillingParty{std::move(id), std::move(name), std::move(phone), std::move(type)};
}

// Keeps the order of the parties, so comparing the result with a list of names checks sorting as
// well as filtering.
std::vector<std::string> namesOf(const std::vector<BillingParty>& parties)
{
    std::vector<std::string> names;
    for (const BillingParty& p : parties)
        names.push_back(p.name);
    return names;
}

} // namespace

TEST(PartyRules, PhoneAndNameRules)
{
    struct Case
    {
        const char* name;
        const char* type;
        const char* nameText;
        const char* phoneText;
        std::string_view message;
        const char* savedPhone;
    };
    // An empty message marks a case that must be accepted. The blank name case leaves the phone
    // blank too, so it shows that the name is checked before the mobile number. A phone of two
    // spaces counts as missing.
    const Case cases[] = {
        {"supplier without phone is kept", "supplier", "Ravi", "", "", ""},
        {"borrower without phone is refused", "borrower", "Asha", "  ", kEnterBorrowerMobileMessage, ""},
        {"blank name is refused first", "borrower", "   ", "", kEnterPartyNameMessage, ""},
        {"spaces around are dropped", "borrower", "  Asha ", " 98450 ", "", "98450"},
    };
    for (const Case& c : cases) {
        // A null first argument means a new party, which takes its type from the second argument
        // and must come back with an id of its own.
        const PartyOutcome outcome = partyFromEntry(nullptr, c.type, c.nameText, c.phoneText);
        EXPECT_EQ(outcome.message, c.message) << c.name;
        if (c.message.empty()) {
            ASSERT_TRUE(outcome.party) << c.name;
            EXPECT_EQ(outcome.party->phone, c.savedPhone) << c.name;
            EXPECT_EQ(outcome.party->type, c.type) << c.name;
            EXPECT_FALSE(outcome.party->id.empty()) << c.name;
        }
    }
    // An edited party keeps its id and type, whatever list opened it.
    const BillingParty supplier = party("s1", "Ravi", "", "supplier");
    // The edit leaves the phone empty while the list type is "borrower". It is accepted because
    // the kept type, supplier, needs no phone; judged as a borrower it would be refused with the
    // mobile number message.
    const PartyOutcome edited = partyFromEntry(&supplier, "borrower", "Ravi Traders", "");
    ASSERT_TRUE(edited.party);
    EXPECT_EQ(edited.party->id, "s1");
    EXPECT_EQ(edited.party->type, "supplier");
    EXPECT_EQ(partyKindWord(supplier.type), "Supplier");
}

TEST(PartyRules, UpsertPutsThePartyFirstAndDeleteRemovesOnlyIt)
{
    BillingStoreSnapshot::Changes changes;
    changes.parties = makeRecordList<BillingParty>(
        {std::make_shared<const BillingParty>(party("a", "A", "1", "borrower")),
         std::make_shared<const BillingParty>(party("b", "B", "2", "borrower"))});
    const BillingStoreSnapshot before = BillingStoreSnapshot::empty().copyWith(changes);
    // Party b is second before the edit and first after it, with a pushed down to second place.
    // The count stays at 2 because the matching id replaces the old record instead of adding one.
    const BillingStoreSnapshot edited = snapshotWithParty(before, party("b", "B2", "2", "borrower"));
    ASSERT_EQ(edited.parties->size(), 2u);
    EXPECT_EQ(edited.parties->at(0)->name, "B2");
    // This compares pointers: the untouched party a is the same shared record in both snapshots,
    // not a copy.
    EXPECT_EQ(edited.parties->at(1), before.parties->at(0));
    EXPECT_EQ(snapshotWithoutParty(before, "a").parties->size(), 1u);
    // Deleting an id that is not in the list leaves both parties in place.
    EXPECT_EQ(snapshotWithoutParty(before, "zz").parties->size(), 2u);
}

TEST(PartyRules, SupplierPaymentAmounts)
{
    const BillingParty supplier = party("s1", "Ravi", "", "supplier");
    struct Case
    {
        double payable;
        const char* amount;
        std::string message;
        double stored;
    };
    // The typed amount is stored unrounded, so 123.456 stays 123.456. Zero, negative, unreadable
    // and "nan" texts share one message. In the last row 10 is a valid amount, yet a payable of 0
    // gives the message for nothing to pay and not the one about exceeding the limit.
    const Case cases[] = {
        {800, "800.00", "", 800},
        {800, "123.456", "", 123.456},
        {800, "0", std::string(kEnterPaymentAmountMessage), 0},
        {800, "-1", std::string(kEnterPaymentAmountMessage), 0},
        {800, "abc", std::string(kEnterPaymentAmountMessage), 0},
        {800, "nan", std::string(kEnterPaymentAmountMessage), 0},
        {800, "800.01", "Amount cannot be more than payable Rs 800.00.", 0},
        {0, "10", std::string(kNoPayableMessage), 0},
    };
    for (const Case& c : cases) {
        // The note is passed with spaces around it and must be stored as "n".
        const SupplierPaymentOutcome outcome =
            supplierPaymentFromEntry(supplier, c.payable, BillingDateTime::local(2026, 3, 5), c.amount, "upi", " n ");
        EXPECT_EQ(outcome.message, c.message) << c.amount;
        if (c.message.empty()) {
            ASSERT_TRUE(outcome.payment);
            EXPECT_DOUBLE_EQ(outcome.payment->amount, c.stored);
            EXPECT_EQ(outcome.payment->paymentMode, "upi");
            EXPECT_EQ(outcome.payment->note, "n");
        }
    }
    // The prefilled text has two decimals so that it can be submitted as it stands. With nothing
    // owed, or a negative balance, the field starts empty.
    EXPECT_EQ(initialPaymentAmountText(800), "800.00");
    EXPECT_EQ(initialPaymentAmountText(0), "");
    EXPECT_EQ(initialPaymentAmountText(1234.5), "1234.50");
    EXPECT_EQ(initialPaymentAmountText(-5), "");
}

TEST(PartyRules, TheBalanceAsShownCanBeSettledInFull)
{
    // Sums of doubles land a hair below the paise they show: a credit
    // purchase of 1000.30 with 500.10 paid leaves 500.1999..., shown and
    // filled in as 500.20.
    const double owed = 1000.3 - 500.1;
    // Guards the premise of the test: if the difference did not fall below 500.2, the checks that
    // follow would pass even when the limit is compared unrounded.
    ASSERT_LT(owed, 500.2);
    const BillingDateTime date = BillingDateTime::local(2026, 3, 5);

    const BillingParty supplier = party("s1", "Ravi", "", "supplier");
    const std::string filled = initialPaymentAmountText(owed);
    EXPECT_EQ(filled, "500.20");
    const SupplierPaymentOutcome payment = supplierPaymentFromEntry(supplier, owed, date, filled, "cash", "");
    ASSERT_TRUE(payment.payment) << payment.message;
    EXPECT_DOUBLE_EQ(payment.payment->amount, 500.2);
    // Rounding the limit to paise must not loosen it further: 500.20 is accepted and one paisa
    // more is refused.
    EXPECT_EQ(supplierPaymentFromEntry(supplier, owed, date, "500.21", "cash", "").message,
              "Amount cannot be more than payable Rs 500.20.");
    // A remainder that shows as nothing is nothing to pay.
    const double dust = (0.1 + 0.2) - 0.3;
    ASSERT_GT(dust, 0);
    EXPECT_EQ(initialPaymentAmountText(dust), "");
    EXPECT_EQ(supplierPaymentFromEntry(supplier, dust, date, "0.01", "cash", "").message, kNoPayableMessage);

    const BillingParty borrower = party("b1", "Asha", "98450", "borrower");
    EXPECT_EQ(initialCollectionAmountText(owed), "500.20");
    // Collections from a borrower follow the same rounding as supplier payments, but with their
    // own wording, "outstanding" in place of "payable".
    const CollectionOutcome collection = collectionFromEntry(borrower, owed, date, {"500.20", "cash", ""});
    ASSERT_TRUE(collection.collection) << collection.message;
    EXPECT_DOUBLE_EQ(collection.collection->amount, 500.2);
    EXPECT_EQ(collectionFromEntry(borrower, owed, date, {"500.21", "cash", ""}).message,
              "Amount cannot be more than outstanding Rs 500.20.");
    EXPECT_EQ(initialCollectionAmountText(dust), "");
    EXPECT_EQ(collectionFromEntry(borrower, dust, date, {"0.01", "cash", ""}).message,
              "No outstanding amount to collect.");

    // On the lists a crumb is a settled party, shown in green and sorted so.
    PartyListData suppliers;
    suppliers.parties = {supplier, party("s2", "Bala", "", "supplier")};
    suppliers.supplierPayable = {{"s1", dust}, {"s2", owed}};
    EXPECT_EQ(suppliers.balanceOf(supplier), 0);
    // An exact comparison on purpose: the list must give the double for 500.2 itself, not the raw
    // difference just below it.
    EXPECT_EQ(suppliers.payableOf(suppliers.parties[1]), 500.2);
    PartyListData borrowers;
    borrowers.partyType = "borrower";
    borrowers.parties = {borrower};
    borrowers.borrowerOutstanding = {{"b1", dust}};
    EXPECT_EQ(borrowers.balanceOf(borrower), 0);
}

TEST(PartyRules, BorrowerPicker)
{
    // Bala has a phone of two spaces, which must be treated as no mobile number when she is
    // selected.
    const std::vector<BillingParty> borrowers{party("a", "Asha", "98450", "borrower"),
                                              party("b", "Bala", "  ", "borrower")};
    struct Case
    {
        const char* name;
        std::optional<std::string> selected;
        const char* nameText;
        const char* phoneText;
        std::string_view message;
        const char* returnedId;
    };
    // Typed text takes over from the selection: with "a" selected, typing Chitra without a phone
    // asks for her mobile number instead of returning Asha. A phone alone asks for the name.
    const Case cases[] = {
        {"nothing", std::nullopt, "", "", kSelectOrAddBorrowerMessage, ""},
        {"selected", "a", "", "", "", "a"},
        {"selected without mobile", "b", "", "", kSelectedBorrowerNoMobileMessage, ""},
        {"typed name wins over selection", "a", "Chitra", "", kEnterBorrowerMobileMessage, ""},
        {"phone only", std::nullopt, "", "12345", kEnterBorrowerNameMessage, ""},
    };
    for (const Case& c : cases) {
        const BorrowerPickOutcome outcome = borrowerFromPicker(borrowers, c.selected, c.nameText, c.phoneText);
        EXPECT_EQ(outcome.message, c.message) << c.name;
        if (c.message.empty()) {
            EXPECT_EQ(outcome.borrower->id, c.returnedId) << c.name;
        }
    }
    // With both fields typed a new borrower is made, although "a" is still selected. Name and
    // phone carry spaces here, and the name must come back trimmed.
    const BorrowerPickOutcome added = borrowerFromPicker(borrowers, "a", " Chitra ", " 777 ");
    ASSERT_TRUE(added.borrower);
    EXPECT_NE(added.borrower->id, "a");
    EXPECT_EQ(added.borrower->name, "Chitra");
    EXPECT_EQ(added.borrower->type, "borrower");
}

TEST(PartyListFigures, OrderMetricsAndOwnSaves)
{
    PartyListData data;
    data.partyType = "borrower";
    data.title = "Borrowers";
    data.parties = {party("a", "zed", "1", "borrower"), party("b", "Amy", "2", "borrower"),
                    party("c", "bob", "98450", "borrower"), party("d", "Cat", "4", "borrower")};
    // Party d has no entry on purpose; a missing balance must count as 0.
    data.borrowerOutstanding = {{"a", 100}, {"b", 100}, {"c", 0}};
    // Parties who owe come before settled ones, and ties go by name ignoring case. Amy and zed owe
    // 100 each; bob and Cat owe nothing, and a case-sensitive sort would put Cat before bob.
    EXPECT_EQ(namesOf(data.visibleParties("")), (std::vector<std::string>{"Amy", "zed", "bob", "Cat"}));
    // The digits match the start of bob's phone, so the search covers phones as well as names.
    EXPECT_EQ(namesOf(data.visibleParties("9845")), (std::vector<std::string>{"bob"}));
    EXPECT_TRUE(data.visibleParties("qqqqqq").empty());
    EXPECT_EQ(data.metricFor(data.parties[0]), "Credit Rs 100.00");

    BillingCollection collection;
    collection.borrowerId = "b";
    collection.amount = 100;
    // Takes 100 off what Amy owes and adds 100 to her activity total, without reloading the list.
    // She is then settled, so zed leads and Amy becomes the first of the settled names.
    data.applyCollection(collection);
    EXPECT_EQ(data.outstandingOf(data.parties[1]), 0);
    EXPECT_DOUBLE_EQ(data.activityTotalOf(data.parties[1]), 100);
    EXPECT_EQ(namesOf(data.visibleParties("")), (std::vector<std::string>{"zed", "Amy", "bob", "Cat"}));
    EXPECT_EQ(partyAmountLabel("borrower", 0), "Due Rs 0");
    EXPECT_EQ(partyPrintFilterLabel("Borrowers", "  "), "All Borrowers");
    EXPECT_EQ(partyPrintFilterLabel("Borrowers", " bo "), "Filtered: bo");
    EXPECT_EQ(partyTileSubtitle(data.parties[2], "Credit Rs 0.00"), "Borrower | Credit Rs 0.00 | 98450");

    PartyListData suppliers;
    suppliers.partyType = "supplier";
    suppliers.parties = {party("s1", "Ravi", "", "supplier")};
    EXPECT_EQ(suppliers.metricFor(suppliers.parties[0]),
              "Payable Rs 0.00 | Purchased Rs 0.00 | Returned Rs 0.00 | 0 purchases");
    suppliers.supplierPayable["s1"] = 500;
    BillingPurchaseReturn refunded;
    refunded.supplierId = "s1";
    refunded.refundMode = "cash";
    BillingPurchaseReturnItem item;
    item.quantity = 1;
    item.rate = 120;
    // The value of the return comes from its lines: 1 × 120 = 120.
    refunded.items = {item};
    suppliers.applyPurchaseReturn(refunded);
    EXPECT_DOUBLE_EQ(suppliers.payableOf(suppliers.parties[0]), 500);
    EXPECT_DOUBLE_EQ(suppliers.returnedTotalOf(suppliers.parties[0]), 120);
    // The cash refund counted as returned but left the payable at 500, since the money came back
    // directly. The same return as a credit adjustment lowers the debt: 500 − 120 = 380.
    refunded.refundMode = "credit_adjustment";
    suppliers.applyPurchaseReturn(refunded);
    EXPECT_DOUBLE_EQ(suppliers.payableOf(suppliers.parties[0]), 380);
}

} // namespace party_rules_test
