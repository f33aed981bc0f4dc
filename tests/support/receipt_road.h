#pragma once

// One receipt sent through a real print road (CUPS on Linux, the spooler
// under wine) and compared with the ESC/POS bytes it was built from.

#include "services/printer_service/escpos_bytes.h"
#include "services/printer_service/printer_service.h"
#include "support/escpos_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pelmar_test {

inline PrintLine textLine(std::string content, int align = 0, int weight = 0)
{
    PrintLine line;
    line.content = std::move(content);
    line.align = align;
    line.weight = weight;
    return line;
}

// Prints a short receipt to the stored printer; takeJobs returns the jobs the
// queue received since. The rupee sign must reach the printer as "Rs".
template <class TakeJobs>
void expectReceiptArrivesByteForByte(const std::shared_ptr<WindowsPrintService>& printer, TakeJobs takeJobs)
{
    PrinterService service(printer);
    BillingPrintProfile profile;
    const std::vector<PrintLine> lines = {textLine("VELNO MART", 1, 1), textLine("Tea x 2      30.00"),
                                          textLine("TOTAL \u20B9 30", 2, 1)};
    service.printReceiptLines(lines, &profile);
    const std::vector<std::string> jobs = takeJobs();
    ASSERT_EQ(jobs.size(), 1u);
    const auto expected = printer_detail::buildWindowsThermalReceiptBytes(lines, &profile);
    EXPECT_EQ(std::vector<std::uint8_t>(jobs[0].begin(), jobs[0].end()), expected);
    EXPECT_EQ(decodeEscPos(expected).lines.at(2).text, "TOTAL Rs 30");
    EXPECT_TRUE(service.isConnected());
}

} // namespace pelmar_test
