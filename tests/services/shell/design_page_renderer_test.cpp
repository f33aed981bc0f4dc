/*
 * Draws page designs, given as JSON with a width, a height and a list of elements, and checks the
 * result by looking at pixels, reading QR codes back and counting PDF pages. Positions in a design
 * are in units, and a rendered image has four pixels to the unit, so a sample at pixel 80 looks at
 * unit 20. The first tests render whole pages, some of them made by the receipt builders, and
 * measure ink in rectangles of units. The later ones cut tall pages into bands, where the scale
 * follows from the printable area instead.
 */
#include "models/billing_bill_records.h"
#include "services/print_design/billing_print_design_layouts.h"
#include "services/print_design/design_qr_matrix.h"
#include "services/print_design/designed_receipt_builders.h"
#include "services/shell/design_page_renderer.h"
#include "support/hang_limit.h"
#include "support/temp_dir.h"

#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>

#include <gtest/gtest.h>

namespace design_page_renderer_test {

namespace {

using Json = DesignPageRenderer::Json;
using Kind = BillingPrintDesignLayouts::Kind;

// The QR texts a rendered page carries, read back by zbar's reader.
QStringList decodeQr(const QImage& image, const pelmar_test::TempDir& dir)
{
    // The reader is a separate program, so the image has to go through a file. The name is fixed,
    // and a second call with the same directory overwrites it.
    const QString path = QString::fromStdString(dir.file("page.png").string());
    EXPECT_TRUE(image.save(path));
    QProcess reader;
    reader.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), path});
    // Also false when the program cannot be started, so a machine without zbarimg fails here and
    // not only at the comparison.
    EXPECT_TRUE(reader.waitForFinished(pelmar_test::kHangLimitMs));
    // Trimming removes the newline after the last code, which would otherwise add an empty entry
    // when the output is split.
    const QString out = QString::fromUtf8(reader.readAllStandardOutput()).trimmed();
    // Splitting an empty string gives a list with one empty text, so a page without a code needs
    // this case to yield an empty list.
    return out.isEmpty() ? QStringList() : out.split(u'\n');
}

// Dark pixels inside a rectangle of design units.
int darkPixels(const QImage& image, double x, double y, double w, double h)
{
    // Suits only images from renderImage, which use this scale. A rectangle from x 16 with width
    // 200 covers pixel columns 64 to 863; whatever lies beyond the right or bottom edge of the
    // image is not counted.
    const double k = DesignPageRenderer::kPixelsPerUnit;
    int dark = 0;
    for (int py = static_cast<int>(y * k); py < static_cast<int>((y + h) * k) && py < image.height(); ++py)
        for (int px = static_cast<int>(x * k); px < static_cast<int>((x + w) * k) && px < image.width(); ++px)
            if (qGray(image.pixel(px, py)) < 128)
                ++dark;
    return dark;
}

// The pointer leads into the given page, so it is valid only while that page lives unchanged. The
// page must have an elements list, because a const lookup cannot add one; elements without an id
// are passed over.
const Json* withId(const Json& page, const std::string& id)
{
    for (const Json& element : page["elements"])
        if (element.value("id", "") == id)
            return &element;
    return nullptr;
}

// The amounts agree with each other: two equal items of 2 x 20 make 80, all paid in cash. The date
// is fixed, so the page does not depend on the day of the run.
BillingBill sampleBill(const std::string& status)
{
    BillingBill bill;
    bill.billNumber = 128;
    bill.status = status;
    bill.createdAt = BillingDateTime::local(2026, 6, 19, 10, 42);
    BillingBillItem tea;
    tea.productName = "Masala Tea";
    tea.quantity = 2;
    tea.rate = 20;
    bill.items = {tea, tea};
    bill.subtotal = 80;
    bill.total = 80;
    bill.cashPaid = 80;
    return bill;
}

TEST(DesignPageRendererTest, BuiltInBillPrintsItsTextAndAReadableQrCode)
{
    // Amount and bill number match the sample bill. The escapes such as %40 must come back from
    // the code exactly as written, since the whole text is compared.
    const std::string upi = "upi://pay?pa=pelmar%40upi&pn=Pelmar%20Store&am=80.00&cu=INR&tn=Bill%20128";
    DesignedReceiptProfile profile;
    profile.shopName = "Pelmar Store";
    profile.address = "12 Market Road";
    const Json page = Json::parse(DesignedReceiptBuilders::buildBillingReceiptJson(
        sampleBill("paid"), profile, upi, "S4", "* S T O R E *", profile.designerReceiptTemplate, "Bill"));
    const QImage image = DesignPageRenderer::renderImage(page);
    EXPECT_EQ(image.width(), 384 * 4);
    EXPECT_EQ(image.height(), static_cast<int>(page["pageHeight"].get<double>() * 4));

    pelmar_test::TempDir dir;
    // Comparing the full list also proves that the page carries no second code.
    EXPECT_EQ(decodeQr(image, dir), QStringList{QString::fromStdString(upi)});

    for (const char* id : {"shop", "title", "total", "status", "footer"}) {
        const Json& element = *withId(page, id);
        // A few dozen dark pixels are enough to tell drawn text from an empty box without
        // depending on the font.
        EXPECT_GT(darkPixels(image, element["x"].get<double>(), element["y"].get<double>(), element["w"].get<double>(),
                             element["h"].get<double>()),
                  20)
            << id;
    }
    // The item rows and the rules are drawn; the page's side margin is not.
    EXPECT_GT(darkPixels(image, 16, 224, 200, 22), 20);
    EXPECT_GT(darkPixels(image, 12, 105, 360, 3), 300);
    // The rules end at unit 12 + 360 = 372, so the strip from 373 to the page edge at 384 must
    // stay blank.
    EXPECT_EQ(darkPixels(image, 373, 120, 11, 300), 0);
}

TEST(DesignPageRendererTest, BuiltInTokenDrawsItsOwnQrElement)
{
    DesignedReceiptProfile profile;
    const Json page = Json::parse(DesignedReceiptBuilders::buildTokenReceiptJson(
        {{"Tea", 2, 40}}, profile, BillingDateTime::local(2026, 6, 19, 10, 42), "TK-204", "* S *", "TK-204"));
    const QImage image = DesignPageRenderer::renderImage(page);
    pelmar_test::TempDir dir;
    EXPECT_EQ(decodeQr(image, dir), QStringList{QStringLiteral("TK-204")});
    EXPECT_GT(darkPixels(image, 16, 84, 352, 24), 20);   // "TOKEN"
    EXPECT_GT(darkPixels(image, 16, 532, 352, 24), 20);  // the total
}

TEST(DesignPageRendererTest, QrMatrixGivenWithThePageIsDrawnAsItIs)
{
    const std::optional<DesignQrMatrix> matrix = DesignQrMatrix::encode("given");
    ASSERT_TRUE(matrix);
    // The element's text differs from what the matrix encodes, so the decoded word shows which of
    // the two was drawn.
    Json code = {{"type", "qrcode"}, {"x", 10}, {"y", 10}, {"w", 100}, {"h", 100}, {"text", "ignored"},
                 {"qrQuietZone", 4}, {"qrModuleCount", matrix->size()}, {"qrModules", matrix->rows()}};
    const QImage image = DesignPageRenderer::renderImage(Json{{"pageWidth", 240}, {"pageHeight", 320}, {"elements", {code}}});
    pelmar_test::TempDir dir;
    EXPECT_EQ(decodeQr(image, dir), QStringList{QStringLiteral("given")});
}

TEST(DesignPageRendererTest, BlankQrTextDrawsNothing)
{
    // In these brace lists, pairs that begin with a string become an object. The extra pair of
    // braces around it makes the list of elements, even for a single one.
    const Json page = {{"pageWidth", 240}, {"pageHeight", 320},
                       {"elements", {{{"type", "qrcode"}, {"x", 10}, {"y", 10}, {"w", 100}, {"h", 100}, {"text", "  "}}}}};
    // Covers the whole page, so a placeholder or frame in place of the code would be noticed too.
    EXPECT_EQ(darkPixels(DesignPageRenderer::renderImage(page), 0, 0, 240, 320), 0);
}

TEST(DesignPageRendererTest, LinesAndBoxesTakeTheirColourAndStroke)
{
    // The colours cover a value with a hash sign, one without, a colour name and a malformed
    // number; the last two are not accepted.
    const Json page = {{"pageWidth", 240},
                       {"pageHeight", 320},
                       {"elements",
                        {{{"type", "line"}, {"x", 10}, {"y", 20}, {"w", 100}, {"h", 1}, {"color", "#ff0000"}, {"strokeWidth", 2}},
                         {{"type", "box"}, {"x", 10}, {"y", 100}, {"w", 50}, {"h", 50}, {"borderColor", "0000FF"}},
                         {{"type", "line"}, {"x", 10}, {"y", 200}, {"w", 100}, {"color", "red"}},
                         {{"type", "line"}, {"x", 10}, {"y", 250}, {"w", 100}, {"color", "0x1234"}}}}};
    const QImage image = DesignPageRenderer::renderImage(page);
    EXPECT_EQ(image.size(), QSize(960, 1280));
    EXPECT_EQ(image.pixelColor(200, 80), QColor(255, 0, 0));
    // Unit 20 is row 80 and a stroke of 2 units is 8 pixels thick, so row 83 still lies in the
    // line and row 90 is past it.
    EXPECT_EQ(image.pixelColor(200, 83), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(200, 90), QColor(Qt::white));
    // Column 40 is the box's left side at unit 10. Column 100 in the next check is inside the box,
    // which is outlined and not filled.
    EXPECT_EQ(image.pixelColor(40, 500), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(100, 500), QColor(Qt::white));
    // A colour that cannot be read falls back to the default dark ink, so the line is still drawn.
    EXPECT_EQ(image.pixelColor(200, 800), QColor(0x11, 0x18, 0x20));
    EXPECT_EQ(image.pixelColor(200, 1000), QColor(0x11, 0x18, 0x20));
}

TEST(DesignPageRendererTest, PicturesAreDrawnOnlyFromExistingLocalFiles)
{
    pelmar_test::TempDir dir;
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    const std::string picture = dir.file("logo.png").string();
    ASSERT_TRUE(red.save(QString::fromStdString(picture)));

    struct Case
    {
        std::string path;
        bool drawn;
    };
    // Spaces around a path are ignored. A file URL is refused even though its file exists, as are
    // web and network paths; a directory exists but is no picture file.
    const Case cases[] = {
        {picture, true},
        {"  " + picture + " ", true},
        {dir.file("missing.png").string(), false},
        {"https://example.invalid/logo.png", false},
        {"file://" + picture, false},
        {"//server/share/logo.png", false},
        {dir.path().string(), false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Json page = {{"pageWidth", 240}, {"pageHeight", 320},
                           {"elements", {{{"type", "image"}, {"x", 20}, {"y", 20}, {"w", 100}, {"h", 50}, {"imagePath", c.path}}}}};
        const QImage image = DesignPageRenderer::renderImage(page);
        // The element spans units 20 to 120 across and 20 to 70 down, so its centre is (70, 45),
        // or pixel (280, 180).
        const QColor centre = image.pixelColor(280, 180);
        EXPECT_EQ(centre == QColor(Qt::red), c.drawn);
        if (!c.drawn) {
            EXPECT_EQ(centre, QColor(Qt::white));
            // The placeholder outline marks where the picture would be.
            int outline = 0;
            // Row 80 is the top edge of the element. The scan covers its 400 pixels and a few more
            // on each side, and the threshold of 100 leaves room for a broken line.
            for (int x = 76; x < 84 + 400; ++x)
                outline += image.pixelColor(x, 80) != QColor(Qt::white) ? 1 : 0;
            EXPECT_GT(outline, 100);
        }
    }
}

TEST(DesignPageRendererTest, TextIsAlignedInsideItsBox)
{
    // The box is as wide as the page and the word is short, so each alignment leaves the outer
    // quarter on the far side empty.
    const auto rendered = [](const char* align) {
        const Json page = {{"pageWidth", 240}, {"pageHeight", 320},
                           {"elements", {{{"type", "text"}, {"x", 0}, {"y", 0}, {"w", 240}, {"h", 30}, {"text", "WIDE"},
                                          {"fontSize", 12}, {"align", align}, {"bold", true}}}}};
        return DesignPageRenderer::renderImage(page);
    };
    EXPECT_GT(darkPixels(rendered("left"), 0, 0, 60, 30), 0);
    EXPECT_EQ(darkPixels(rendered("left"), 180, 0, 60, 30), 0);
    EXPECT_GT(darkPixels(rendered("right"), 180, 0, 60, 30), 0);
    EXPECT_EQ(darkPixels(rendered("right"), 0, 0, 60, 30), 0);
    EXPECT_GT(darkPixels(rendered("center"), 90, 0, 60, 30), 0);
    // The alignment is also given in capitals here; the empty right quarter shows that it is not
    // taken for right alignment.
    EXPECT_EQ(darkPixels(rendered("CENTER"), 180, 0, 60, 30), 0);
}

TEST(DesignPageRendererTest, ALongWordBreaksInsideItsBox)
{
    // The word has no space to break at and is wider than 60 units, so it has to be split between
    // letters to stay in the box.
    const Json page = {{"pageWidth", 240}, {"pageHeight", 320},
                       {"elements", {{{"type", "text"}, {"x", 0}, {"y", 0}, {"w", 60}, {"h", 60},
                                      {"text", "SUPERCALIFRAGILISTIC"}, {"fontSize", 12}}}}};
    const QImage image = DesignPageRenderer::renderImage(page);
    EXPECT_GT(darkPixels(image, 0, 20, 60, 20), 0);  // the second line
    EXPECT_EQ(darkPixels(image, 60, 0, 180, 320), 0);
}

TEST(DesignPageRendererTest, UnreadablePageTextIsRefused)
{
    // The explicit string_view picks the overload that parses text and returns an optional; a Json
    // value could be built from a bare literal as well. Valid JSON that is not an object is
    // refused like broken text.
    EXPECT_FALSE(DesignPageRenderer::renderImage(std::string_view("not json")));
    EXPECT_FALSE(DesignPageRenderer::renderImage(std::string_view("[1]")));
    const std::optional<QImage> tiny = DesignPageRenderer::renderImage(std::string_view("{}"));
    ASSERT_TRUE(tiny);
    // An object without sizes is still a page and comes out at 100 by 100 units.
    EXPECT_EQ(tiny->size(), QSize(400, 400));
}

TEST(DesignPageRendererTest, TallPagesAreCutIntoBandsOfThePrintableHeight)
{
    struct Case
    {
        const char* name;
        double pageHeight;
        QSizeF printable;
        int rowsPerPage;
        int count;
    };
    // Rows per page are the printable height over its width, times the picture width of 1536: 680
    // / 384 x 1536 = 2720. A page of 1800 units has 7200 rows, which makes 2.65 and so three
    // bands. In the last case the share rounds to no rows at all, and one band takes the whole
    // page.
    const Case cases[] = {
        {"fits one page", 680, {384, 680}, 2720, 1},
        {"three pages", 1800, {384, 680}, 2720, 3},
        {"printable twice as wide", 1800, {768, 680}, 1360, 6},
        {"no printable height takes all", 1800, {384, 0.1}, 7200, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bands = DesignPageRenderer::bandsFor(Json{{"pageWidth", 384}, {"pageHeight", c.pageHeight}}, c.printable);
        EXPECT_EQ(bands.pictureWidth, 1536);
        EXPECT_EQ(bands.rowsPerPage, c.rowsPerPage);
        EXPECT_EQ(bands.count, c.count);
    }
}

TEST(DesignPageRendererTest, EachBandShowsItsOwnPartOfThePage)
{
    // A bar across the top of the second band's part of the page, and a box
    // that spans the cut between the two bands.
    const Json page = {{"pageWidth", 384}, {"pageHeight", 1000},
                       {"elements", {{{"type", "line"}, {"x", 0}, {"y", 702}, {"w", 384}, {"strokeWidth", 4}},
                                     {{"type", "box"}, {"x", 300}, {"y", 660}, {"w", 60}, {"h", 40}, {"strokeWidth", 4}}}}};
    const QSizeF printable(192, 340);  // half scale: 680 units a band
    const auto bands = DesignPageRenderer::bandsFor(page, printable);
    ASSERT_EQ(bands.count, 2);
    const auto band = [&](int index) {
        QImage image(printable.toSize(), QImage::Format_RGB32);
        // A new QImage has undefined pixels, so without the fill the checks for white would mean
        // nothing.
        image.fill(Qt::white);
        QPainter painter(&image);
        DesignPageRenderer::paintBand(painter, page, bands, index);
        return image;
    };
    const QImage first = band(0);
    const QImage second = band(1);
    EXPECT_EQ(first.pixelColor(96, 11), QColor(Qt::white));
    // At half scale the bar at unit 702 lies (702 - 680) / 2 = 11 rows below the top of the second
    // band.
    EXPECT_NE(second.pixelColor(96, 11), QColor(Qt::white));
    EXPECT_EQ(second.pixelColor(96, 30), QColor(Qt::white));
    // The box's left side shows at the foot of the first band and the head
    // of the second.
    EXPECT_NE(first.pixelColor(150, 339), QColor(Qt::white));
    // The box's left side at unit 300 is column 150. It runs from unit 660 to 700, so it fills the
    // last 10 rows of the first band and goes on for 10 rows in the second.
    EXPECT_NE(second.pixelColor(150, 2), QColor(Qt::white));
    EXPECT_EQ(first.pixelColor(150, 320), QColor(Qt::white));
}

TEST(DesignPageRendererTest, PrintingATallPageFillsSeveralPdfPages)
{
    pelmar_test::TempDir dir;
    DesignedReceiptProfile profile;
    std::vector<DesignedStockRow> rows(120, {"Basmati Rice 5kg", "10", "2", "5", "7"});
    const Json page = Json::parse(DesignedReceiptBuilders::buildStockReportJson(profile, "Today", rows, "STOCK REPORT"));
    const QString path = QString::fromStdString(dir.file("bands.pdf").string());
    int pages = 0;
    {
        // The writer lives in a block of its own because the PDF is complete only once it is
        // destroyed, and the file is read back below.
        QPdfWriter writer(path);
        writer.setResolution(203);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // The paper takes its proportions from a page of 680 units and not from the tall report,
        // which would otherwise fit on a single sheet.
        writer.setPageSize(DesignPageRenderer::paperFor(Json{{"pageWidth", 384}, {"pageHeight", 680}}, "58mm"));
        pages = DesignPageRenderer::print(writer, page);
    }
    // 120 rows of 20 units push the footer down to a page of 2618 units:
    // four bands of about 680.
    EXPECT_EQ(page["pageHeight"], 2618.0);
    EXPECT_EQ(pages, 4);
    const std::string pdf = pelmar_test::readFile(dir.file("bands.pdf"));
    std::size_t count = 0;
    // The newline in the search text keeps out the page tree's own entry, whose type is Pages.
    // This counts the pages in the file apart from the number that print returned.
    for (std::size_t at = pdf.find("/Type /Page\n"); at != std::string::npos; at = pdf.find("/Type /Page\n", at + 1))
        ++count;
    EXPECT_EQ(count, 4u);
}

TEST(DesignPageRendererTest, PaperFollowsThePageProportions)
{
    const Json page = {{"pageWidth", 384}, {"pageHeight", 680}};
    const QSizeF narrow = DesignPageRenderer::paperFor(page, "58mm").size(QPageSize::Millimeter);
    EXPECT_NEAR(narrow.width(), 58, 0.01);
    EXPECT_NEAR(narrow.height(), 680.0 / 384 * 58, 0.01);
    const QSizeF wide = DesignPageRenderer::paperFor(page, "80mm").size(QPageSize::Millimeter);
    EXPECT_NEAR(wide.width(), 80, 0.01);
    // By proportion this page would be about 8 mm high (100 / 720 x 58), so the expected 40 mm is
    // the lower limit for the paper height.
    EXPECT_NEAR(DesignPageRenderer::paperFor(Json{{"pageWidth", 720}, {"pageHeight", 100}}, "58mm")
                    .size(QPageSize::Millimeter)
                    .height(),
                40, 0.01);
}

} // namespace

} // namespace design_page_renderer_test
