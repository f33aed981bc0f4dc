// Every sheet and admin dialog the dashboard opens, in both appearances, at
// the window sizes of common shop screens, holding what shops really type:
// nothing may reach past the sheet or past a scroll area that scrolls only
// up and down, every control must be reachable by scrolling, and no text may
// be cut without an ellipsis. With PELMAR_SCREENSHOT_DIR set, the printer and
// backup sheets are also saved there as PNGs.

#include "components/theme/app_theme.h"
#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "screens/billing_dashboard/shared/guide_mode.h"
#include "screens/billing_dashboard/shared/guide_sheet.h"
#include "screens/billing_dashboard/shared/logic/staff_permissions.h"
#include "screens/billing_dashboard/shared/admin_dialogs.h"
#include "screens/billing_dashboard/settings/printer_section.h"
#include "services/windows_print_service/windows_print_service.h"
#include "support/dashboard_fixture.h"
#include "support/dialog_driver.h"
#include "support/keyboard_driver.h"
#include "support/layout_faults.h"
#include "support/shop_texts.h"
#include "support/shown_glyphs.h"
#include "support/recording_print_service.h"
#include "support/wait_until.h"
#include "support/window_sizes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFuture>
#include <QPointer>
#include <QDir>
#include <QPlainTextEdit>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace sheet_layout_test {

using namespace pelmar_test;
using namespace billing_dashboard_screen;

namespace {

// 200 characters each: words, one word without a blank, and Devanagari.
const QString kLongWords = repeatedTo(QStringLiteral("Sri Venkateswara Provision Stores and Fancy Emporium "), 200).trimmed();
// With no blank in it, this text gives word wrapping no place to break, so a label or field that
// widens with its content shows up in the checks.
const QString kLongWord = repeatedTo(QStringLiteral("VelnoSuperMart"), 200);
const QString kDevanagari = devanagariRun(200);

// One filling of the printer sheet. The name goes into failure messages and picture file names.
// The printer is listed and saved as the selected one before the sheet opens; the other texts are
// typed into the open sheet.
struct PrinterContent
{
    // Also compared by text in the layout test, which leaves out pictures of "ordinary" and "long
    // words". A renamed entry there would change which pictures are written.
    const char* name;
    QString printer;
    QString shop;
    QString upi;
    QString payee;
    // Used twice: in the footer field and as a line of the custom receipt template. When it is
    // empty, the template step is skipped and the style stays as it was.
    QString footer;
};

// Runs from an empty sheet to texts that fill the fields. The UPI ID of the one-word set is cut to
// 189 characters because the handle adds 11, which makes 200 in all. The Devanagari set keeps a
// short Latin UPI ID beside its long names.
std::vector<PrinterContent> printerContents()
{
    return {
        {"nothing set", {}, {}, {}, {}, {}},
        {"ordinary", QStringLiteral("POS-58"), QStringLiteral("Velno Mart"), QStringLiteral("velnomart@okbank"),
         QStringLiteral("Velno Mart"), QStringLiteral("Thank you, visit again")},
        {"long words", kLongWords, kLongWords, repeatedTo(QStringLiteral("velnomart"), 190) + QStringLiteral("@okaxisbank"),
         kLongWords, kLongWords},
        {"one long word", kLongWord, kLongWord, kLongWord.left(189) + QStringLiteral("@okaxisbank"), kLongWord,
         kLongWord},
        {"Devanagari", kDevanagari, kDevanagari, QStringLiteral("dukaan@upi"), kDevanagari, kDevanagari},
    };
}

// Builds a store whose products p0 to p3 are each below both of their minimums: 1 on the counter
// against 5, and 0 in the godown against 10. That gives the alerts sheet low stock to show, under
// three long names and a short one.
BillingStoreSnapshot storeWithLongNames()
{
    BillingJson products = BillingJson::array();
    const QString names[] = {kLongWords, kLongWord, kDevanagari, QStringLiteral("Tea")};
    int i = 0;
    for (const QString& name : names) {
        products.push_back({{"id", "p" + std::to_string(i)},
                            {"name", name.toStdString()},
                            {"salePrice", 10},
                            {"counterStock", 1},
                            {"godownStock", 0},
                            {"counterMinimumStock", 5},
                            {"godownMinimumStock", 10}});
        // Keeps the ids distinct (p0, p1, p2, p3), as the names alone give the products no
        // identity.
        ++i;
    }
    return BillingStoreSnapshot::fromJson({{"products", products}, {"nextBillNumber", 1}});
}

// The controls a user must be able to scroll to and press.
const char* const kPrinterControls[] = {
    "selectPrinterButton", "testPrintButton",  "scannerSuffixCombo", "printLogoSwitch",           "autoCutSwitch",
    "storeUidSwitch",      "taxBreakupSwitch", "saveTemplateButton", "qrOnEstimateSwitch",        "upiIdField",
    "payeeNameField",      "resetLayoutButton", "chooseLogoButton",  "savePrinterSettingsButton",
};

// Installs a recording print service, opens sheets and dialogs on the dashboard and checks their
// geometry. The glyph and key fixtures below derive from it for the same opening and closing
// helpers, so a change here reaches all three groups of tests.
class SheetLayoutTest : public DashboardFixture
{
protected:
    void SetUp() override
    {
        DashboardFixture::SetUp();
        // Installed before a test opens the dashboard, so the printers listed there are the ones
        // the test puts into printer_ and no real printer is needed.
        printer_ = std::make_shared<RecordingPrintService>();
        WindowsPrintService::setInstance(printer_);
        // An empty value switches pictures off: shoot() then returns at once, and no folder is
        // made.
        shots_ = qEnvironmentVariable("PELMAR_SCREENSHOT_DIR");
        if (!shots_.isEmpty())
            QDir().mkpath(shots_);
    }

    void TearDown() override
    {
        // The base goes first, while the recording service is still installed. The service and the
        // appearance belong to the whole process, so both are put back here; otherwise the next
        // test would start with this test's choice.
        DashboardFixture::TearDown();
        WindowsPrintService::setInstance(nullptr);
        AppearanceService::instance().setLightMode(false);
    }

    // The member hides the function of the same name, so the call has to name its namespace.
    // Without that it would call itself without end.
    static void settle() { pelmar_test::settle(); }

    void expectNoFaults(QWidget* root, const std::string& where)
    {
        // Each fault is added as its own failure that does not stop the test, so one run lists all
        // faults of a sheet and not just the first.
        for (const std::string& fault : layoutFaults(root))
            ADD_FAILURE() << where << ": " << fault;
    }

    // The sheet covers the window, and its panel stands inside it.
    void expectSheetInWindow(QWidget* sheet, const std::string& where)
    {
        // rect() starts at 0,0, so the sheet must have the window's size and also sit exactly at
        // its corner in the window's own coordinates.
        EXPECT_EQ(sheet->geometry(), screen_->rect()) << where;
        auto* panel = sheet->findChild<QWidget*>("sheetPanel");
        // A fatal failure in a helper leaves only that helper. The caller goes on unless it wraps
        // the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_NE(panel, nullptr) << where;
        EXPECT_TRUE(sheet->rect().contains(panel->geometry())) << where;
    }

    void shoot(const QString& name)
    {
        if (shots_.isEmpty())
            return;
        // Under X, what the server itself shows (with no compositor running
        // under Xvfb); elsewhere the window as drawn.
        const QRect placed(screen_->mapToGlobal(QPoint(0, 0)), screen_->size());
        // Window 0 stands for the whole desktop, so the area has to be given in global
        // coordinates. This is why the corner is mapped first.
        const QPixmap picture = QGuiApplication::platformName() == QLatin1String("xcb")
                                    ? screen_->screen()->grabWindow(0, placed.x(), placed.y(), placed.width(),
                                                                    placed.height())
                                    : screen_->grab();
        picture.save(QStringLiteral("%1/%2.png").arg(shots_, name));
    }

    // Runs `open`, waits for a visible window with that object name and lets it settle. The wait
    // starts after `open` has returned, so `open` must not block until the sheet closes. When
    // nothing appears, the failure is recorded and the result is null, which the caller has to
    // check.
    QWidget* openSheetNamed(const char* name, const std::function<void()>& open)
    {
        open();
        EXPECT_TRUE(pelmar_test::waitUntil([name] { return visibleTopLevel(QString::fromLatin1(name)) != nullptr; }))
            << name;
        settle();
        // Looked up again after settling and not remembered from the wait, since events handled in
        // between may have closed the sheet.
        return visibleTopLevel(QString::fromLatin1(name));
    }

    // Waits until the sheet is deleted, not just hidden. The same sheet is opened many times under
    // one name, and a leftover could be found in place of the new one. The widget passed in must
    // be a QDialog, as the cast does not check it.
    static void closeSheet(QWidget* sheet)
    {
        QPointer<QWidget> guard(sheet);
        static_cast<QDialog*>(sheet)->reject();
        EXPECT_TRUE(pelmar_test::waitUntil([&] { return guard.isNull(); }));
    }

    // Opens the printer sheet with one filling, types the texts, checks the layout as a whole and
    // then scrolls to each control in turn. Pictures are taken last, because they move the scroll
    // position. A failed ASSERT returns with the sheet still open, so the caller must stop then.
    void checkPrinterSheet(const PrinterContent& content, const std::string& where, const QString& shot)
    {
        // List and selection are set before the sheet opens, as it loads them on opening. In the
        // "nothing set" case the first listed name and the saved one are both empty.
        printer_->printers = {content.printer.toStdString(), "Office"};
        EXPECT_TRUE(WindowsPrintService::saveSelectedPrinterName(content.printer.toStdString()));
        QWidget* sheet = openSheetNamed("printerSettingsSheet", [this] { screen_->openPrinterSettingsSheet(); });
        ASSERT_NE(sheet, nullptr) << where;
        auto* section = sheet->findChild<PrinterSection*>();
        ASSERT_NE(section, nullptr);
        // The printer list arrives after the sheet is shown. Measuring earlier would miss the long
        // printer name.
        ASSERT_TRUE(pelmar_test::waitUntil([&] { return !section->state().loadingWindowsPrinters; })) << where;
        // Typed while the sheet is open, as a shop owner fills it in.
        const std::pair<const char*, QString> fields[] = {{"shopNameField", content.shop},
                                                          {"upiIdField", content.upi},
                                                          {"payeeNameField", content.payee},
                                                          {"footerField", content.footer}};
        // setText replaces what the field held and emits textChanged, but not textEdited.
        for (const auto& [field, text] : fields)
            section->findChild<QLineEdit*>(field)->setText(text);
        // And a custom receipt template with the footer as one of its lines,
        // which the template preview shows as typed.
        if (!content.footer.isEmpty()) {
            auto* style = section->findChild<QComboBox*>("receiptTemplateCombo");
            // Found by the stored key and not by the shown text, so a reworded label does not
            // break the step.
            const int custom = style->findData(QStringLiteral("custom"));
            style->setCurrentIndex(custom);
            // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user. It
            // is emitted by hand so that code listening for the user's choice runs too, before the
            // template field is filled.
            emit style->activated(custom);
            section->findChild<QPlainTextEdit*>("customTemplateField")
                ->setPlainText(QStringLiteral("[C][B]{shop_name}\n") + content.footer
                               + QStringLiteral("\n{{items}}{item}  {qty} x {rate}{{/items}}\n[R]{total}"));
        }
        settle();
        expectSheetInWindow(sheet, where);
        expectNoFaults(sheet, where);

        auto* area = sheet->findChild<QScrollArea*>("sheetScrollArea");
        ASSERT_NE(area, nullptr);
        for (const char* name : kPrinterControls) {
            auto* control = section->findChild<QWidget*>(name);
            ASSERT_NE(control, nullptr) << name;
            // Scrolled to the whole control (a field's own wish is only its
            // cursor).
            const QRect inPage(control->mapTo(area->widget(), QPoint(0, 0)), control->size());
            // ensureVisible brings a point into view with a margin around it. The centre with half
            // the size plus one covers the whole control: for one of 300 by 40 the margins are 151
            // and 21. With small margins, a tall control could stay partly outside.
            area->ensureVisible(inPage.center().x(), inPage.center().y(), inPage.width() / 2 + 1,
                                inPage.height() / 2 + 1);
            settle();
            // Measured again after scrolling, now against the viewport. Both directions count, so
            // a control wider or taller than the viewport fails even though scrolling brought it
            // as near as possible.
            const QRect placed(control->mapTo(area->viewport(), QPoint(0, 0)), control->size());
            EXPECT_TRUE(area->viewport()->rect().contains(placed))
                << where << ": " << name << " at " << placed.x() << "," << placed.y() << " " << placed.width()
                << "x" << placed.height() << " in a viewport of " << area->viewport()->width() << "x"
                << area->viewport()->height();
        }
        // An empty name means no pictures for this filling. With a name but no picture folder the
        // loop still scrolls through, and shoot() does nothing.
        if (!shot.isEmpty()) {
            // From the top, a page at a time.
            QScrollBar* bar = area->verticalScrollBar();
            for (int page = 0;; ++page) {
                // The last step is clamped to the end of the bar. With a page of 600 and a maximum
                // of 1000 the positions are 0, 600 and 1000, and the equality below ends the loop.
                // A sheet that needs no scrolling has a maximum of 0 and gives one picture.
                const int at = std::min(page * bar->pageStep(), bar->maximum());
                bar->setValue(at);
                settle();
                shoot(shot + QStringLiteral("-%1").arg(page));
                if (at == bar->maximum())
                    break;
            }
        }
        closeSheet(sheet);
    }

    // Shows a dialog the caller owns, checks it and cancels it. It may already be visible, as the
    // recovery dialog is; showing it again then changes nothing. The dialog is hidden but not
    // deleted, since it lives on the caller's stack.
    void checkDialog(QDialog& dialog, const std::string& where)
    {
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog, pelmar_test::kHangLimitMs)) << where;
        settle();
        expectNoFaults(&dialog, where);
        // The limit is the dashboard's window and not the monitor, so a dialog may not outgrow a
        // small dashboard on a large display.
        EXPECT_LE(dialog.width(), screen_->width()) << where << ": the dialog is wider than the window";
        EXPECT_LE(dialog.height(), screen_->height()) << where << ": the dialog is taller than the window";
        dialog.reject();
    }

    // Shared with WindowsPrintService, so a change to its printers here is seen by the next sheet
    // that loads them.
    std::shared_ptr<RecordingPrintService> printer_;
    QString shots_;
};

// Uses one dashboard for the whole run and changes appearance, size and content around it. Each
// sheet is therefore closed before the next one opens, and a failure text names size, appearance
// and sheet, as nothing else tells the rounds apart.
TEST_F(SheetLayoutTest, EverySheetAndAdminDialogFitsWithRealContentAtEverySizeInBothAppearances)
{
    seed(storeWithLongNames());
    BillingDashboardScreen& screen = open(kShopWindows[0].width, kShopWindows[0].height);
    for (const bool light : {true, false}) {
        AppearanceService::instance().setLightMode(light);
        // The appearance service and the application's theme are two separate switches. Both get
        // the same flag, so that colours read from either one agree.
        app_main::applyPelmarTheme(light);
        const QString theme = light ? QStringLiteral("light") : QStringLiteral("dark");
        for (const WindowSize& size : kShopWindows) {
            screen.resize(size.width, size.height);
            settle();
            const std::string at = std::string(size.name) + (light ? " light" : " dark");
            const QString shot = QString::fromLatin1(size.name) + QLatin1Char('-') + theme;

            for (const PrinterContent& content : printerContents()) {
                // The name is a plain char pointer. Making the other side a std::string compares
                // the letters; two pointers would compare addresses.
                const bool pictured = content.name != std::string("ordinary")
                                      && content.name != std::string("long words");
                // A fatal failure inside the helper may leave its sheet open, and the following
                // rounds would then find that one. This stops the test there.
                ASSERT_NO_FATAL_FAILURE(checkPrinterSheet(
                    content, at + " printer sheet, " + content.name,
                    pictured ? shot + QStringLiteral("-printer-") + QString::fromLatin1(content.name).replace(' ', '-')
                             : QString()));
            }

            QWidget* backup = openSheetNamed("backupRestoreSheet", [&] { screen.openBackupRestoreSheet(); });
            ASSERT_NE(backup, nullptr) << at;
            // The backup sheet opens with a placeholder and fills in the result later. The layout
            // is measured with the final text, so this literal has to match the placeholder
            // exactly; otherwise the wait would end at once.
            ASSERT_TRUE(pelmar_test::waitUntil([&] {
                auto* status = backup->findChild<QLabel*>("autoBackupStatus");
                return status && status->text() != "Checking latest backup...";
            }));
            settle();
            expectSheetInWindow(backup, at + " backup sheet");
            expectNoFaults(backup, at + " backup sheet");
            shoot(shot + QStringLiteral("-backup"));
            closeSheet(backup);

            QWidget* alerts = openSheetNamed("billingAlertsSheet", [&] { screen.openAlertsSheet(); });
            ASSERT_NE(alerts, nullptr) << at;
            // The headers are clicked before the layout settles, so the faults are looked for with
            // the folders' contents as the clicks leave them.
            for (QAbstractButton* folder : alerts->findChildren<QAbstractButton*>("alertFolderHeader"))
                folder->click();
            settle();
            expectSheetInWindow(alerts, at + " alerts sheet");
            expectNoFaults(alerts, at + " alerts sheet");
            closeSheet(alerts);

            for (const GuideInfo& guide : {bottomNavGuide(1), appBarGuide("printer")}) {
                QWidget* sheet =
                    openSheetNamed("guideInfoSheet", [&] { showGuideInfoSheet(&screen, guide); });
                ASSERT_NE(sheet, nullptr) << at;
                expectSheetInWindow(sheet, at + " guide sheet " + guide.title.toStdString());
                expectNoFaults(sheet, at + " guide sheet " + guide.title.toStdString());
                closeSheet(sheet);
            }

            {
                // Each dialog has its own block, so it is destroyed before the next is made on the
                // same parent.
                AdminSettingsDialog dialog(&screen, true, std::string(), recommendedStaffPermissions());
                checkDialog(dialog, at + " admin settings");
            }
            {
                AdminPinDialog dialog(&screen, QStringLiteral("change protected printer settings"), "1234", {});
                checkDialog(dialog, at + " admin PIN");
            }
            {
                // 190 characters before the 10 of the domain make an address of 200 with no blank
                // in it.
                AdminPinRecoveryDialog dialog(&screen, repeatedTo(QStringLiteral("velnomart.owner"), 190)
                                                           + QStringLiteral("@gmail.com"), {});
                // The refusal of an empty password shows its line too.
                dialog.show();
                // The click needs the dialog shown first, and it comes before checkDialog so that
                // the refusal line is part of what is measured.
                dialog.findChild<QAbstractButton*>("adminRecoveryResetButton")->click();
                checkDialog(dialog, at + " admin PIN recovery");
            }
        }
    }
}

// Adds a check of the drawn characters and icons to the opening helpers of the layout fixture.
class SheetGlyphsTest : public SheetLayoutTest
{
protected:
    void expectGlyphs(QWidget* root, const std::string& where)
    {
        // A null root is reported here, so several calls below pass the result of openSheetNamed
        // straight on.
        ASSERT_NE(root, nullptr) << where;
        for (const std::string& fault : glyphFaults(root))
            ADD_FAILURE() << where << ": " << fault;
    }
};

// Every sheet and admin dialog draws every character of its texts, and its
// icons are images.
TEST_F(SheetGlyphsTest, EverySheetDrawsEveryCharacterAndShowsItsIconsAsImages)
{
    seed(storeWithLongNames());
    printer_->printers = {"POS-58", "Office"};
    EXPECT_TRUE(WindowsPrintService::saveSelectedPrinterName("POS-58"));
    // Stored before the dashboard opens, so the sheets are checked with the restaurant preset's
    // texts. Its layout counterpart above leaves the preset alone.
    EXPECT_TRUE(PreferenceStore::instance()->setString("billingBusinessPreset", "restaurant"));
    BillingDashboardScreen& screen = open(kShopWindows[2].width, kShopWindows[2].height);

    QWidget* printer = openSheetNamed("printerSettingsSheet", [&] { screen.openPrinterSettingsSheet(); });
    ASSERT_NE(printer, nullptr);
    auto* section = printer->findChild<PrinterSection*>();
    ASSERT_NE(section, nullptr);
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return !section->state().loadingWindowsPrinters; }));
    settle();
    expectGlyphs(printer, "printer sheet");
    closeSheet(printer);

    QWidget* backup = openSheetNamed("backupRestoreSheet", [&] { screen.openBackupRestoreSheet(); });
    expectGlyphs(backup, "backup sheet");
    closeSheet(backup);

    QWidget* alerts = openSheetNamed("billingAlertsSheet", [&] { screen.openAlertsSheet(); });
    ASSERT_NE(alerts, nullptr);
    for (QAbstractButton* folder : alerts->findChildren<QAbstractButton*>("alertFolderHeader"))
        folder->click();
    settle();
    expectGlyphs(alerts, "alerts sheet");
    closeSheet(alerts);

    for (const GuideInfo& guide : {bottomNavGuide(1), appBarGuide("printer")}) {
        QWidget* sheet = openSheetNamed("guideInfoSheet", [&] { showGuideInfoSheet(&screen, guide); });
        expectGlyphs(sheet, "guide sheet " + guide.title.toStdString());
        closeSheet(sheet);
    }

    // The next two sheets are opened by buttons that are looked up by name, so the page holding
    // them is selected first and its work allowed to finish.
    screen.selectBottomIndex(0);
    waitIdle();
    QWidget* grid = openSheetNamed("posProductGridSheet", [&] {
        QAbstractButton* button = screen.findChild<QAbstractButton*>("posGridButton");
        // ASSERT works in this lambda because it returns nothing. It leaves only the lambda, so a
        // missing button is followed by a second failure when the sheet does not appear.
        ASSERT_NE(button, nullptr);
        button->click();
    });
    expectGlyphs(grid, "product grid sheet");
    closeSheet(grid);

    QWidget* actions = openSheetNamed("printActionSheet", [&] {
        QAbstractButton* button = screen.findChild<QAbstractButton*>("checkoutPrintButton");
        ASSERT_NE(button, nullptr);
        button->click();
    });
    expectGlyphs(actions, "print action sheet");
    closeSheet(actions);

    {
        // This dialog and the PIN dialog are examined without being shown. The recovery dialog is
        // shown because its refusal line appears only after a click.
        AdminSettingsDialog dialog(&screen, true, std::string(), recommendedStaffPermissions());
        expectGlyphs(&dialog, "admin settings");
    }
    {
        AdminPinDialog dialog(&screen, QStringLiteral("change protected printer settings"), "1234", {});
        expectGlyphs(&dialog, "admin PIN");
    }
    {
        AdminPinRecoveryDialog dialog(&screen, QStringLiteral("owner@velnomart.in"), {});
        dialog.show();
        dialog.findChild<QAbstractButton*>("adminRecoveryResetButton")->click();
        expectGlyphs(&dialog, "admin PIN recovery");
        dialog.reject();
    }
}

// --- Keys -------------------------------------------------------------------------

struct KeysCase
{
    // Used in the trace and in the message when the case does not open.
    const char* name;
    // Shows the sheet or dialog and returns it; a dialog the test made is
    // deleted after.
    std::function<QDialog*(BillingDashboardScreen&)> open;
    // Decides how withOpen ends the case: a dialog made here is deleted by the test, while one the
    // dashboard opened must delete itself after closing.
    bool ownedByTest = false;
    // The button Enter in a text field presses; none where a scan's Enter in
    // a field must press nothing.
    const char* primary = nullptr;
    // Fields whose Enter runs the primary's action itself.
    std::set<QString> ownEnter = {};
};

// Lists the dialogs whose keys are checked. Sheets give just a name and a way to open, so they
// have no primary button and Enter in their fields must press nothing.
std::vector<KeysCase> keysCases()
{
    // Turns a call on the dashboard into an opener that returns the sheet. The captures are
    // copies, because the returned function is used long after this function's locals are gone.
    const auto sheet = [](const char* name, std::function<void(BillingDashboardScreen&)> show) {
        return [name, show](BillingDashboardScreen& screen) -> QDialog* {
            show(screen);
            EXPECT_TRUE(
                pelmar_test::waitUntil([name] { return visibleTopLevel(QString::fromLatin1(name)) != nullptr; }))
                << name;
            // Null if the window found is not a QDialog, which withOpen reports as not opened.
            return qobject_cast<QDialog*>(visibleTopLevel(QString::fromLatin1(name)));
        };
    };
    const auto shown = [](QDialog* dialog) {
        dialog->show();
        // Waits for an active window and not just a visible one, as key events go to the active
        // window.
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog, pelmar_test::kHangLimitMs));
        return dialog;
    };
    return {
        {"printer settings", sheet("printerSettingsSheet", [](auto& s) { s.openPrinterSettingsSheet(); })},
        {"backup and restore", sheet("backupRestoreSheet", [](auto& s) { s.openBackupRestoreSheet(); })},
        {"stock alerts", sheet("billingAlertsSheet", [](auto& s) { s.openAlertsSheet(); })},
        {"guide", sheet("guideInfoSheet", [](auto& s) { showGuideInfoSheet(&s, appBarGuide("printer")); })},
        {"admin settings",
         [shown](BillingDashboardScreen& screen) -> QDialog* {
             return shown(new AdminSettingsDialog(&screen, true, std::string(), recommendedStaffPermissions()));
         },
         true, "adminSettingsSaveButton"},
        {"admin PIN",
         [shown](BillingDashboardScreen& screen) -> QDialog* {
             // The callback answers at once with false, so no step has to wait for an outside
             // answer.
             return shown(new AdminPinDialog(&screen, QStringLiteral("change protected printer settings"), "1234",
                                             [](QWidget*) { return QtFuture::makeReadyFuture(false); }));
         },
         true, "adminPinUnlockButton", {"adminPinField"}},
        {"admin PIN recovery",
         [shown](BillingDashboardScreen& screen) -> QDialog* {
             return shown(new AdminPinRecoveryDialog(
                 &screen, QStringLiteral("owner@velnomart.in"),
                 [](const std::string&, const std::string&, const std::string&) {
                     // The answer is an error text, ready at once, so a submitted password is
                     // refused without any network call.
                     return QtFuture::makeReadyFuture(std::optional<std::string>("Wrong password"));
                 }));
         },
         // Enter moves from field to field and submits from the last one.
         true},
    };
}

// Opens a fresh dialog for each key step, so a step that closes its dialog does not disturb the
// next.
class SheetKeysTest : public SheetLayoutTest
{
protected:
    // Opens the case, runs `drive` on it, then closes it (as a cancel) when
    // `drive` left it open.
    void withOpen(BillingDashboardScreen& screen, const KeysCase& keysCase, const std::function<void(QDialog&)>& drive)
    {
        // Keys reach the window that is active, as at the counter.
        screen.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&screen, pelmar_test::kHangLimitMs));
        // Becomes null by itself if a key makes the dialog delete itself, which the checks after
        // `drive` rely on.
        QPointer<QDialog> dialog = keysCase.open(screen);
        ASSERT_FALSE(dialog.isNull()) << keysCase.name << " did not open";
        settle();
        {
            // What a button asks next, now or once its work is done, is
            // answered as a cancel.
            NewWindowCloser closer;
            drive(*dialog);
            // Gives follow-up windows time to appear while the closer still exists. Once it is
            // gone, a late question would stay open into the next step.
            QTest::qWait(50);
            if (dialog && dialog->isVisible())
                dialog->reject();
            if (keysCase.ownedByTest) {
                // If the dialog is already gone the pointer is null, and deleting null does
                // nothing.
                delete dialog.data();
            } else {
                // Waits for the deletion, as the next step looks for a sheet of the same name.
                EXPECT_TRUE(pelmar_test::waitUntil([&] { return dialog.isNull(); })) << "it never closed";
            }
            settle();
        }
    }
};

TEST_F(SheetKeysTest, EnterAndSpacePressTheFocusedButtonEnterInAFieldThePrimaryEscapeCancels)
{
    seed(storeWithLongNames());
    printer_->printers = {"POS-58"};
    BillingDashboardScreen& screen = open(kShopWindows[2].width, kShopWindows[2].height);
    // The list made here lives until the loop ends, so the functions below may refer to the
    // current case without copying it.
    for (const KeysCase& keysCase : keysCases()) {
        SCOPED_TRACE(keysCase.name);
        DialogKeys keys;
        keys.primary = keysCase.primary;
        keys.ownEnter = [&keysCase](const QWidget* field) { return keysCase.ownEnter.contains(field->objectName()); };
        // checkDialogKeys decides the steps; each one it hands over runs through withOpen on a
        // newly opened dialog.
        checkDialogKeys([&](const std::function<void(QDialog&)>& step) { withOpen(screen, keysCase, step); }, keys);
    }
}

} // namespace

} // namespace sheet_layout_test
