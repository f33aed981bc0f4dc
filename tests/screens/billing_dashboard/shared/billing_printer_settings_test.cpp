/*
 * Checks how the printer settings travel between a settings object, the preference store and the
 * print profile, with a real preference file in a temporary folder. One group of tests saves an
 * object and inspects the stored keys, while another writes the JSON by hand, reloads the store
 * and looks at what load makes of it. Saving and loading normalise by different rules, so each
 * direction has its own expectations. Further tests save from several threads and with a failing
 * file write, to show that a save lands whole or not at all. The UPI tests at the end need no
 * store and work on a plain settings object.
 */
#include "screens/billing_dashboard/shared/logic/billing_printer_settings.h"
#include "services/preferences/preference_store.h"
#include "services/printer_service/printer_setting_keys.h"
#include "support/failing_write.h"
#include "support/temp_dir.h"
#include "utils/atomic_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <thread>

namespace billing_printer_settings_test {

using pelmar_test::TempDir;
namespace keys = printer_setting_keys;

namespace {

// GoogleTest builds a new fixture for each test, so each one, and each parameter case, starts with
// its own folder and no preference file in it.
class BillingPrinterSettingsTest : public ::testing::Test
{
protected:
    // The store is shared by the whole process, so it has to be pointed at this test's file before
    // the body runs. Otherwise a test would work on the file of the one before it.
    void SetUp() override { PreferenceStore::setInstancePath(file().string()); }

    std::filesystem::path file() const { return dir_.path() / "shared_preferences.json"; }
    std::shared_ptr<PreferenceStore> store() { return PreferenceStore::instance(); }
    // Writes the preference file by hand, as another program or an older
    // version would, and reads it afresh.
    void writeFile(const std::string& json)
    {
        // The namespace is needed here: a bare writeFile would find this member, which takes one
        // argument, and the call would not compile.
        pelmar_test::writeFile(file(), json);
        // The file was changed behind the store's back, so the store has to read it again before
        // load can be expected to see the new values.
        store()->reload();
    }

    // Lives as long as the fixture, so the folder is still there for whatever a test body does
    // with the file.
    TempDir dir_;
};

// Fills 42 fields, one for each stored key, with values that are already in normal form: the logo
// width lies within 40 to 420, the font size within 7 to 16, and no text has blanks that would be
// cut. That is why a save followed by a load must give back an equal object. A value added here
// has to keep to those limits, or the round trip fails for the wrong reason.
BillingPrinterSettings editedSettings()
{
    BillingPrinterSettings s;
    s.upiId = "velno@okbank";
    s.payeeName = "Velno Mart";
    s.qrOnEstimate = true;
    s.paperSize = "80mm";
    s.windowsPrintMode = "thermalRaw";
    s.shopName = "Velno Mart";
    s.address = "12 Market Road, Pune";
    s.mobile = "9800000000";
    s.logoPath = "/tmp/logo.png";
    s.logoEnabled = true;
    s.logoWidth = 200;
    s.footerText = "Visit again";
    s.showStoreUid = false;
    s.showTaxBreakup = false;
    s.templateStyle = "custom";
    s.showBillNumber = false;
    s.showSlotLabel = false;
    s.showBillDateTime = false;
    s.showPartyName = false;
    s.showPaymentStatus = false;
    s.showItemSerial = true;
    s.showItemRate = false;
    s.showItemTotal = false;
    // The two leading blanks are deliberate, because a template loses only its trailing white
    // space. This text ends without any, so it comes back unchanged.
    s.customReceiptTemplate = "  [C]{shop_name}\n{{items}}\n{item}\n{{/items}}";
    // The page widths from 1 to 8 make each layout text different, so two layouts stored under
    // each other's keys would break the round trip.
    s.designerReceiptTemplate = "{\"pageWidth\":1}";
    s.estimateReceiptTemplate = "{\"pageWidth\":2}";
    s.salesReturnTemplate = "{\"pageWidth\":3}";
    s.stockReportTemplate = "{\"pageWidth\":4}";
    s.kotTemplate = "{\"pageWidth\":5}";
    s.gtcTemplate = "{\"pageWidth\":6}";
    s.tokenReceiptTemplate = "{\"pageWidth\":7}";
    s.tokenSummaryTemplate = "{\"pageWidth\":8}";
    s.uppercaseItemNames = false;
    s.kotLargeItems = false;
    s.lineWidthChars = 48;
    s.thermalAutoCut = false;
    s.thermalLeftOffsetChars = 3;
    // A size with a fraction shows that the value is not stored as a whole number, and 10.5 is
    // exact in binary, so it can be compared with plain equality.
    s.windowsFontSize = 10.5;
    // Four different margins, so that a mix-up of two sides cannot go unnoticed.
    s.marginLeft = 1;
    s.marginRight = 2;
    s.marginTop = 3;
    s.marginBottom = 4;
    return s;
}

// The store name passed to load only fills in for a missing payee. Blanks around it are cut first,
// and a name made of blanks counts as no name.
TEST_F(BillingPrinterSettingsTest, NothingStoredLoadsTheDefaultsWithTheStoreAsPayee)
{
    BillingPrinterSettings expected = BillingPrinterSettings::defaults();
    EXPECT_EQ(BillingPrinterSettings::load(std::nullopt), expected);
    EXPECT_EQ(BillingPrinterSettings::load(std::string("   ")), expected);
    expected.payeeName = "Velno Mart";
    EXPECT_EQ(BillingPrinterSettings::load(std::string("  Velno Mart ")), expected);
    // Pins the length of the built-in template, so an accidental edit of its text, such as a lost
    // line break, shows up here.
    EXPECT_EQ(BillingPrinterSettings::defaults().customReceiptTemplate.size(), 370u);
}

// Saves into an empty store, so whatever keys are found afterwards were written by this one save.
TEST_F(BillingPrinterSettingsTest, AllFortyTwoKeysRoundTrip)
{
    const BillingPrinterSettings edited = editedSettings();
    ASSERT_TRUE(edited.save());
    // The total and the loop work together: the loop finds a key that was not written, and the
    // total finds one written in addition.
    EXPECT_EQ(store()->keys().size(), 42u);
    for (std::string_view key : keys::all)
        EXPECT_TRUE(store()->containsKey(key)) << key;
    // Makes the comparison below depend on what reached the file, not on values the store still
    // holds from the save.
    store()->reload();
    BillingPrinterSettings expected = edited;
    expected.customReceiptTemplate = "  [C]{shop_name}\n{{items}}\n{item}\n{{/items}}";
    // The store name passed here differs from the saved payee on purpose: a payee that is stored
    // must win over it.
    EXPECT_EQ(BillingPrinterSettings::load(std::string("Other Store")), expected);
    // Stored kinds: texts, flags, whole numbers and the font size as a decimal.
    EXPECT_EQ(store()->getInt(keys::logoWidth), 200);
    EXPECT_EQ(store()->getDouble(keys::windowsFontSize), 10.5);
    EXPECT_EQ(store()->getBool(keys::qrOnEstimate), true);
}

// Number fields accept a whole number, a decimal or a text holding a number, whichever way the
// file has it. So 200.0 loads as 200, the text "20" as 20, and " 48 " as 48 once its blanks are
// cut.
TEST_F(BillingPrinterSettingsTest, WholeNumbersUnderDecimalKeysAndTheReverseLoadAsNumbers)
{
    writeFile(R"({"flutter.billingPrinterWindowsFontSize": 11,
                  "flutter.billingPrinterLogoWidth": 200.0,
                  "flutter.billingPrinterMarginLeft": "20",
                  "flutter.billingPrinterMarginTop": 7.6,
                  "flutter.billingPrinterLineWidthChars": " 48 ",
                  "flutter.billingPrinterShopName": "Velno"})");
    const BillingPrinterSettings loaded = BillingPrinterSettings::load(std::nullopt);
    EXPECT_EQ(loaded.windowsFontSize, 11.0);
    EXPECT_EQ(loaded.logoWidth, 200);
    EXPECT_EQ(loaded.marginLeft, 20);
    // 7.6 is rounded to the nearest whole number. Cutting off the fraction would give 7.
    EXPECT_EQ(loaded.marginTop, 8);
    EXPECT_EQ(loaded.lineWidthChars, 48);
    EXPECT_EQ(loaded.shopName, "Velno");
}

// Four keys hold a value of the wrong kind and two hold good ones. Each bad key falls back by
// itself, and the address and bottom margin stored beside them still load.
TEST_F(BillingPrinterSettingsTest, AnUnreadableKeyCostsOnlyItsOwnValue)
{
    writeFile(R"({"flutter.billingPrinterWindowsFontSize": "large",
                  "flutter.billingPrinterLogoEnabled": "yes",
                  "flutter.billingPrinterShopName": 42,
                  "flutter.billingPrinterMarginRight": [1],
                  "flutter.billingPrinterAddress": "MG Road",
                  "flutter.billingPrinterMarginBottom": 30})");
    const BillingPrinterSettings loaded = BillingPrinterSettings::load(std::nullopt);
    EXPECT_EQ(loaded.windowsFontSize, 9.0);
    EXPECT_FALSE(loaded.logoEnabled);
    // Conversion goes one way only: a text can stand for a number, but the number 42 is not taken
    // as the text "42".
    EXPECT_EQ(loaded.shopName, "");
    EXPECT_EQ(loaded.marginRight, 12);
    EXPECT_EQ(loaded.address, "MG Road");
    EXPECT_EQ(loaded.marginBottom, 30);
}

// One rule of load: the stored input and the check of the single field it concerns.
struct LoadRuleCase
{
    const char* name;
    // A single "key": value member without the braces, which the test body adds.
    const char* json;
    // A plain function pointer, so the lambdas in the table cannot capture anything and must take
    // all they need from the loaded settings.
    void (*check)(const BillingPrinterSettings&);
};

// The fixture already derives from Test, so the parameter comes in through WithParamInterface.
// TestWithParam would bring in Test a second time.
class PrinterSettingsLoadRules : public BillingPrinterSettingsTest, public ::testing::WithParamInterface<LoadRuleCase>
{
};

// Each case stores one key and leaves the others out. The store name matters only to the blank
// payee case, which expects to get "Store" back.
TEST_P(PrinterSettingsLoadRules, Normalise)
{
    writeFile(std::string("{") + GetParam().json + "}");
    GetParam().check(BillingPrinterSettings::load(std::string("Store")));
}

// The table shows three kinds of rule. Choices are trimmed and then compared with case, so " 80mm
// " is accepted while "80MM" falls back to "58mm". Numbers outside their range move to the nearest
// limit, for example a logo width of 20 to 40 and one of 1000 to 420. Blank texts stay blank, as
// the user may have wanted them so, except the payee, which takes the store name.
INSTANTIATE_TEST_SUITE_P(
    Rules, PrinterSettingsLoadRules,
    ::testing::Values(
        LoadRuleCase{"paper 80mm with blanks", R"("flutter.billingPrinterPaperSize": " 80mm ")",
                     [](const BillingPrinterSettings& s) { EXPECT_EQ(s.paperSize, "80mm"); }},
        LoadRuleCase{"paper in capitals is 58mm", R"("flutter.billingPrinterPaperSize": "80MM")",
                     [](const BillingPrinterSettings& s) { EXPECT_EQ(s.paperSize, "58mm"); }},
        LoadRuleCase{"print mode differing in case", R"("flutter.billingPrinterWindowsPrintMode": "ThermalRaw")",
                     [](const BillingPrinterSettings& s) { EXPECT_EQ(s.windowsPrintMode, "auto"); }},
        LoadRuleCase{"template style with blanks", R"("flutter.billingPrinterTemplateStyle": " classic ")",
                     [](const BillingPrinterSettings& s) { EXPECT_EQ(s.templateStyle, "classic"); }},
        LoadRuleCase{"template style in capitals", R"("flutter.billingPrinterTemplateStyle": "Designer")",
                     [](const BillingPrinterSettings& s) { EXPECT_EQ(s.templateStyle, "compact"); }},
        LoadRuleCase{"logo width 20", R"("flutter.billingPrinterLogoWidth": 20)",
                     [](const BillingPrinterSettings& s) { EXPECT_EQ(s.logoWidth, 40); }},
        LoadRuleCase{"logo width 1000", R"("flutter.billingPrinterLogoWidth": 1000)",
                     [](const BillingPrinterSettings& s) { EXPECT_EQ(s.logoWidth, 420); }},
        LoadRuleCase{"font size 6.5", R"("flutter.billingPrinterWindowsFontSize": 6.5)",
                     [](const BillingPrinterSettings& s) { EXPECT_EQ(s.windowsFontSize, 7.0); }},
        LoadRuleCase{"font size 16.4", R"("flutter.billingPrinterWindowsFontSize": 16.4)",
                     [](const BillingPrinterSettings& s) { EXPECT_EQ(s.windowsFontSize, 16.0); }},
        LoadRuleCase{"margin -3", R"("flutter.billingPrinterMarginLeft": -3)",
                     [](const BillingPrinterSettings& s) { EXPECT_EQ(s.marginLeft, 0); }},
        LoadRuleCase{"offset 30", R"("flutter.billingPrinterThermalLeftOffsetChars": 30)",
                     [](const BillingPrinterSettings& s) { EXPECT_EQ(s.thermalLeftOffsetChars, 12); }},
        LoadRuleCase{"line width 100", R"("flutter.billingPrinterLineWidthChars": 100)",
                     [](const BillingPrinterSettings& s) { EXPECT_EQ(s.lineWidthChars, 80); }},
        LoadRuleCase{"stored blank footer stays blank", R"("flutter.billingPrinterFooterText": "   ")",
                     [](const BillingPrinterSettings& s) { EXPECT_EQ(s.footerText, ""); }},
        LoadRuleCase{"stored blank payee takes the store name", R"("flutter.billingPrinterPayeeName": "  ")",
                     [](const BillingPrinterSettings& s) { EXPECT_EQ(s.payeeName, "Store"); }},
        LoadRuleCase{"stored blank template stays blank", R"("flutter.billingPrinterCustomReceiptTemplate": " \n ")",
                     [](const BillingPrinterSettings& s) { EXPECT_EQ(s.customReceiptTemplate, ""); }},
        LoadRuleCase{"template loses only its trailing white space",
                     R"("flutter.billingPrinterCustomReceiptTemplate": "  A\n\nB \n\n")",
                     [](const BillingPrinterSettings& s) { EXPECT_EQ(s.customReceiptTemplate, "  A\n\nB"); }},
        LoadRuleCase{"layout is loaded trimmed", R"("flutter.billingPrinterKotTemplate": "  {\"a\":1} ")",
                     [](const BillingPrinterSettings& s) { EXPECT_EQ(s.kotTemplate, "{\"a\":1}"); }},
        LoadRuleCase{"texts are trimmed", R"("flutter.billingPrinterUpiId": " shop@upi ")",
                     [](const BillingPrinterSettings& s) { EXPECT_EQ(s.upiId, "shop@upi"); }}));

// Saving is stricter than loading in some fields and looser in others, so these results must not
// be copied from the load table. The values are read straight from the store, because a load would
// normalise them once more and hide what was written.
TEST_F(BillingPrinterSettingsTest, SaveNormalisesEachField)
{
    BillingPrinterSettings s;
    s.payeeName = "  ";
    s.footerText = "   ";
    s.customReceiptTemplate = " \n\t\n";
    s.paperSize = " 80mm";
    s.windowsPrintMode = " thermalRaw";
    s.templateStyle = "fancy";
    s.designerReceiptTemplate = "  {\"x\":1}";
    s.logoWidth = 5000;
    s.windowsFontSize = 3.0;
    s.marginTop = -9;
    s.shopName = "  Velno ";
    ASSERT_TRUE(s.save());
    EXPECT_EQ(store()->getString(keys::payeeName), "PELMAR");
    // A blank footer is replaced when it is saved, yet a blank one already in the file is left
    // blank by load.
    EXPECT_EQ(store()->getString(keys::footerText), "Thank you");
    EXPECT_EQ(store()->getString(keys::customReceiptTemplate), BillingPrintProfile::defaultCustomReceiptTemplate());
    // Choices are not trimmed on the way in: " 80mm" with its leading blank matches no paper size
    // and becomes "58mm", although load would read the same text from the file as "80mm".
    EXPECT_EQ(store()->getString(keys::paperSize), "58mm");
    EXPECT_EQ(store()->getString(keys::windowsPrintMode), "auto");
    EXPECT_EQ(store()->getString(keys::templateStyle), "compact");
    // A layout is stored exactly as given, leading blanks included. Load is the side that trims
    // it.
    EXPECT_EQ(store()->getString(keys::designerReceiptTemplate), "  {\"x\":1}");
    // 5000 is brought down to the upper limit of 420, and in the same way the font size 3.0 goes
    // up to 7.0 and the margin -9 to 0.
    EXPECT_EQ(store()->getInt(keys::logoWidth), 420);
    EXPECT_EQ(store()->getDouble(keys::windowsFontSize), 7.0);
    EXPECT_EQ(store()->getInt(keys::marginTop), 0);
    EXPECT_EQ(store()->getString(keys::shopName), "Velno");
    // A cleared payee stays "PELMAR" rather than following the store name.
    EXPECT_EQ(BillingPrinterSettings::load(std::string("Store")).payeeName, "PELMAR");
}

// Covers two situations: saves from different threads that follow one another, where the last must
// win, and saves that run at once, where the winner is open but must be whole.
TEST_F(BillingPrinterSettingsTest, OverlappingSavesLandInTheOrderStarted)
{
    for (int round = 0; round < 2; ++round) {
        std::thread first([] {
            BillingPrinterSettings s;
            s.shopName = "A";
            s.marginLeft = 1;
            EXPECT_TRUE(s.save());
        });
        // Waiting here fixes the order: A is stored before B begins, so B has to be what remains
        // after each round.
        first.join();
        std::thread second([] {
            BillingPrinterSettings s;
            s.shopName = "B";
            s.marginLeft = 2;
            EXPECT_TRUE(s.save());
        });
        second.join();
    }
    const BillingPrinterSettings loaded = BillingPrinterSettings::load(std::nullopt);
    // Never a mix of two saves.
    EXPECT_EQ(loaded.shopName, "B");
    EXPECT_EQ(loaded.marginLeft, 2);

    // Six saves now run at the same time. Each pairs its shop name with its margin, for example
    // "Shop 4" with 4, so a mix of two saves can be recognised without knowing which one came
    // last.
    std::vector<std::thread> racing;
    for (int i = 0; i < 6; ++i)
        racing.emplace_back([i] {
            BillingPrinterSettings s;
            s.shopName = "Shop " + std::to_string(i);
            s.marginLeft = i;
            EXPECT_TRUE(s.save());
        });
    // The result may be read only when no save is running any more.
    for (std::thread& t : racing)
        t.join();
    const BillingPrinterSettings raced = BillingPrinterSettings::load(std::nullopt);
    EXPECT_EQ(raced.shopName, "Shop " + std::to_string(raced.marginLeft));
}

// Makes the writes of the preference file fail from the `failFrom`-th on
// (the first is 1), the way a shop meets it: once that write has begun, the
// file's name is taken by a folder. Each write asks the writer's name source
// once, so that is where the count is kept.
class WritesFailFrom
{
public:
    // The hook keeps a pointer to this object, so the object must stay where it was built, and no
    // write may use the hook after it is gone.
    WritesFailFrom(std::filesystem::path file, int failFrom) : file_(std::move(file)), failFrom_(failFrom)
    {
        atomic_file::detail::setTemporarySuffixSourceForTesting([this] {
            // Counts before comparing, so the first write is number 1. The folder is made once and
            // then stays, which is why the writes after that one fail as well.
            if (++writes_ == failFrom_)
                folder_.emplace(file_);
            // Room for 16 hexadecimal digits and the closing null. The count is part of the name,
            // so write 1 gives fifteen zeros and a 1, and no two writes share a suffix.
            char suffix[17];
            std::snprintf(suffix, sizeof suffix, "%016x", writes_);
            return std::string(suffix);
        });
    }
    // Takes the hook out before the members are destroyed, as the body of a destructor runs first.
    // The folder goes after that, together with its optional.
    ~WritesFailFrom() { atomic_file::detail::setTemporarySuffixSourceForTesting({}); }

private:
    std::filesystem::path file_;
    int failFrom_;
    int writes_ = 0;
    // Empty until the chosen write begins, since a folder made in the constructor would stand in
    // the way too early.
    std::optional<pelmar_test::FolderInPlace> folder_;
};

// A save is one write: when the file cannot be written at its first write or
// at any later one, every key keeps its old value, never half of a setting
// new; and the save says whether it stored.
TEST_F(BillingPrinterSettingsTest, ASaveCutShortByAFailedWriteLeavesTheOldSettingsWhole)
{
    const BillingPrinterSettings edited = editedSettings();
    ASSERT_TRUE(edited.save());
    // Kept in its loaded form, because that is what the later loads are compared with.
    const BillingPrinterSettings editedAsLoaded = BillingPrinterSettings::load(std::nullopt);
    BillingPrinterSettings old;
    old.shopName = "Old Shop";
    old.marginLeft = 30;
    // Only 1 hits the single write of a save. The others would cut short a save that wrote its 42
    // keys one by one: after the first key, about halfway, and at the last.
    for (const int failFrom : {1, 2, 21, 42}) {
        SCOPED_TRACE(failFrom);
        // The round before may have stored the edited settings, so the old ones are put back
        // first. This happens before the hook is set and so is not counted.
        ASSERT_TRUE(old.save());
        const BillingPrinterSettings oldAsLoaded = BillingPrinterSettings::load(std::nullopt);
        bool stored = false;
        {
            // The inner block ends the fault before anything is compared, and counting starts
            // here, so the save below is write 1.
            const WritesFailFrom failing(file(), failFrom);
            stored = edited.save();
        }
        // With one write per save, a fault set for the second write or later is never reached and
        // the save must report success.
        EXPECT_EQ(stored, failFrom > 1);
        EXPECT_EQ(BillingPrinterSettings::load(std::nullopt), stored ? editedAsLoaded : oldAsLoaded);
    }
    // Control: with the name free again the same save is stored.
    ASSERT_TRUE(edited.save());
    // Reads the file again, to show that the settings are on disk and not just in the store's
    // memory.
    store()->reload();
    EXPECT_EQ(BillingPrinterSettings::load(std::nullopt), editedAsLoaded);
}

// The profile is what printing works from, so a blank template or layout, which the settings may
// hold, is replaced by the built-in one on the way.
TEST_F(BillingPrinterSettingsTest, PrintProfileCopiesAllButTheUpiFields)
{
    const BillingPrinterSettings edited = editedSettings();
    const BillingPrintProfile profile = edited.printProfile();
    EXPECT_EQ(profile.shopName, "Velno Mart");
    EXPECT_EQ(profile.paperSize, "80mm");
    EXPECT_EQ(profile.templateStyle, "custom");
    EXPECT_EQ(profile.kotTemplate, "{\"pageWidth\":5}");
    EXPECT_EQ(profile.lineWidthChars, 48);
    EXPECT_EQ(profile.windowsFontSize, 10.5);
    EXPECT_EQ(profile.marginBottom, 4);
    EXPECT_FALSE(profile.showItemRate);

    BillingPrinterSettings blank;
    blank.customReceiptTemplate = "  \n";
    blank.kotTemplate = "   ";
    const BillingPrintProfile fallback = blank.printProfile();
    EXPECT_EQ(fallback.customReceiptTemplate, BillingPrintProfile::defaultCustomReceiptTemplate());
    EXPECT_EQ(fallback.kotTemplate, BillingPrintDesignLayouts::builtIn(BillingPrintDesignLayouts::Kind::kot));
    // The template loses its final line break on the way, as a saved one does.
    BillingPrintProfile expected = BillingPrintProfile::defaults();
    // Removes exactly one character, which is right as long as the built-in template ends in a
    // single line break. The comparison then also shows that the defaults of settings and profile
    // agree in all other fields.
    expected.customReceiptTemplate.pop_back();
    EXPECT_EQ(BillingPrinterSettings::defaults().printProfile(), expected);
}

// Blank fields fall back to a placeholder ID and to PELMAR. Blanks become plus signs, and
// characters with a meaning in a link, such as & and =, are escaped so that a payee name cannot
// start a new parameter. The é turns into its two UTF-8 bytes, C3 and A9.
TEST(BillingPrinterSettingsUpi, LinkEncodesEveryValue)
{
    BillingPrinterSettings s;
    s.upiId = " ";
    s.payeeName = " ";
    EXPECT_EQ(s.buildUpiUri("Estimate Slot 1", 250),
              "upi://pay?pa=yourupi%40bank&pn=PELMAR&am=250.00&cu=INR&tn=Estimate+Slot+1");
    // A negative amount is sent as 0.00, and an empty note leaves the bare name tn without an
    // equals sign.
    EXPECT_EQ(s.buildUpiUri("", -5), "upi://pay?pa=yourupi%40bank&pn=PELMAR&am=0.00&cu=INR&tn");
    s.upiId = "shop@okbank";
    s.payeeName = "Tea & Snacks #1 = best";
    EXPECT_EQ(s.buildUpiUri("Bill 4 caf\u00E9 50%", 12.345),
              "upi://pay?pa=shop%40okbank&pn=Tea+%26+Snacks+%231+%3D+best&am=12.35&cu=INR"
              "&tn=Bill+4+caf%C3%A9+50%25");
}

// The placeholder that the link falls back to does not count as an ID, even with blanks around it,
// so it cannot pass for a shop that can be paid.
TEST(BillingPrinterSettingsUpi, OnlyARealUpiIdIsPayable)
{
    BillingPrinterSettings s;
    EXPECT_FALSE(s.hasPayableUpiId());
    s.upiId = " yourupi@bank ";
    EXPECT_FALSE(s.hasPayableUpiId());
    s.upiId = "shop@okbank";
    EXPECT_TRUE(s.hasPayableUpiId());
}

} // namespace

} // namespace billing_printer_settings_test
