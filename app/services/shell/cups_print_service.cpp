/*
 * Prints through CUPS on platforms other than Windows, for queues with a driver and for raw ones.
 * A static initialiser at the end registers the service as the platform's printer. sendText and
 * sendDesignJson ask isRawQueue: a raw queue gets ESC/POS bytes built here and passed to
 * sendRawBytes, another queue a PDF drawn with QPrinter in a temporary folder and read back into
 * memory. Both ways end in submitWithin, which runs submitDocument on a worker thread and stops
 * waiting at a limit. Exceptions in the print and query methods become a failed result, an empty
 * list or false.
 */
#ifndef _WIN32

#include "services/shell/cups_print_service.h"

#include "services/printer_service/escpos_bytes.h"
#include "services/shell/design_page_renderer.h"
#include "services/windows_print_service/design_qr_assets.h"
#include "services/windows_print_service/print_debug_log.h"
#include "services/windows_print_service/printable_path.h"
#include "services/windows_print_service/private_temp_folder.h"
#include "services/windows_print_service/raw_text_bytes.h"
#include "utils/text_utils.h"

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
#include <optional>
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
    // Has to equal the length of the array, since cupsFreeDests frees that many entries: 1 for a
    // single queue, the returned count for the whole list.
    int count = 0;
    void operator()(cups_dest_t* dests) const { cupsFreeDests(count, dests); }
};

// Sends one document to a queue; the answer's messages are those of the
// Windows spooler, so screens word failures alike on every platform.
QueueAnswer submitDocument(const std::string& printer, const std::string& jobName, const char* format,
                           const std::vector<std::uint8_t>& data, const std::string& missingMessage)
{
    // CUPS_HTTP_DEFAULT is a connection kept per thread, so the calls from here to
    // cupsFinishDocument have to stay on one thread: they share the request being sent.
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.c_str(), nullptr);
    if (!dest)
        return {false, missingMessage};
    const std::unique_ptr<cups_dest_t, DestsDeleter> owned(dest, DestsDeleter{1});
    // Options come as text and may be absent; an absent one does not block the job. State 5 is
    // IPP's value for a stopped printer.
    const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
    const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    // A stopped queue would hold the job silently; say so instead.
    if ((state && std::string(state) == "5") || (accepting && std::string(accepting) == "false"))
        return {false, "Unable to start Windows print job."};
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, printer.c_str(), jobName.c_str(), 0, nullptr);
    if (job <= 0)
        return {false, "Unable to start Windows print job."};
    // The final 1 marks this document as the job's last. CUPS answers HTTP_STATUS_CONTINUE when it
    // is ready for the data; otherwise the empty job is cancelled so that it does not stay in the
    // queue.
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, printer.c_str(), job, jobName.c_str(), format, 1) != HTTP_STATUS_CONTINUE) {
        cupsCancelJob2(CUPS_HTTP_DEFAULT, printer.c_str(), job, 0);
        return {false, "Unable to start Windows print page."};
    }
    const bool written = cupsWriteRequestData(CUPS_HTTP_DEFAULT, reinterpret_cast<const char*>(data.data()),
                                              data.size()) == HTTP_STATUS_CONTINUE;
    // Runs even after a failed write, because it ends the request on this thread's connection and
    // reads the server's answer. Success needs both steps.
    const bool finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, printer.c_str()) == IPP_STATUS_OK;
    if (!written || !finished)
        return {false, "Windows raw print write failed."};
    return {true, "Sent to " + printer};
}

// Runs `work` in a worker and gives its answer, or none when it did not come
// within `limit`; a late answer is dropped when the worker finishes on its own.
template <class Answer, class Work>
std::optional<Answer> answerWithin(std::chrono::seconds limit, Work work)
{
    auto answer = std::make_shared<std::promise<Answer>>();
    std::future<Answer> future = answer->get_future();
    // The detached worker may outlive this call, so the promise is shared with it and the work
    // must own what it uses, with no references to the caller's locals. std::async would not keep
    // the limit, as its future's destructor waits for the work to end.
    std::thread([answer, work = std::move(work)]() mutable {
        try {
            answer->set_value(work());
        } catch (...) {
            // Carried over to the waiting thread, where future.get() throws it again; an exception
            // leaving a detached thread would end the program.
            answer->set_exception(std::current_exception());
        }
    }).detach();
    if (future.wait_for(limit) != std::future_status::ready)
        return std::nullopt;
    return future.get();
}

WindowsPrintResult submitWithin(std::chrono::seconds limit, std::string_view timeoutMessage, const std::string& printer,
                                const std::string& jobName, const char* format, std::vector<std::uint8_t> data,
                                const std::string& missingMessage)
{
    // The strings are copied and the bytes moved into the worker. The format travels as a bare
    // pointer, so it has to be a string that lasts, such as the CUPS_FORMAT literals.
    const std::optional<QueueAnswer> result =
        answerWithin<QueueAnswer>(limit, [printer, jobName, format, data = std::move(data), missingMessage] {
            return submitDocument(printer, jobName, format, data, missingMessage);
        });
    if (!result)
        return {false, std::string(timeoutMessage)};
    return {result->success, result->message};
}

// CUPS gives a queue without a driver this model; it hands every job to the
// printer exactly as sent.
bool isRawQueueDest(const std::string& printer)
{
    // A queue that is unknown or names no model counts as not raw.
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.c_str(), nullptr);
    if (!dest)
        return false;
    const std::unique_ptr<cups_dest_t, DestsDeleter> owned(dest, DestsDeleter{1});
    const char* model = cupsGetOption("printer-make-and-model", dest->num_options, dest->options);
    return model && text_utils::toLowerAscii(text_utils::trim(model)) == "local raw printer";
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
    // Margins are in hundredths of an inch, while the page layout is given millimetres: 10 becomes
    // 10 * 25.4 / 100 = 2.54 mm.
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
    // The painter's origin is the corner of the printable area, so the rectangle is moved to 0,0
    // and only its size counts below.
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution()).translated(
        -printer.pageLayout().paintRectPixels(printer.resolution()).topLeft());
    // Turns hundredths of an inch into dots: at 1200 dots per inch one hundredth is 12 dots, so a
    // logo width of 120 becomes 1440 dots.
    const double dotsPerHundredth = printer.resolution() / 100.0;
    double y = 0;
    const std::string logoPath = options.logoEnabled ? printable_path::localFileOrEmpty(options.logoPath) : std::string();
    if (!logoPath.empty()) {
        const QImage logo(QString::fromStdString(logoPath));
        if (!logo.isNull()) {
            const double width = std::min(options.safeLogoWidth() * dotsPerHundredth, page.width());
            // Keeps the picture's proportions: 400 by 200 pixels drawn 1440 dots wide gives 200 *
            // 1440 / 400 = 720 dots of height. A logo as high as the page, or one that rounds to
            // no height, is left out and the text starts at the top.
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
        // The count keeps at least one line on a page: a line too high for an empty page is still
        // drawn there instead of leaving a blank page behind.
        if (printedOnPage > 0 && y + lineHeight > page.height()) {
            printer.newPage();
            y = 0;
            printedOnPage = 0;
        }
        // drawText takes the baseline, so the ascent is added to the line's top.
        painter.drawText(QPointF(0, y + QFontMetricsF(font, &printer).ascent()), line);
        y += lineHeight;
        ++printedOnPage;
    }
    painter.end();
}


// Rows of one ESC/POS raster command: printers buffer a picture command
// whole, and small ones hold a few hundred rows at most.
constexpr int kRasterBandRows = 256;

int paperDots(const WindowsPrintOptions& options)
{
    return options.safePaperSize() == "80mm" ? 576 : 384;
}

void append(std::vector<std::uint8_t>& bytes, const std::vector<std::uint8_t>& more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
}

// A picture as ESC/POS raster commands, band by band.
std::vector<std::uint8_t> rasterBytes(const QImage& image)
{
    // Fixes the layout at four bytes per pixel, in the order red, green, blue, alpha, whatever
    // format the picture came in; the row copy below relies on that size.
    const QImage pixels = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    std::vector<std::uint8_t> bytes;
    for (int top = 0; top < pixels.height(); top += kRasterBandRows) {
        // The last band takes what is left: 600 rows go out as 256, 256 and 88.
        const int rows = std::min(kRasterBandRows, pixels.height() - top);
        std::vector<std::uint8_t> rgba;
        rgba.reserve(static_cast<std::size_t>(pixels.width()) * rows * 4);
        for (int y = top; y < top + rows; ++y) {
            const uchar* line = pixels.constScanLine(y);
            rgba.insert(rgba.end(), line, line + static_cast<std::size_t>(pixels.width()) * 4);
        }
        append(bytes, printer_detail::escPosRasterImageBytes(rgba, pixels.width(), rows));
    }
    return bytes;
}

std::vector<std::uint8_t> feedAndCut(const WindowsPrintOptions& options)
{
    // The feed comes before the cut, so the last printed rows have moved on when the paper is cut.
    std::vector<std::uint8_t> bytes = printer_detail::escPosFeed(options.autoCut ? 4 : 3);
    if (options.autoCut)
        append(bytes, {29, 86, 66, 0});
    return bytes;
}

// A designed page for a raw queue, which prints nothing but its printer's
// own commands: drawn at the paper's width in printer dots and sent as a
// picture.
std::vector<std::uint8_t> designRasterBytes(const BillingJson& page, const WindowsPrintOptions& options)
{
    const int dots = paperDots(options);
    const auto width = page.find("pageWidth");
    // A missing, non-numeric or smaller width counts as 100, so the division below never meets a
    // zero. On 80mm paper a page 288 wide is drawn at 576 / 288 = 2 dots per unit.
    const double pageWidth = std::max(100.0, width != page.end() && width->is_number() ? width->get<double>() : 100.0);
    QImage picture = DesignPageRenderer::renderImage(page, dots / pageWidth);
    if (picture.isNull())
        throw std::runtime_error("The designed page could not be drawn.");
    if (picture.width() != dots)
        picture = picture.scaledToWidth(dots, Qt::SmoothTransformation);
    std::vector<std::uint8_t> bytes = {27, 64};
    append(bytes, rasterBytes(picture));
    append(bytes, feedAndCut(options));
    return bytes;
}

// Text for a raw queue: the printer's own text, under the logo picture when
// the logo is on.
std::vector<std::uint8_t> rawQueueTextBytes(const std::string& text, const WindowsPrintOptions& options)
{
    std::vector<std::uint8_t> bytes;
    const std::string logoPath = options.logoEnabled ? printable_path::localFileOrEmpty(options.logoPath) : std::string();
    if (!logoPath.empty()) {
        append(bytes, {27, 64});
        // Limited twice, to the range 40 to 420 and then to 16 dots less than the paper: 420 stays
        // as it is on 80mm paper, where the limit is 560, and becomes 384 - 16 = 368 on the narrow
        // one.
        const int width = std::min(std::clamp(options.safeLogoWidth(), 40, 420), paperDots(options) - 16);
        append(bytes, printer_detail::escPosRasterImageFromEncoded(readFile(logoPath), 1, 1, width));
    }
    append(bytes, windows_print_detail::rawTextBytes(text, options));
    return bytes;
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
        // Entries with an instance are saved option sets of a queue, so listing them would repeat
        // the queue's name.
        for (int i = 0; i < count; ++i)
            if (!dests[i].instance && dests[i].name)
                names.emplace_back(dests[i].name);
        return printerNameList(names);
    } catch (const std::exception& error) {
        print_debug_log::write(std::string("Windows printer list failed: ") + error.what());
    }
    return {};
}

bool CupsPrintService::isRawQueue(const std::string& printerName)
{
    try {
        // A query that runs out of time counts as not raw, so the job then goes out as a PDF.
        return answerWithin<bool>(kQueueQueryLimit, [printerName] { return isRawQueueDest(printerName); })
            .value_or(false);
    } catch (const std::exception& error) {
        print_debug_log::write(std::string("Printer queue query failed: ") + error.what());
    }
    return false;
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
        // Asked first because a raw queue passes data on unconverted, and its printer would get
        // the PDF's bytes as they are.
        if (isRawQueue(printerName))
            return sendRawBytes(rawQueueTextBytes(text, options), jobName, printerName);
        const PrivateTempFolder folder("pelmar_print_");
        const std::filesystem::path pdf = folder.path() / "receipt.pdf";
        {
            // The inner block ends the QPrinter before readFile runs, so the PDF is finished when
            // it is read. The worker gets the bytes and not the path, and so does not depend on
            // the folder.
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
        if (isRawQueue(printerName))
            return sendRawBytes(designRasterBytes(page, options), jobName, printerName);
        const std::filesystem::path pdf = folder.path() / "receipt_design.pdf";
        {
            QPrinter printer(QPrinter::HighResolution);
            preparePdf(printer, pdf, options);
            printer.setDocName(QString::fromStdString(jobName));
            printer.setPageSize(DesignPageRenderer::paperFor(page, QString::fromStdString(options.safePaperSize())));
            printer.setPageOrientation(QPageLayout::Portrait);
            // A result of 0 is taken as nothing drawn; throwing here keeps the document from the
            // queue and reaches the caller as a failed result.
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
    // Runs during static initialisation, where the order between source files is not fixed, so
    // setPlatformFactory must not depend on another file's static object being constructed
    // already. The constant exists only to make this run.
    CupsPrintService::install();
    return true;
}();

} // namespace

#endif
