#ifndef _WIN32

#include "services/shell/cups_print_service.h"

#include "services/shell/design_page_renderer.h"
#include "services/windows_print_service/design_qr_assets.h"
#include "services/windows_print_service/print_debug_log.h"
#include "services/windows_print_service/printable_path.h"
#include "services/windows_print_service/private_temp_folder.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include <cups/cups.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

struct QueueAnswer
{
    bool success = false;
    std::string message;
};

struct DestsDeleter
{
    int count = 0;
    void operator()(cups_dest_t* dests) const { cupsFreeDests(count, dests); }
};

// Sends one document to a queue; the answer's messages are those of the
// Windows spooler, so screens word failures alike on every platform.
QueueAnswer submitDocument(const std::string& printer, const std::string& jobName, const char* format,
                           const std::vector<std::uint8_t>& data, const std::string& missingMessage)
{
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.c_str(), nullptr);
    if (!dest)
        return {false, missingMessage};
    const std::unique_ptr<cups_dest_t, DestsDeleter> owned(dest, DestsDeleter{1});
    const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
    const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    // A stopped queue would hold the job silently; say so instead.
    if ((state && std::string(state) == "5") || (accepting && std::string(accepting) == "false"))
        return {false, "Unable to start Windows print job."};
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, printer.c_str(), jobName.c_str(), 0, nullptr);
    if (job <= 0)
        return {false, "Unable to start Windows print job."};
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, printer.c_str(), job, jobName.c_str(), format, 1) != HTTP_STATUS_CONTINUE) {
        cupsCancelJob2(CUPS_HTTP_DEFAULT, printer.c_str(), job, 0);
        return {false, "Unable to start Windows print page."};
    }
    const bool written = cupsWriteRequestData(CUPS_HTTP_DEFAULT, reinterpret_cast<const char*>(data.data()),
                                              data.size()) == HTTP_STATUS_CONTINUE;
    const bool finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, printer.c_str()) == IPP_STATUS_OK;
    if (!written || !finished)
        return {false, "Windows raw print write failed."};
    return {true, "Sent to " + printer};
}

// Runs the submission in a worker, waiting at most `limit`. After a time-out
// the worker finishes on its own and its answer is dropped.
WindowsPrintResult submitWithin(std::chrono::seconds limit, std::string_view timeoutMessage, const std::string& printer,
                                const std::string& jobName, const char* format, std::vector<std::uint8_t> data,
                                const std::string& missingMessage)
{
    auto answer = std::make_shared<std::promise<QueueAnswer>>();
    std::future<QueueAnswer> future = answer->get_future();
    std::thread([answer, printer, jobName, format, data = std::move(data), missingMessage] {
        try {
            answer->set_value(submitDocument(printer, jobName, format, data, missingMessage));
        } catch (...) {
            answer->set_exception(std::current_exception());
        }
    }).detach();
    if (future.wait_for(limit) != std::future_status::ready)
        return {false, std::string(timeoutMessage)};
    const QueueAnswer result = future.get();
    return {result.success, result.message};
}

std::vector<std::uint8_t> readFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void preparePdf(QPrinter& printer, const std::filesystem::path& file, const WindowsPrintOptions& options)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(file.string()));
    const auto inches = [](int hundredths) { return hundredths * 25.4 / 100.0; };
    printer.setPageMargins(QMarginsF(inches(options.safeMarginLeft()), inches(options.safeMarginTop()),
                                     inches(options.safeMarginRight()), inches(options.safeMarginBottom())),
                           QPageLayout::Millimeter);
}

// The text script's page: a monospaced font at the font size (7 to 16
// points), the logo centred on the first page, a new page when the next line
// would pass the bottom margin.
void renderText(QPrinter& printer, const std::string& text, const WindowsPrintOptions& options)
{
    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error("The printer could not be opened for drawing.");
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setPointSizeF(std::clamp(options.safeFontSize(), 7.0, 16.0));
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution()).translated(
        -printer.pageLayout().paintRectPixels(printer.resolution()).topLeft());
    const double dotsPerHundredth = printer.resolution() / 100.0;
    double y = 0;
    const std::string logoPath = options.logoEnabled ? printable_path::localFileOrEmpty(options.logoPath) : std::string();
    if (!logoPath.empty()) {
        const QImage logo(QString::fromStdString(logoPath));
        if (!logo.isNull()) {
            const double width = std::min(options.safeLogoWidth() * dotsPerHundredth, page.width());
            const double height = std::nearbyint(logo.height() * width / logo.width());
            if (height > 0 && height < page.height()) {
                painter.drawImage(QRectF((page.width() - width) / 2, 0, width, height), logo);
                y = height + 8 * dotsPerHundredth;
            }
        }
    }
    const double lineHeight = QFontMetricsF(font, &printer).lineSpacing();
    const QString all = QString::fromStdString(text);
    QStringList lines = all.split(QLatin1Char('\n'));
    int printedOnPage = 0;
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (printedOnPage > 0 && y + lineHeight > page.height()) {
            printer.newPage();
            y = 0;
            printedOnPage = 0;
        }
        painter.drawText(QPointF(0, y + QFontMetricsF(font, &printer).ascent()), line);
        y += lineHeight;
        ++printedOnPage;
    }
    painter.end();
}


} // namespace

void CupsPrintService::install()
{
    WindowsPrintService::setPlatformFactory([] { return std::make_shared<CupsPrintService>(); });
}

std::vector<std::string> CupsPrintService::listPrinters()
{
    try {
        cups_dest_t* dests = nullptr;
        const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        const std::unique_ptr<cups_dest_t, DestsDeleter> owned(dests, DestsDeleter{count});
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i)
            if (!dests[i].instance && dests[i].name)
                names.emplace_back(dests[i].name);
        return printerNameList(names);
    } catch (const std::exception& error) {
        print_debug_log::write(std::string("Windows printer list failed: ") + error.what());
    }
    return {};
}

WindowsPrintResult CupsPrintService::sendRawBytes(const std::vector<std::uint8_t>& bytes, const std::string& jobName,
                                                  const std::string& printerName)
{
    try {
        return submitWithin(kRawLimit, kRawTimeoutMessage, printerName, jobName, CUPS_FORMAT_RAW, bytes,
                            "Unable to open Windows printer.");
    } catch (const std::exception& error) {
        return {false, error.what()};
    }
}

WindowsPrintResult CupsPrintService::sendText(const std::string& text, const std::string& jobName,
                                              const WindowsPrintOptions& options, const std::string& printerName)
{
    try {
        const PrivateTempFolder folder("pelmar_print_");
        const std::filesystem::path pdf = folder.path() / "receipt.pdf";
        {
            QPrinter printer(QPrinter::HighResolution);
            preparePdf(printer, pdf, options);
            printer.setDocName(QString::fromStdString(jobName));
            renderText(printer, text, options);
        }
        return submitWithin(kTextLimit, "Windows print timed out.", printerName, jobName, CUPS_FORMAT_PDF,
                            readFile(pdf), "Printer not valid: " + printerName);
    } catch (const std::exception& error) {
        print_debug_log::write(std::string("Windows print failed: ") + error.what());
        return {false, error.what()};
    }
}

WindowsPrintResult CupsPrintService::sendDesignJson(const std::string& json, const std::string& jobName,
                                                    const WindowsPrintOptions& options, const std::string& printerName)
{
    try {
        const PrivateTempFolder folder("pelmar_design_print_");
        const BillingJson page = windows_print_detail::printableDesign(json);
        const std::filesystem::path pdf = folder.path() / "receipt_design.pdf";
        {
            QPrinter printer(QPrinter::HighResolution);
            preparePdf(printer, pdf, options);
            printer.setDocName(QString::fromStdString(jobName));
            printer.setPageSize(DesignPageRenderer::paperFor(page, QString::fromStdString(options.safePaperSize())));
            printer.setPageOrientation(QPageLayout::Portrait);
            if (DesignPageRenderer::print(printer, page) == 0)
                throw std::runtime_error("The printer could not be opened for drawing.");
        }
        return submitWithin(kDesignLimit, "Windows design print timed out.", printerName, jobName, CUPS_FORMAT_PDF,
                            readFile(pdf), "Printer not valid: " + printerName);
    } catch (const std::exception& error) {
        print_debug_log::write(std::string("Windows design print failed: ") + error.what());
        return {false, error.what()};
    }
}

namespace {

// The application library brings its platform's printer with it.
const bool kInstalled = [] {
    CupsPrintService::install();
    return true;
}();

} // namespace

#endif
