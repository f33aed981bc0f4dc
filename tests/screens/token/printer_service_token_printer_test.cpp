#include "components/snack_bar.h"
#include "screens/token/printer_service_token_printer.h"
#include "services/printer_service/printer_service.h"
#include "services/token/token_print_lines.h"
#include "services/windows_print_service/windows_print_service.h"
#include "support/recording_print_service.h"
#include "screens/token/token_fixture.h"

using namespace pelmar_test;

namespace {

TokenEntry sampleToken()
{
    TokenEntry entry({TokenItem("Tea", 2, 30), TokenItem("Bun", 1, 10, true)}, "Token OFF",
                     BillingDateTime::local(2025, 1, 31, 14, 5, 9, 123), "250131140509123");
    entry.modifications.push_back(
        TokenModification({TokenItem("Samosa", 2, 25)}, BillingDateTime::local(2025, 2, 1, 8, 0), "250201080000000"));
    return entry;
}

std::vector<std::string> contents(const std::vector<PrintLine>& lines)
{
    std::vector<std::string> texts;
    for (const PrintLine& line : lines)
        texts.push_back(line.content);
    return texts;
}

TEST(TokenPrintLinesTest, AuditCopyIsFramedByTheWord)
{
    const std::vector<std::string> lines =
        contents(token_print_lines::auditToken(sampleToken(), "Duplicate Token", "DUP", "Cafe", 24));
    const std::vector<std::string> expected = {
        "D         Cafe         D", "U   Duplicate Token    U", "P Token: 2501311405091 P", "D 23                   D",
        "U 31 Jan 2025 14:05    U", "P -------------------- P", "D Tea x2  Rs 30.00     D", "U X Bun x1  Rs 10.00   U",
        "P ADDED AFTER SAVE     P", "D MT 250201080000000 0 D", "U 1 Feb 2025 08:00     U", "P Samosa x2  Rs 25.00  P",
        "D TOTAL: Rs 55.00      D"};
    EXPECT_EQ(lines, expected);
}

TEST(TokenPrintLinesTest, WideCharactersAreCountedOnce)
{
    TokenEntry entry({TokenItem("चाय", 1, 10)}, "Token OFF", BillingDateTime::local(2025, 1, 1), "1");
    const std::vector<std::string> lines = contents(token_print_lines::auditToken(entry, "T", "X", "", 32));
    EXPECT_EQ(lines[4], "X चाय x1  Rs 10.00" + std::string(13, ' ') + "X");
}

TEST(TokenPrintLinesTest, SummaryKeepsTheGivenOrder)
{
    const std::vector<std::string> lines = contents(token_print_lines::summary(
        {{"Tea", 3}, {"Bun", 1}}, "01/01/2025", 2, 55, "", BillingDateTime::local(2025, 1, 2, 9, 30), 8));
    EXPECT_EQ(lines, (std::vector<std::string>{"TOKEN SUMMARY", "02 Jan 2025 09:30", "Scope: 01/01/2025", "Tokens: 2",
                                               "--------", "Tea x 3", "Bun x 1", "--------", "Total: Rs 55.00"}));
}

class PrinterServiceTokenPrinterTest : public TokenFixture
{
protected:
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
    std::string sent;
    for (const auto& job : windows_->rawJobs)
        sent += std::string(job.bytes.begin(), job.bytes.end());
    for (const auto& job : windows_->textJobs)
        sent += job.text;
    EXPECT_NE(sent.find("Duplicate Token"), std::string::npos);
    EXPECT_NE(sent.find("TOTAL: Rs 55.00"), std::string::npos);

    TokenEntry voided = sampleToken();
    voided.markVoided();
    EXPECT_FALSE(printer_.printAuditToken(page, voided, "Duplicate Token", "DUPLICATE"));
    EXPECT_EQ(currentSnackBarText(page), "Voided tokens cannot be printed again");
}

} // namespace
