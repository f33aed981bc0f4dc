/*
 * Checks the wording of the help guides on the billing home screen, comparing titles, descriptions
 * and bullets with exact texts. The functions under test take plain arguments such as a preset, a
 * slot number or an action and return a GuideInfo, so no window or stored data is needed, and the
 * tests share no state and can run in any order. Where a test loops over a table of cases,
 * SCOPED_TRACE adds the case to a failure's message. Single bullets are mostly read with value(),
 * which gives an empty string for a missing index, so a lost bullet fails the comparison instead
 * of stopping the run.
 */
#include "screens/billing_dashboard/home/billing_home_guides.h"

#include <gtest/gtest.h>

namespace billing_home_guides_test {

using namespace billing_dashboard_screen;

namespace {

// Sets just the name, the one field these tests vary; the others keep their defaults.
BillingProduct named(const char* name)
{
    BillingProduct product;
    product.name = name;
    return product;
}

// The preset picks the words and the number picks the kind of slot: slot 0 is the stock transfer,
// slot 3 an ordinary bill.
TEST(BillingHomeGuides, SlotGuideNamesTheDefaultLabel)
{
    // The custom name of slot 3 ("Window") never shows in its guide.
    const GuideInfo table = slotGuide("restaurant", 3);
    EXPECT_EQ(table.title, "Table Slot");
    EXPECT_EQ(table.description, "Table 3 keeps one active customer bill open.");
    EXPECT_EQ(table.bullets.value(0), "Select a table before adding products for that customer.");
    EXPECT_EQ(table.bullets.value(2), "Long press a slot to rename it as table, room, parcel, or customer name.");

    // Two terms are in use for this preset: the title and bullets say "hold bill", while the slot
    // itself is called "Bill 3".
    const GuideInfo bill = slotGuide("general", 3);
    EXPECT_EQ(bill.title, "Hold Bill");
    EXPECT_EQ(bill.description, "Bill 3 keeps one active customer bill open.");
    EXPECT_EQ(bill.bullets.value(0), "Select a hold bill before adding products for that customer.");
    EXPECT_EQ(bill.bullets.value(2), "Long press a hold bill to rename it as counter, order, or customer name.");

    // The transfer slot's title depends on the preset too: GTC for "liquor", Stock Transfer for
    // "kirana".
    const GuideInfo transfer = slotGuide("liquor", 0);
    EXPECT_EQ(transfer.title, "GTC");
    EXPECT_EQ(transfer.description, "Use GTC for godown to counter stock transfer.");
    EXPECT_EQ(transfer.bullets.value(1), "GTC changes stock count like active bills, but it is not a customer bill.");
    EXPECT_EQ(slotGuide("kirana", 0).title, "Stock Transfer");
}

TEST(BillingHomeGuides, AddGuidePerSlotAndPreset)
{
    struct Case
    {
        const char* preset;
        bool transfer;
        const char* title;
        const char* firstBullet;
    };
    // The first bullet mentions KOT for "restaurant" and "liquor" and leaves it out for "general"
    // and "pharmacy". With the transfer flag set, title and bullet change even for a restaurant.
    const Case cases[] = {
        {"restaurant", false, "Add Product", "Saved products can update stock, KOT and token settings automatically."},
        {"liquor", false, "Add Product", "Saved products can update stock, KOT and token settings automatically."},
        {"general", false, "Add Product", "Saved products can update stock and token settings automatically."},
        {"pharmacy", false, "Add Product", "Saved products can update stock and token settings automatically."},
        {"restaurant", true, "Transfer Product", "Only saved stock products can be transferred."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.preset) + (c.transfer ? " transfer" : " bill"));
        const GuideInfo guide = addItemGuide(c.preset, c.transfer);
        EXPECT_EQ(guide.title, c.title);
        // An ASSERT because the next line indexes the list directly, which needs an element 0. A
        // failure here ends the test, so the cases after it are not tried.
        ASSERT_EQ(guide.bullets.size(), 3);
        EXPECT_EQ(guide.bullets[0], c.firstBullet);
    }
}

TEST(BillingHomeGuides, ProductGuidesNameTheProduct)
{
    // The name contains "%1", the marker QString::arg() replaces. It must come out unchanged,
    // which would fail if another value were filled in after the name.
    EXPECT_EQ(productSuggestionGuide("general", named("Tea 100%1")).description,
              "Selects Tea 100%1 from saved products and fills its billing rate.");
    // The preset reaches this guide as well: "restaurant" adds KOT to the rules named in the
    // bullet.
    EXPECT_EQ(productSuggestionGuide("restaurant", named("Tea")).bullets.value(0),
              "Saved product selection is better than manual entry because stock, KOT and token rules can apply.");
    // The flag tells a transfer from a bill. It changes the title and the target of the quantity,
    // from the current bill to the transfer draft.
    const GuideInfo quick = quickAddGuide(false, named("Tea"));
    EXPECT_EQ(quick.title, "Quick Add");
    EXPECT_EQ(quick.description, "Adds quantity 1 of Tea to the current bill instantly.");
    const GuideInfo transfer = quickAddGuide(true, named("Tea"));
    EXPECT_EQ(transfer.title, "Quick Transfer");
    EXPECT_EQ(transfer.description, "Adds quantity 1 of Tea to the transfer draft.");
    EXPECT_EQ(transfer.bullets.value(1), "It uses godown stock as the source for transfer.");
}

TEST(BillingHomeGuides, ConstantGuides)
{
    // One function covers two quantity fields; the flag chooses between the entry being typed and
    // the current item.
    EXPECT_EQ(quantityGuide(false).title, "Entry Quantity");
    EXPECT_EQ(quantityGuide(true).title, "Current Item Quantity");
    EXPECT_EQ(cameraScannerGuide().bullets.size(), 3);
    EXPECT_EQ(guideModeBannerGuide().description, "Buttons now explain their use instead of performing actions.");
}

TEST(BillingHomeGuides, CheckoutGuidesShortAndLong)
{
    // The last argument of checkoutGuide chooses the short or the long form. Title and counts are
    // given for each action: in the short form Paid and Credit keep two bullets and the other
    // three have none, while the long form has three for each.
    struct Case
    {
        BillingCheckoutGuide action;
        const char* title;
        int shortBullets;
        int longBullets;
    };
    const Case cases[] = {
        {BillingCheckoutGuide::Paid, "Paid Bill", 2, 3},   {BillingCheckoutGuide::Credit, "Credit Bill", 2, 3},
        {BillingCheckoutGuide::Estimate, "Estimate", 0, 3}, {BillingCheckoutGuide::Kot, "KOT", 0, 3},
        {BillingCheckoutGuide::Token, "Token", 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(checkoutGuide(c.action, "general", false).title, c.title);
        EXPECT_EQ(checkoutGuide(c.action, "general", false).bullets.size(), c.shortBullets);
        EXPECT_EQ(checkoutGuide(c.action, "general", true).bullets.size(), c.longBullets);
    }
    // The third bullet, index 2, belongs to the long form; the short one ends at index 1.
    EXPECT_EQ(checkoutGuide(BillingCheckoutGuide::Paid, "general", true).bullets.value(2),
              "The app can ask whether to print the final receipt.");
    // The short form says "slot" even for a restaurant, where the long form below says "table".
    EXPECT_EQ(checkoutGuide(BillingCheckoutGuide::Estimate, "restaurant", false).description,
              "Prints a temporary customer bill without closing the active slot.");
    EXPECT_EQ(checkoutGuide(BillingCheckoutGuide::Estimate, "restaurant", true).description,
              "Prints a temporary customer bill without closing the active table.");
    EXPECT_EQ(checkoutGuide(BillingCheckoutGuide::Token, "general", true).description,
              "Prints old token format for token-enabled billing items.");
}

TEST(BillingHomeGuides, CheckoutBarGuidesFollowThePreset)
{
    struct Case
    {
        const char* preset;
        BillingCheckoutBarGuide action;
        const char* title;
        const char* description;
    };
    // The transfer's name changes with the preset, GTC or Stock Transfer, and is put in lower case
    // inside a sentence, as in "the current gtc draft". Merge and Shift keep their titles, and
    // their descriptions speak of tables or hold bills.
    const Case cases[] = {
        {"restaurant", BillingCheckoutBarGuide::TransferSaveAndPrint, "Save & Print GTC",
         "Finalizes godown to counter transfer and prints a saved transfer slip."},
        {"restaurant", BillingCheckoutBarGuide::TransferSave, "Save GTC",
         "Finalizes godown to counter transfer without printing."},
        {"restaurant", BillingCheckoutBarGuide::TransferPrintOnly, "Print GTC Only",
         "Prints the current gtc draft without saving it."},
        {"general", BillingCheckoutBarGuide::TransferSaveAndPrint, "Save & Print Stock Transfer",
         "Finalizes godown to counter transfer and prints a saved transfer slip."},
        {"general", BillingCheckoutBarGuide::TransferSave, "Save Stock Transfer",
         "Finalizes godown to counter transfer without printing."},
        {"general", BillingCheckoutBarGuide::TransferPrintOnly, "Print Stock Transfer Only",
         "Prints the current stock transfer draft without saving it."},
        {"restaurant", BillingCheckoutBarGuide::Merge, "Merge Slot", "Combines the current bill into another active table."},
        {"general", BillingCheckoutBarGuide::Shift, "Shift Slot",
         "Moves the current active bill from one hold bill to another empty hold bill."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const GuideInfo guide = checkoutBarGuide(c.action, c.preset);
        EXPECT_EQ(guide.title, c.title);
        EXPECT_EQ(guide.description, c.description);
        EXPECT_EQ(guide.bullets.size(), 2);
    }
    // The parentheses around the list are needed: the preprocessor does not treat braces as
    // grouping, so the comma between the two strings would otherwise split the macro's arguments.
    EXPECT_EQ(checkoutBarGuide(BillingCheckoutBarGuide::Shift, "restaurant").bullets,
              (QStringList{"Use when the bill was started on the wrong table.", "Target table must be available."}));
}

} // namespace

} // namespace billing_home_guides_test
