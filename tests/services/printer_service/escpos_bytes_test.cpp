/*
 * Checks the bytes that receipt lines, text styles, QR codes and logos turn into for a thermal
 * printer. Short commands are compared byte for byte with vectors written out by hand, while
 * longer receipts mostly go through decodeEscPos, which turns the stream back into rows, symbols
 * and pictures with their styles. One test goes further: libqrencode draws the QR data found in
 * the stream and the text is read back from the modules. The logo tests save real PNG files in a
 * temporary folder, so loading, scaling and blending are exercised together with the packing of
 * dots.
 */
#include "services/printer_service/escpos_bytes.h"
#include "services/preferences/preference_store.h"
#include "services/windows_print_service/print_debug_log.h"
#include "support/escpos_decoder.h"
#include "support/qr_matrix_decoder.h"
#include "support/temp_dir.h"

#include <QImage>

#include <gtest/gtest.h>
#include <qrencode.h>

#include <string>
#include <vector>

namespace escpos_bytes_test {

using namespace printer_detail;
using pelmar_test::decodeEscPos;
using pelmar_test::TempDir;

namespace {

using B = std::vector<std::uint8_t>;

// Joins the pieces in order, so an expected stream can mix literal command bytes, ascii() text and
// kCut. An empty piece adds nothing.
B concat(std::initializer_list<B> parts)
{
    B all;
    for (const B& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Copies the characters as they are, without the mapping done by thermalSafeText, so it suits
// expected output only where the text is plain ASCII.
B ascii(std::string_view text)
{
    return B(text.begin(), text.end());
}

// The numbers are positional, so their order matters when a case is read or added. A width or
// height of 1 doubles that direction: ("Total", 2, 1, 1, 0, 1, 1) is right aligned, bold, double
// width and normal height, with one line feed.
PrintLine textLine(std::string content, int align = 0, int weight = 0, int width = 0, int height = 0, int zoom = 1,
                   int linefeed = 1)
{
    PrintLine line;
    line.content = std::move(content);
    line.align = align;
    line.weight = weight;
    line.width = width;
    line.height = height;
    line.fontZoom = zoom;
    line.linefeed = linefeed;
    return line;
}

// The type is what sends the content down the QR path instead of printing it as text. The size
// becomes the module size of the symbol.
PrintLine qrLine(std::string content, int size, int align = 1, int linefeed = 1)
{
    PrintLine line;
    line.type = "qrcode";
    line.content = std::move(content);
    line.size = size;
    line.align = align;
    line.linefeed = linefeed;
    return line;
}

// Tail of a job that has no profile, or one with auto cut on: a feed of 4 and then the cut. With
// auto cut off, a feed of 3 takes its place.
const B kCut = {27, 100, 4, 29, 86, 66, 0};

// ---- Byte vectors ----

struct ByteCase
{
    const char* name;
    // Built while gtest evaluates the parameter list, before any SetUp has run, so a case cannot
    // depend on a fixture.
    B actual;
    B expected;
};

class EscPosByteVectors : public ::testing::TestWithParam<ByteCase>
{
};

TEST_P(EscPosByteVectors, MatchTheCommandSet)
{
    EXPECT_EQ(GetParam().actual, GetParam().expected) << GetParam().name;
}

// Takes a plain function pointer, so the lambda handed in must not capture anything. It changes a
// freshly constructed profile, which keeps the cases independent of each other.
BillingPrintProfile profileWith(void (*change)(BillingPrintProfile&))
{
    BillingPrintProfile profile;
    change(profile);
    return profile;
}

// Two-byte values go out low byte first. Offset 2 with 32 characters on 384 dots: 384 / 32 = 12
// dots each, so the margin is 24 and the remaining width 360 = 1 * 256 + 104, sent as 104, 1. Text
// size packs width - 1 into the high four bits and height - 1 into the low four: double both ways
// is 16 + 1 = 17, and a width of 12 clamps to 8, giving 7 * 16 = 112. In the "Total" case the line
// feed comes before the styles are reset.
INSTANTIATE_TEST_SUITE_P(
    Examples, EscPosByteVectors,
    ::testing::Values(
        ByteCase{"empty job without profile", buildWindowsThermalReceiptBytes({}, nullptr), concat({{27, 64}, kCut})},
        ByteCase{"auto cut off ends with a feed of 3",
                 [] {
                     // The builder takes the profile by address, so it has to be a named local
                     // that lives until the call returns.
                     const BillingPrintProfile profile = profileWith([](BillingPrintProfile& p) { p.thermalAutoCut = false; });
                     return buildWindowsThermalReceiptBytes({}, &profile);
                 }(),
                 {27, 64, 27, 100, 3}},
        ByteCase{"right aligned bold double-width Total",
                 escPosTextLine("Total", textLine("Total", 2, 1, 1, 0, 1, 1), 32),
                 concat({{27, 97, 2, 27, 69, 1, 27, 45, 0, 29, 33, 16}, ascii("Total"), {10, 29, 33, 0, 27, 69, 0, 27, 45, 0}})},
        ByteCase{"blank line with two feeds", buildWindowsThermalReceiptBytes({textLine("   ", 0, 0, 0, 0, 1, 2)}, nullptr),
                 concat({{27, 64, 10, 10}, kCut})},
        ByteCase{"blank line without feed", buildWindowsThermalReceiptBytes({textLine("   ", 0, 0, 0, 0, 1, 0)}, nullptr),
                 concat({{27, 64}, kCut})},
        ByteCase{"line feed 0 leaves the row open",
                 escPosTextLine("A", textLine("A", 0, 0, 0, 0, 1, 0), 32),
                 {27, 97, 0, 27, 69, 0, 27, 45, 0, 29, 33, 0, 'A', 29, 33, 0, 27, 69, 0, 27, 45, 0}},
        ByteCase{"offset 2 on 58 mm with 32 characters", escPosThermalLeftOffset(32, 2, 384), {29, 76, 24, 0, 29, 87, 104, 1}},
        ByteCase{"offset 12 on 80 mm with 42 characters", escPosThermalLeftOffset(42, 12, 576), {29, 76, 168, 0, 29, 87, 152, 1}},
        ByteCase{"offset 0 sends nothing", escPosThermalLeftOffset(32, 0, 384), {}},
        ByteCase{"offset above 12 counts as 12", escPosThermalLeftOffset(32, 30, 384), {29, 76, 144, 0, 29, 87, 240, 0}},
        ByteCase{"dot command clamps to 16 bits", escPosDotCommand(87, 70000), {29, 87, 255, 255}},
        ByteCase{"dot command clamps negatives", escPosDotCommand(76, -4), {29, 76, 0, 0}},
        ByteCase{"text size double both", escPosTextSize(2, 2), {29, 33, 17}},
        ByteCase{"text size clamps to 8", escPosTextSize(12, 0), {29, 33, 112}},
        ByteCase{"align other values act as left", escPosAlign(7), {27, 97, 0}},
        ByteCase{"feed caps at 255", escPosFeed(400), {27, 100, 255}},
        ByteCase{"feed of 0 is nothing", escPosFeed(0), {}},
        ByteCase{"QR size 0 prints with module 1",
                 escPosQrCode("abc", 1, 0),
                 concat({{27, 97, 1, 29, 40, 107, 4, 0, 49, 65, 50, 0, 29, 40, 107, 3, 0, 49, 67, 1, 29, 40, 107, 3, 0,
                          49, 69, 49, 29, 40, 107, 6, 0, 49, 80, 48},
                         ascii("abc"),
                         {29, 40, 107, 3, 0, 49, 81, 48}})},
        ByteCase{"QR module size 12 becomes 8", [] { const B all = escPosQrCode("x", 0, 12); return B(all.begin() + 12, all.begin() + 20); }(),
                 {29, 40, 107, 3, 0, 49, 67, 8}}));

TEST(EscPosQr, LengthFieldsFollowTheData)
{
    // The commands before the store header take 3 + 9 + 8 + 8 = 28 bytes. The header's length
    // field follows its first three bytes, at 31 and 32, and counts the data plus three bytes of
    // the command itself: 20 + 3 = 23.
    const B twenty = escPosQrCode(std::string(20, 'a'), 0, 4);
    // select model (12 with the alignment), size (8), level (8), then the store header.
    EXPECT_EQ(twenty[31], 23);
    EXPECT_EQ(twenty[32], 0);

    // Long enough to need the high length byte: 303 is sent as 47, 1. A builder that wrote only
    // the low byte would pass the short case above and fail here.
    const std::string longText(300, 'q');
    const auto decoded = decodeEscPos(escPosQrCode(longText, 0, 4));
    ASSERT_EQ(decoded.qrCodes.size(), 1u);
    EXPECT_EQ(decoded.qrCodes[0].data, longText);
    const B bytes = escPosQrCode(longText, 0, 4);
    EXPECT_EQ(bytes[31], (300 + 3) % 256);
    EXPECT_EQ(bytes[32], (300 + 3) / 256);
}

TEST(EscPosQr, EmptyQrLineStillFeedsOneLine)
{
    // The line asks for no feed and has nothing to draw, yet one line feed is sent between the
    // initialise bytes and the cut. A blank text line with feed 0 sends nothing at all.
    const B bytes = buildWindowsThermalReceiptBytes({qrLine("", 4, 1, 0)}, nullptr);
    EXPECT_EQ(bytes, concat({{27, 64, 10}, kCut}));
}

// ---- Text mapping ----

TEST(ThermalText, ReplacesWhatLatin1CannotHold)
{
    // The rupee sign grows from one character to two, so replaced text can be longer than what
    // went in. Dashes and curly quotes become their ASCII forms.
    EXPECT_EQ(thermalSafeText("\u20B9 50 \u2013 \u201Cbest\u201D \u2018ok\u2019 \u2014"), "Rs 50 - \"best\" 'ok' -");
    // A character with no replacement becomes one question mark, even the emoji outside the 16-bit
    // range. The accented e exists in Latin-1 and stays.
    EXPECT_EQ(thermalSafeText("\u0915 caf\u00E9 \U0001F600"), "? caf\u00E9 ?");
    const auto decoded = decodeEscPos(buildWindowsThermalReceiptBytes({textLine("\u20B9 caf\u00E9 \u0915")}, nullptr));
    EXPECT_EQ(decoded.lines.at(0).text, "Rs caf\u00E9 ?");
}

TEST(ThermalText, CutsToTheLineWidthAfterTabs)
{
    EXPECT_EQ(fitReceiptRawText(std::string(40, 'x'), 32), std::string(32, 'x'));
    // The tab becomes two blanks before the cut is made, so three columns hold two blanks and the
    // "a".
    EXPECT_EQ(fitReceiptRawText("\tab  ", 3), "  a");
    EXPECT_EQ(fitReceiptRawText("abc", 0), "");
    // The pair is width, then height. Zoom raises both directions, the height flag only the
    // second, and each factor stops at 8.
    const std::pair<int, int> zoomTwo = thermalTextScale(textLine("x", 0, 0, 0, 0, 2));
    EXPECT_EQ(zoomTwo, std::make_pair(2, 2));
    EXPECT_EQ(thermalTextScale(textLine("x", 0, 0, 0, 1, 1)), std::make_pair(1, 2));
    EXPECT_EQ(thermalTextScale(textLine("x", 0, 0, 0, 0, 20)), std::make_pair(8, 8));
}

// ---- Whole receipts through the decoder ----

TEST(EscPosReceipt, DecodesToTheLinesWithTheirStyles)
{
    BillingPrintProfile profile;
    profile.paperSize = "80mm";
    profile.thermalLeftOffsetChars = 2;
    const std::vector<PrintLine> lines = {
        textLine("SHOP", 1, 2, 1, 1, 2),
        textLine("Item            2   50.00", 0),
        textLine("TOTAL", 2, 1),
        qrLine("upi://pay?pa=shop%40bank&am=100.00", 6, 1, 2),
        textLine("Thank you", 1, 0, 0, 0, 1, 3),
    };
    // The profile is handed over by address and sets both the paper and the offset, so margin and
    // print width are checked along with the lines.
    const auto decoded = decodeEscPos(buildWindowsThermalReceiptBytes(lines, &profile));
    EXPECT_EQ(decoded.initialiseCount, 1);
    EXPECT_EQ(decoded.leftMarginDots, 28); // 576 / 42 = 13.7, so 14 dots per character
    EXPECT_EQ(decoded.printWidthDots, 548);
    ASSERT_GE(decoded.lines.size(), 5u);
    EXPECT_EQ(decoded.lines[0].text, "SHOP");
    EXPECT_EQ(decoded.lines[0].align, 1);
    EXPECT_TRUE(decoded.lines[0].bold);
    // The title has zoom 2 as well as width and height 1. The two do not multiply: the factor
    // stays 2, not 4.
    EXPECT_EQ(decoded.lines[0].widthFactor, 2);
    EXPECT_EQ(decoded.lines[0].heightFactor, 2);
    EXPECT_EQ(decoded.lines[1].text, "Item            2   50.00");
    EXPECT_FALSE(decoded.lines[1].bold);
    EXPECT_EQ(decoded.lines[2].text, "TOTAL");
    EXPECT_EQ(decoded.lines[2].align, 2);
    ASSERT_EQ(decoded.qrCodes.size(), 1u);
    EXPECT_EQ(decoded.qrCodes[0].data, "upi://pay?pa=shop%40bank&am=100.00");
    EXPECT_EQ(decoded.qrCodes[0].moduleSize, 6);
    EXPECT_EQ(decoded.qrCodes[0].model, 2);
    // The value is the raw byte from the error correction command, the last 49 in the "QR size 0"
    // vector, not a level number counted from zero.
    EXPECT_EQ(decoded.qrCodes[0].errorCorrection, 49);
    EXPECT_EQ(decoded.lines[5].text, "Thank you");
    EXPECT_TRUE(decoded.cut);
    // Only the feed before the cut is listed. The three line feeds after "Thank you" are not
    // reported as feed commands.
    EXPECT_EQ(decoded.feeds, std::vector<int>{4});
}

TEST(EscPosReceipt, QrPayloadDecodesFromTheSymbolLibqrencodeDraws)
{
    const std::string upi =
        "upi://pay?pa=velno%40okbank&pn=Velno+Mart&am=520.00&cu=INR&tn=Estimate+Bill+42+Slot+3+Tip";
    const auto decoded = decodeEscPos(buildWindowsThermalReceiptBytes({qrLine(upi, 5)}, nullptr));
    ASSERT_EQ(decoded.qrCodes.size(), 1u);
    // Refers into decoded, which therefore has to stay alive until the symbol has been drawn.
    const std::string& payload = decoded.qrCodes[0].data;
    EXPECT_EQ(payload, upi);

    // The printer draws the symbol at level M from the stored bytes; do the
    // same and read it back from the modules.
    QRcode* symbol = QRcode_encodeData(static_cast<int>(payload.size()),
                                       reinterpret_cast<const unsigned char*>(payload.data()), 0, QR_ECLEVEL_M);
    ASSERT_NE(symbol, nullptr);
    std::vector<bool> dark;
    for (int i = 0; i < symbol->width * symbol->width; ++i)
        dark.push_back(symbol->data[i] & 1);
    // In libqrencode's data the lowest bit of each byte tells a dark module from a light one; the
    // other bits describe the module's role and were masked off above.
    const std::optional<std::string> read = pelmar_test::decodeQrMatrixLevelM(dark, symbol->width);
    const int width = symbol->width;
    // Freed before the assertion below, because a failing ASSERT leaves the function at once and
    // would leak the symbol. The width was copied first for the failure message.
    QRcode_free(symbol);
    ASSERT_TRUE(read.has_value()) << "symbol of width " << width;
    EXPECT_EQ(*read, upi);
}

TEST(EscPosReceipt, QrDecoderRefusesADamagedSymbol)
{
    const std::string text = "PELMAR TOKEN 261214";
    QRcode* symbol = QRcode_encodeData(static_cast<int>(text.size()), reinterpret_cast<const unsigned char*>(text.data()),
                                       0, QR_ECLEVEL_M);
    ASSERT_NE(symbol, nullptr);
    std::vector<bool> dark;
    for (int i = 0; i < symbol->width * symbol->width; ++i)
        dark.push_back(symbol->data[i] & 1);
    const int width = symbol->width;
    QRcode_free(symbol);
    // The untouched symbol has to read correctly first; otherwise the refusal below could come
    // from a decoder that rejects everything.
    EXPECT_EQ(pelmar_test::decodeQrMatrixLevelM(dark, width), text);
    // Flips the bottom right module, the last entry of the row-by-row vector. The decoder returns
    // nothing instead of repairing it, so a successful read in the test above is not owed to error
    // correction.
    dark[static_cast<std::size_t>((width - 1) * width + width - 1)] = !dark[static_cast<std::size_t>((width - 1) * width + width - 1)];
    EXPECT_FALSE(pelmar_test::decodeQrMatrixLevelM(dark, width).has_value());
}

// ---- Pictures ----

TEST(EscPosRaster, PacksDotsMostSignificantBitFirst)
{
    // 10 dots wide, 1 row: black, transparent black, mid grey, light grey,
    // half-transparent black, then white.
    std::vector<std::uint8_t> rgba;
    const auto pixel = [&](int r, int g, int b, int a) { rgba.insert(rgba.end(), {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), std::uint8_t(a)}); };
    pixel(0, 0, 0, 255);
    pixel(0, 0, 0, 20);
    pixel(128, 128, 128, 255);
    pixel(200, 200, 200, 255);
    pixel(0, 0, 0, 128);
    for (int i = 0; i < 5; ++i)
        pixel(255, 255, 255, 255);
    // Ten dots need two bytes per row, which is the 2 in the header, followed by one row. Dots 0,
    // 2 and 4 are black, giving 10101000; the second byte holds two white dots and six unused
    // bits.
    const B bytes = escPosRasterImageBytes(rgba, 10, 1);
    // (0·128 + 255·127) / 255 = 127 for the half-transparent dot: black.
    EXPECT_EQ(bytes, (B{29, 118, 48, 0, 2, 0, 1, 0, 0b10101000, 0}));
}

class EscPosLogo : public ::testing::Test
{
protected:
    // Points the preference store into this test's own folder, so the logo tests do not work on
    // settings kept elsewhere.
    void SetUp() override { PreferenceStore::setInstancePath((dir_.path() / "shared_preferences.json").string()); }

    // PNG is lossless and keeps alpha, so the builder reads back the same pixel values the test
    // set.
    std::string writePng(const QImage& image, const char* name)
    {
        const std::string path = (dir_.path() / name).string();
        EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
        return path;
    }

    TempDir dir_;
};

TEST_F(EscPosLogo, TinyPngWithAlphaAndGreyPrintsCentredAboveTheText)
{
    QImage image(3, 2, QImage::Format_ARGB32);
    image.setPixelColor(0, 0, QColor(0, 0, 0, 255));
    image.setPixelColor(1, 0, QColor(0, 0, 0, 0));       // transparent: white
    image.setPixelColor(2, 0, QColor(128, 128, 128, 255)); // mid grey: black
    image.setPixelColor(0, 1, QColor(220, 220, 220, 255)); // light grey: white
    image.setPixelColor(1, 1, QColor(255, 0, 0, 255));     // red: luminance 76, black
    image.setPixelColor(2, 1, QColor(255, 255, 255, 255));
    BillingPrintProfile profile;
    profile.logoEnabled = true;
    profile.logoPath = writePng(image, "logo.png");
    const auto decoded = decodeEscPos(buildWindowsThermalReceiptBytes({textLine("Hi")}, &profile));
    ASSERT_EQ(decoded.rasters.size(), 1u);
    const auto& raster = decoded.rasters[0];
    EXPECT_EQ(raster.bytesPerRow, 1);
    EXPECT_EQ(raster.rows, 2);
    EXPECT_EQ(raster.align, 1);
    // Three dots per row sit in the top bits of one byte: black, white, black gives 101 and white,
    // black, white gives 010, each padded with zeros.
    EXPECT_EQ(raster.data, (B{0b10100000, 0b01000000}));
    // The logo is followed by one empty row, then the text.
    EXPECT_EQ(decoded.lines.at(0).text, "");
    EXPECT_EQ(decoded.lines.at(1).text, "Hi");
}

// Guards against applying alpha twice. Multiplying it in a second time would pull the first two
// pixels down from 227 to 177 and from 207 to 165, while blending the finished value onto white
// again would lift the third from 127 to about 190.
TEST_F(EscPosLogo, SemiTransparentPixelsAreBlendedOntoWhiteOnce)
{
    QImage image(4, 1, QImage::Format_ARGB32);
    image.setPixelColor(0, 0, QColor(200, 200, 200, 128)); // light, half seen: white (227)
    image.setPixelColor(1, 0, QColor(180, 180, 180, 160)); // light, mostly seen: white (207)
    image.setPixelColor(2, 0, QColor(0, 0, 0, 128));       // black, half seen: black (127)
    image.setPixelColor(3, 0, QColor(120, 120, 120, 230)); // dark grey, mostly seen: black (133)
    BillingPrintProfile profile;
    profile.logoEnabled = true;
    profile.logoPath = writePng(image, "soft.png");
    const auto decoded = decodeEscPos(buildWindowsThermalReceiptBytes({}, &profile));
    ASSERT_EQ(decoded.rasters.size(), 1u);
    const auto& raster = decoded.rasters[0];
    EXPECT_FALSE(raster.dot(0, 0));
    EXPECT_FALSE(raster.dot(1, 0));
    EXPECT_TRUE(raster.dot(2, 0));
    EXPECT_TRUE(raster.dot(3, 0));
}

TEST_F(EscPosLogo, WideLogoIsScaledToThePaper)
{
    QImage image(600, 30, QImage::Format_RGB32);
    image.fill(Qt::black);
    BillingPrintProfile profile;
    profile.logoEnabled = true;
    profile.logoWidth = 420;
    profile.logoPath = writePng(image, "wide.png");
    // Copied by value, since the decoded receipt is a temporary that is gone after this statement.
    // at(0) throws if no picture was sent.
    auto raster = decodeEscPos(buildWindowsThermalReceiptBytes({}, &profile)).rasters.at(0);
    EXPECT_EQ(raster.bytesPerRow, 46); // 368 dots on 58 mm paper
    // The height keeps the proportions: 30 * 368 / 600 = 18.4, cut to 18. At 420 dots on the wide
    // paper it is exactly 21, and 420 / 8 = 52.5 rounds up to 53 bytes.
    EXPECT_EQ(raster.rows, 18);
    profile.paperSize = "80mm";
    raster = decodeEscPos(buildWindowsThermalReceiptBytes({}, &profile)).rasters.at(0);
    EXPECT_EQ(raster.bytesPerRow, 53); // 420 dots
    EXPECT_EQ(raster.rows, 21);
}

TEST_F(EscPosLogo, MissingOrBrokenLogoIsLeftOut)
{
    std::vector<std::string> debug;
    // The sink holds a reference to the local vector, so it must be taken out before this function
    // ends.
    print_debug_log::setSink([&](const std::string& line) { debug.push_back(line); });
    BillingPrintProfile profile;
    profile.logoEnabled = true;
    profile.logoPath = (dir_.path() / "missing.png").string();
    EXPECT_EQ(buildWindowsThermalReceiptBytes({}, &profile), concat({{27, 64}, kCut}));
    pelmar_test::writeFile(dir_.path() / "broken.png", "not a picture");
    profile.logoPath = (dir_.path() / "broken.png").string();
    EXPECT_EQ(buildWindowsThermalReceiptBytes({}, &profile), concat({{27, 64}, kCut}));
    // Cleared before the first ASSERT, because a failing ASSERT returns early and would leave the
    // sink pointing at a dead vector.
    print_debug_log::setSink({});
    // Two builds ran with an unusable logo but only one line was logged: a missing file is skipped
    // silently, a file that cannot be decoded is reported.
    ASSERT_EQ(debug.size(), 1u);
    EXPECT_EQ(debug[0].rfind("Thermal image decode failed: ", 0), 0u);
    profile.logoEnabled = false;
    EXPECT_EQ(buildWindowsThermalReceiptBytes({}, &profile), concat({{27, 64}, kCut}));
}

TEST(EscPosRaster, TenDotLogoLeavesTheLastSixBitsWhite)
{
    // All zero, so colours are black and alpha is still 0; the loop then sets every fourth byte to
    // make the dots opaque.
    std::vector<std::uint8_t> rgba(10 * 4, 0);
    for (std::size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255; // opaque black
    EXPECT_EQ(escPosRasterImageBytes(rgba, 10, 1), (B{29, 118, 48, 0, 2, 0, 1, 0, 0xFF, 0xC0}));
}

} // namespace

} // namespace escpos_bytes_test
