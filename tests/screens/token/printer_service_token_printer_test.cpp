/*
 * Runs the token printer on top of the real print service, with a recording service in place of
 * the Windows one. A print is tried without a printer, then with one chosen, and last with a
 * voided token; the result, the snack bar and the recorded jobs show how far each got.
 */
#include "components/snack_bar.h"
#include "screens/token/printer_service_token_printer.h"
#include "services/printer_service/printer_service.h"
#include "services/windows_print_service/windows_print_service.h"
#include "support/recording_print_service.h"
#include "screens/token/token_fixture.h"

namespace printer_service_token_printer_test {

using namespace pelmar_test;

namespace {

TokenEntry sampleToken()
{
    // The printed total is Tea 30 plus Samosa 25 from the modification, 55 in all; the canceled
    // Bun of 10 is left out.
    TokenEntry entry({TokenItem("Tea", 2, 30), TokenItem("Bun", 1, 10, true)}, "Token OFF",
                     BillingDateTime::local(2025, 1, 31, 14, 5, 9, 123), "250131140509123");
    entry.modifications.push_back(
        TokenModification({TokenItem("Samosa", 2, 25)}, BillingDateTime::local(2025, 2, 1, 8, 0), "250201080000000"));
    return entry;
}

class PrinterServiceTokenPrinterTest : public TokenFixture
{
protected:
    // Members are built in this order and each needs the one before it. This printer_ hides the
    // recording printer of the same name in TokenFixture.
    std::shared_ptr<RecordingPrintService> windows_ = std::make_shared<RecordingPrintService>();
    PrinterService service_{windows_};
    PrinterServiceTokenPrinter printer_{service_};
};

TEST_F(PrinterServiceTokenPrinterTest, PrintsThroughThePrintServiceOnceAPrinterIsChosen)
{
    auto* page = new QWidget;
    show(page);
    EXPECT_FALSE(printer_.verifyPrinterConnection());
    EXPECT_FALSE(printer_.printAuditToken(page, sampleToken(), "Duplicate Token", "DUPLICATE"));
    EXPECT_EQ(currentSnackBarText(page), "Printer not connected");

    ASSERT_TRUE(WindowsPrintService::saveSelectedPrinterName("POS-58"));
    EXPECT_TRUE(printer_.ensurePrinterAccess(page));
    EXPECT_EQ(printer_.selectedPrinter(), "POS-58");
    EXPECT_TRUE(printer_.printAuditToken(page, sampleToken(), "Duplicate Token", "DUPLICATE"));
    // Raw and text jobs are joined, so the check holds whichever kind the service sends.
    std::string sent;
    for (const auto& job : windows_->rawJobs)
        sent += std::string(job.bytes.begin(), job.bytes.end());
    for (const auto& job : windows_->textJobs)
        sent += job.text;
    EXPECT_NE(sent.find("DUPLICATE TOKEN"), std::string::npos);
    EXPECT_NE(sent.find("TOTAL: Rs 55.00"), std::string::npos);

    // A printer is chosen by now, so the refusal comes from the voided state and not from a
    // missing connection.
    TokenEntry voided = sampleToken();
    voided.markVoided();
    EXPECT_FALSE(printer_.printAuditToken(page, voided, "Duplicate Token", "DUPLICATE"));
    EXPECT_EQ(currentSnackBarText(page), "Voided tokens cannot be printed again");
}

} // namespace

} // namespace printer_service_token_printer_test
