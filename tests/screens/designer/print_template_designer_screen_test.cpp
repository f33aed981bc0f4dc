/*
 * Runs the designer screen and its canvas as real widgets, sending mouse and key events and then
 * comparing the state, the panel's fields and the painted pixels. Most screen tests use one
 * fixture that shows the screen, turns element positions into canvas points and records what
 * closing hands back. The canvas tests skip the screen and give the canvas its layout directly.
 * The last tests open the designer through its blocking call, so their actions are registered
 * before the call and run while it waits.
 */
#include "components/snack_bar.h"
#include "screens/designer/designer_properties_panel.h"
#include "screens/designer/print_template_designer_screen.h"
#include "screens/designer/receipt_canvas.h"
#include "services/print_design/billing_print_design_template.h"
#include "support/dialog_driver.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace print_template_designer_screen_test {

namespace {

using Json = nlohmann::ordered_json;
using Kind = BillingPrintDesignLayouts::Kind;

// Holds one shown screen together with what it handed back on closing. The screen stays alive
// after it closes, so a test can still read its state.
struct Designer
{
    explicit Designer(DesignerOptions options, PrintTemplateDesignerScreen::Hooks hooks = {})
    {
        // This replaces any onClose passed in. It captures the address of the fixture, so a
        // Designer must stay where it was built.
        hooks.onClose = [this](std::optional<std::string> value) {
            closed = true;
            result = std::move(value);
        };
        screen = std::make_unique<PrintTemplateDesignerScreen>(std::move(options), std::move(hooks));
        // A fixed size and a round of events give the canvas its final geometry before any test
        // works out a point to press.
        screen->resize(1280, 900);
        screen->show();
        QApplication::processEvents();
    }

    ReceiptCanvas* canvas() const { return screen->canvas(); }
    const DesignerState& state() const { return screen->state(); }
    // Returns a reference into the live element array, so it should not be kept across an add or a
    // delete. An unknown id throws, which ends the test with the id in the message.
    const Json& element(const std::string& id) const
    {
        for (const Json& each : state().elements())
            if (each["id"] == id)
                return each;
        throw std::runtime_error("no element " + id);
    }
    // Gives null when there is no such child, which the tests also use to show that a control is
    // absent.
    template <typename T>
    T* find(const char* name) const
    {
        return screen->findChild<T*>(name);
    }
    // Worked out from the element's present position, so it must be asked for again after each
    // move or resize.
    QPointF centreOf(const std::string& id) const { return canvas()->elementBox(element(id)).center(); }

    // Qt tells the button that caused an event from the buttons held after it. A press has left in
    // both, a move has no cause but left still held, and a release has left as its cause with
    // nothing held.
    void press(QPointF at) const { send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton); }
    void moveTo(QPointF at) const { send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
    void release(QPointF at) const { send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }
    // The halfway move checks that distances are not added up twice: counting both moves from the
    // start would carry the element one and a half times as far.
    void drag(QPointF from, QPointF by) const
    {
        press(from);
        moveTo(from + by / 2);
        moveTo(from + by);
        release(from + by);
    }
    // The event goes straight to the canvas and is handled before this returns, so results can be
    // checked on the next line.
    void send(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) const
    {
        QMouseEvent event(type, at, canvas()->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(canvas(), &event);
    }
    // Keys arrive one by one, so the panel also sees the unfinished values: "12.5" passes through
    // "1", "12" and "12.". The assertion leaves only this helper, not the test that called it.
    void type(const char* field, const QString& text) const
    {
        auto* line = find<QLineEdit>(field);
        ASSERT_NE(line, nullptr) << field;
        line->selectAll();
        QTest::keyClicks(line, text);
    }

    std::unique_ptr<PrintTemplateDesignerScreen> screen;
    bool closed = false;
    std::optional<std::string> result;
};

// Empty text opens the built-in bill layout; tests that need an empty page pass "{}".
DesignerOptions billDesigner(const std::string& layout = "")
{
    return DesignerOptions::forKind(Kind::billReceipt, layout, "58mm");
}

std::vector<QString> toolLabels(const Designer& designer)
{
    std::vector<QString> labels;
    // Searching below the toolbar keeps the other buttons of the screen out of the list.
    const auto buttons = designer.find<QWidget>("designerToolbar")->findChildren<QPushButton*>();
    for (QPushButton* button : buttons)
        labels.push_back(button->text());
    return labels;
}

TEST(PrintTemplateDesignerScreen, OpensOnTheLayoutWithItsFirstElementSelected)
{
    Designer designer(billDesigner());
    EXPECT_EQ(designer.find<QLabel>("designerTitle")->text(), "Bill Print Designer");
    for (const char* action : {"designerResetButton", "designerSaveButton"})
        EXPECT_FALSE(designer.find<QPushButton>(action)->icon().isNull()) << action;
    EXPECT_EQ(designer.state().selectedId(), "shop");
    EXPECT_EQ(designer.find<QLabel>("propertyTypeTitle")->text(), "TEXT");
    EXPECT_EQ(designer.find<QPlainTextEdit>("textProperty")->toPlainText(), "{shop_name}");
    EXPECT_EQ(toolLabels(designer),
              std::vector<QString>({"Text", "Field", "QR", "Line", "Box", "Bill Area", "Image"}));

    // 58 mm paper: a page 384 wide is 300 pixels, 688 high with the preview
    // of the footer.
    EXPECT_DOUBLE_EQ(designer.canvas()->scale(), 0.78125);
    EXPECT_DOUBLE_EQ(designer.canvas()->pageRect().width(), 300);
    EXPECT_DOUBLE_EQ(designer.canvas()->pageRect().height(), 537.5);

    Designer kot(DesignerOptions::forKind(Kind::kot, "", "80mm"));
    EXPECT_EQ(toolLabels(kot), std::vector<QString>({"Text", "Field", "QR", "Line", "Box", "KOT", "Image"}));
    // The page width on screen grows with the paper: 300 * 80 / 58 = 413.79 pixels for 80 mm,
    // spread over the same 384 units.
    EXPECT_NEAR(kot.canvas()->scale(), 413.7931034482759 / 384, 1e-12);
}

TEST(PrintTemplateDesignerScreen, PressingAnElementSelectsItAndDraggingMovesItByDesignUnits)
{
    Designer designer(billDesigner());
    const double s = designer.canvas()->scale();
    // A press and release without a move selects the element and nothing more.
    designer.press(designer.centreOf("title"));
    designer.release(designer.centreOf("title"));
    EXPECT_EQ(designer.state().selectedId(), "title");
    EXPECT_EQ(designer.find<QPlainTextEdit>("textProperty")->toPlainText(), "{title} #{bill_no}");

    // The grid is a guide only: a drag of 10 pixels is 12.8 units, not a grid step.
    designer.drag(designer.centreOf("party"), QPointF(10, 0));
    EXPECT_EQ(designer.state().selectedId(), "party");
    EXPECT_DOUBLE_EQ(designer.element("party")["x"].get<double>(), 16 + 10 / s);
    EXPECT_DOUBLE_EQ(designer.element("party")["y"].get<double>(), 164);
    // The element is now at 28.8, and the panel shows it rounded to a whole number.
    EXPECT_EQ(designer.find<QLineEdit>("xProperty")->text(), "29");

    // Dragged far, it stops at the page's edges.
    designer.drag(designer.centreOf("title"), QPointF(400, -400));
    // 400 pixels are 512 units, more than the page has. The title is 180 wide, so it stops at 384
    // - 180 = 204, and at 0 on the way up.
    EXPECT_EQ(designer.element("title")["x"], 384.0 - 180);
    EXPECT_EQ(designer.element("title")["y"], 0.0);
}

TEST(PrintTemplateDesignerScreen, HandlesResizeTheSelectedElementOnly)
{
    Designer designer(billDesigner("{\"elements\":[{\"id\":\"box\",\"type\":\"box\",\"x\":40,\"y\":40,\"w\":100,"
                                   "\"h\":60},{\"id\":\"rule\",\"type\":\"line\",\"x\":40,\"y\":300}]}"));
    ReceiptCanvas* canvas = designer.canvas();
    const double s = canvas->scale();
    using Handle = ReceiptCanvas::Handle;
    // The handle is placed from the element's current box on each call, so it follows the size
    // left by the previous drag.
    const auto handle = [&](const std::string& id, Handle which) {
        return canvas->handleRect(canvas->elementBox(designer.element(id)), which).center();
    };

    const auto size = [&](const char* key) { return designer.element("box")[key].get<double>(); };
    // Multiplying by the scale turns 20 units into pixels. The drag goes both ways on purpose: the
    // width handle must take 100 to 120 and leave the height at 60.
    designer.drag(handle("box", Handle::width), QPointF(20 * s, 20 * s));
    EXPECT_DOUBLE_EQ(size("w"), 120);
    EXPECT_DOUBLE_EQ(size("h"), 60);
    designer.drag(handle("box", Handle::height), QPointF(20 * s, 20 * s));
    EXPECT_DOUBLE_EQ(size("w"), 120);
    EXPECT_DOUBLE_EQ(size("h"), 80);
    // 1000 pixels are 1280 units, far more than the box has, so both sides end at the box's
    // smallest size while its corner stays put.
    designer.drag(handle("box", Handle::corner), QPointF(-1000, -1000));
    EXPECT_EQ(designer.element("box")["w"], 18.0);
    EXPECT_EQ(designer.element("box")["h"], 18.0);
    EXPECT_EQ(designer.element("box")["x"], 40.0);

    // The box has been selected since opening. The rule is pressed first because the handles
    // belong to the selected element.
    designer.press(designer.centreOf("rule"));
    designer.release(designer.centreOf("rule"));
    designer.drag(handle("rule", Handle::corner), QPointF(-1000, -1000));
    EXPECT_EQ(designer.element("rule")["w"], 24.0);
    EXPECT_EQ(designer.element("rule")["h"], 1.0);
}

TEST(PrintTemplateDesignerScreen, PropertiesPanelEditsTheSelectedElement)
{
    Designer designer(billDesigner());
    // The element keeps the fraction while the field shows it rounded, so the text in a field is
    // not the stored value.
    designer.type("xProperty", "12.5");
    EXPECT_EQ(designer.element("shop")["x"], 12.5);
    EXPECT_EQ(designer.find<QLineEdit>("xProperty")->text(), "13");

    // Text that is no number leaves the element's width alone, and the field keeps what was typed
    // so the user can correct it.
    designer.type("widthProperty", "wide");
    EXPECT_EQ(designer.element("shop")["w"], 348.0);
    EXPECT_EQ(designer.find<QLineEdit>("widthProperty")->text(), "wide");

    designer.type("colorProperty", "#abc");
    EXPECT_EQ(designer.element("shop")["color"], "#111820");
    // The field passes through unfinished values such as "0f7"; with the sixth digit the colour is
    // complete and the field shows its normalised form.
    designer.type("colorProperty", "0f766e");
    EXPECT_EQ(designer.element("shop")["color"], "#0F766E");
    EXPECT_EQ(designer.find<QLineEdit>("colorProperty")->text(), "#0F766E");

    designer.type("fontSizeProperty", "100");
    EXPECT_EQ(designer.element("shop")["fontSize"], 42.0);

    auto* text = designer.find<QPlainTextEdit>("textProperty");
    text->selectAll();
    QTest::keyClicks(text, "Hello {slot}");
    EXPECT_EQ(designer.element("shop")["text"], "Hello {slot}");
    // The stored text keeps the placeholder, and only the preview carries the sample value: {slot}
    // becomes S4 there.
    bool shown = false;
    for (const Json& each : designer.canvas()->preview().elements)
        shown = shown || each["text"] == "Hello S4";
    EXPECT_TRUE(shown);

    QTest::mouseClick(designer.find<QPushButton>("alignRightButton"), Qt::LeftButton);
    EXPECT_EQ(designer.element("shop")["align"], "right");
    designer.find<QCheckBox>("boldProperty")->click();
    EXPECT_EQ(designer.element("shop")["bold"], false);
    auto* repeat = designer.find<QComboBox>("repeatModeProperty");
    repeat->setCurrentIndex(1);
    // Qt sends activated for a choice made by the user, not for setCurrentIndex, so the test sends
    // it itself.
    emit repeat->activated(1);
    EXPECT_EQ(designer.element("shop")["repeatMode"], "billItems");

    // A drag refreshes the numbers the panel shows.
    designer.drag(designer.centreOf("shop"), QPointF(0, 100));
    // The same rounding as the panel's is applied, since 100 pixels are 128 units and the start
    // may be at any position.
    EXPECT_EQ(designer.find<QLineEdit>("yProperty")->text(),
              QString::number(std::round(designer.element("shop")["y"].get<double>())));
}

TEST(PrintTemplateDesignerScreen, PanelControlsFollowTheElementType)
{
    Designer designer(billDesigner("{}"));
    EXPECT_NE(designer.find<QLabel>("noSelectionText"), nullptr);

    QTest::mouseClick(designer.find<QPushButton>("tool_qrcode"), Qt::LeftButton);
    // Pending events run first so that the lookups meet the panel in its settled state for the new
    // element.
    QApplication::processEvents();
    EXPECT_EQ(designer.find<QLabel>("propertyTypeTitle")->text(), "QRCODE");
    // A QR code's text is edited in a single-line field, whereas text elements have a multi-line
    // one under the same name.
    EXPECT_EQ(designer.find<QLineEdit>("textProperty")->text(), "{qr_data}");
    // findChild also finds hidden widgets, so null means that the control does not exist for this
    // type.
    for (const char* absent : {"colorProperty", "fontSizeProperty", "repeatModeProperty", "boldProperty",
                               "alignLeftButton"})
        EXPECT_EQ(designer.find<QWidget>(absent), nullptr) << absent;

    QTest::mouseClick(designer.find<QPushButton>("tool_billItemsArea"), Qt::LeftButton);
    QApplication::processEvents();
    // The QR code plus nine from the bill area: the area, four headers and four cells. The area
    // itself is left selected.
    EXPECT_EQ(designer.state().elements().size(), 10u);
    EXPECT_EQ(designer.find<QLabel>("propertyTypeTitle")->text(), "BILLITEMSAREA");
    EXPECT_NE(designer.find<QLineEdit>("rowHeightProperty"), nullptr);
    EXPECT_TRUE(designer.find<QLabel>("designerHelpText")->text().startsWith(
        print_template_designer_screen::DesignerPropertiesPanel::areaParagraph() + "\n\nUseful fields:"));

    QTest::mouseClick(designer.find<QPushButton>("duplicateButton"), Qt::LeftButton);
    QApplication::processEvents();
    // Only the selected area is copied, not the headers and cells added along with it.
    EXPECT_EQ(designer.state().elements().size(), 11u);
    // Nothing is selected by hand between the rounds: each delete has to pass the selection on
    // until the page is empty. The button is looked up anew because the panel changes with the
    // selection.
    for (int i = 0; i < 11; ++i) {
        QTest::mouseClick(designer.find<QPushButton>("deleteButton"), Qt::LeftButton);
        QApplication::processEvents();
    }
    EXPECT_TRUE(designer.state().elements().empty());
    EXPECT_NE(designer.find<QLabel>("noSelectionText"), nullptr);
}

TEST(PrintTemplateDesignerScreen, ResetRestoresTheBuiltInLayoutOfTheKind)
{
    struct Case
    {
        DesignerOptions options;
        Kind expected;
    };
    DesignerOptions estimate = billDesigner("{}");
    // The options are those of the bill designer; the title alone makes the reset choose the
    // estimate layout.
    estimate.title = "Estimate Designer";
    const Case cases[] = {
        {billDesigner("{}"), Kind::billReceipt},
        {estimate, Kind::estimate},
        {DesignerOptions::forKind(Kind::kot, "{}", "58mm"), Kind::kot},
        {DesignerOptions::forKind(Kind::salesReturn, "{}", "58mm"), Kind::salesReturn},
    };
    for (const Case& c : cases) {
        Designer designer(c.options);
        // Adds something for the reset to discard, so the test cannot pass by the page being left
        // alone.
        QTest::mouseClick(designer.find<QPushButton>("tool_text"), Qt::LeftButton);
        QTest::mouseClick(designer.find<QPushButton>("designerResetButton"), Qt::LeftButton);
        EXPECT_EQ(designer.state().layout(),
                  BillingPrintDesignTemplate::decode(BillingPrintDesignLayouts::builtIn(c.expected)))
            << c.options.title;
        EXPECT_EQ(designer.state().selectedId(), designer.state().elements()[0]["id"].get<std::string>());
        EXPECT_FALSE(designer.closed);
    }
}

TEST(PrintTemplateDesignerScreen, SaveHandsBackTheLayoutTheCanvasShows)
{
    Designer designer(billDesigner());
    designer.drag(designer.centreOf("party"), QPointF(25, 40));
    // The drag selected the party element, so the width goes to it. This has to come before the
    // line is added, as that takes the selection.
    designer.type("widthProperty", "200");
    QTest::mouseClick(designer.find<QPushButton>("tool_line"), Qt::LeftButton);
    QTest::mouseClick(designer.find<QPushButton>("designerSaveButton"), Qt::LeftButton);
    ASSERT_TRUE(designer.closed);
    ASSERT_TRUE(designer.result);
    const Json saved = BillingPrintDesignTemplate::decode(*designer.result);
    EXPECT_EQ(saved, designer.state().layout());
    // The bill layout's 17 elements and the new line, which goes to the end and leaves the party
    // element at index 7.
    EXPECT_EQ(saved["elements"].size(), 18u);
    EXPECT_EQ(saved["elements"][7]["w"], 200.0);
    // Decoding and encoding the result again must give the same text, so opening and saving
    // without an edit changes nothing.
    EXPECT_EQ(*designer.result, BillingPrintDesignTemplate::encode(saved));
    // Building the preview from the saved layout and comparing it with the canvas shows that no
    // edit was left on the screen only.
    const auto preview = print_template_designer_screen::buildPreviewDocument(saved);
    EXPECT_EQ(preview.elements, designer.canvas()->preview().elements);
}

TEST(PrintTemplateDesignerScreen, BackHandsBackNothing)
{
    Designer designer(billDesigner());
    QTest::mouseClick(designer.find<QPushButton>("tool_box"), Qt::LeftButton);
    designer.find<QAbstractButton>("designerBackButton")->click();
    // Both are checked because an empty result is also what the fixture starts with; the flag
    // shows that the screen really closed.
    EXPECT_TRUE(designer.closed);
    EXPECT_FALSE(designer.result);
}

TEST(PrintTemplateDesignerScreen, PicturesAreCopiedIntoTheApplicationFolder)
{
    pelmar_test::TempDir folder;
    // The capital extension is deliberate: the copy is expected to end in ".png".
    const std::filesystem::path picture = folder.file("Logo.PNG");
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString(picture.string()), "PNG"));

    QString answer = QString::fromStdString(picture.string());
    PrintTemplateDesignerScreen::Hooks hooks;
    // The hook holds a reference to the answer, so changing the variable later changes what the
    // next click picks.
    hooks.pickImageFile = [&answer](QWidget*) { return answer; };
    // Nothing here creates this folder, so adding the first picture has to create it along with
    // the asset folder inside.
    hooks.supportFolder = QString::fromStdString((folder.path() / "support").string());
    Designer designer(billDesigner("{}"), hooks);

    QTest::mouseClick(designer.find<QPushButton>("tool_image"), Qt::LeftButton);
    ASSERT_EQ(designer.state().elements().size(), 1u);
    const Json& added = designer.state().elements()[0];
    const std::filesystem::path copy = added["imagePath"].get<std::string>();
    EXPECT_EQ(copy.parent_path(), folder.path() / "support" / "print-design-assets");
    EXPECT_EQ(copy.filename().string().rfind("design_", 0), 0u);
    EXPECT_EQ(copy.extension(), ".png");
    EXPECT_TRUE(std::filesystem::exists(copy));
    EXPECT_EQ(added["w"], 120.0);
    EXPECT_EQ(added["h"], 80.0);
    EXPECT_EQ(designer.state().selectedId(), added["id"].get<std::string>());

    // Cancelled, or the file has gone: nothing happens and nothing is said.
    answer = "";
    // An empty answer stands for a cancelled dialog. The next click gives a path where no file
    // exists.
    QTest::mouseClick(designer.find<QPushButton>("tool_image"), Qt::LeftButton);
    answer = QString::fromStdString(folder.file("gone.png").string());
    QTest::mouseClick(designer.find<QPushButton>("tool_image"), Qt::LeftButton);
    EXPECT_EQ(designer.state().elements().size(), 1u);
    EXPECT_TRUE(currentSnackBarText(designer.screen.get()).isEmpty());

    // Left by the back arrow while the dialog was open: nothing is copied
    // or added.
    answer = QString::fromStdString(picture.string());
    // The hook is needed to build the screen, and the screen is needed by the hook. The pointer is
    // captured by reference and filled in after construction, before the click that uses it.
    PrintTemplateDesignerScreen* screen = nullptr;
    // Counts the entries of the asset folder, so a stray copy shows up whatever its name.
    const auto copies = [&] {
        return std::distance(std::filesystem::directory_iterator(folder.path() / "support" / "print-design-assets"),
                             std::filesystem::directory_iterator());
    };
    const auto before = copies();
    // The first designer took its own copy of the hooks, so this replaces the picker only for the
    // designer built next.
    hooks.pickImageFile = [&](QWidget*) {
        // The screen closes while the picker is still running, which then returns a good picture.
        // The closed state therefore has to be checked after the picker returns.
        screen->closeWithoutSaving();
        return answer;
    };
    Designer closing(billDesigner("{}"), hooks);
    screen = closing.screen.get();
    QTest::mouseClick(closing.find<QPushButton>("tool_image"), Qt::LeftButton);
    EXPECT_TRUE(closing.closed);
    EXPECT_TRUE(closing.state().elements().empty());
    EXPECT_EQ(copies(), before);
    EXPECT_TRUE(currentSnackBarText(closing.screen.get()).isEmpty());
}

TEST(PrintTemplateDesignerScreen, OnlyRealPicturesAreAdded)
{
    pelmar_test::TempDir folder;
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    // This file holds a proper picture under a name that is not accepted, while the two text files
    // further down have accepted names and no picture in them. Name and content are thus tested
    // apart.
    ASSERT_TRUE(image.save(QString::fromStdString(folder.file("photo.gif").string()), "PNG"));
    ASSERT_TRUE(image.save(QString::fromStdString(folder.file("shop.JPG").string()), "JPEG"));
    ASSERT_TRUE(image.save(QString::fromStdString(folder.file("old.bmp").string()), "BMP"));
    pelmar_test::writeFile(folder.file("notes.png"), "not really a picture");
    pelmar_test::writeFile(folder.file("setup.jpg"), "MZ\x90\x00 a program");

    QString answer;
    PrintTemplateDesignerScreen::Hooks hooks;
    hooks.pickImageFile = [&answer](QWidget*) { return answer; };
    hooks.supportFolder = QString::fromStdString((folder.path() / "support").string());
    Designer designer(billDesigner("{}"), hooks);
    const std::filesystem::path assets = folder.path() / "support" / "print-design-assets";

    // Bytes that are no picture, or a name outside the four picture
    // extensions, are refused and nothing is copied.
    for (const char* name : {"notes.png", "setup.jpg", "photo.gif"}) {
        // Clears the message of the previous round; otherwise the second and third refusal would
        // pass on the first one's text.
        showSnackBar(designer.screen.get(), QString());
        answer = QString::fromStdString(folder.file(name).string());
        QTest::mouseClick(designer.find<QPushButton>("tool_image"), Qt::LeftButton);
        EXPECT_TRUE(designer.state().elements().empty()) << name;
        EXPECT_EQ(currentSnackBarText(designer.screen.get()), "Image could not be added.") << name;
    }
    // The folder may have been created, but it must hold nothing. The existence test comes first
    // because is_empty throws on a missing path.
    EXPECT_FALSE(std::filesystem::exists(assets) && !std::filesystem::is_empty(assets));

    // JPEG and BMP pictures are copied with their own extension.
    for (const char* name : {"shop.JPG", "old.bmp"}) {
        answer = QString::fromStdString(folder.file(name).string());
        QTest::mouseClick(designer.find<QPushButton>("tool_image"), Qt::LeftButton);
        QTest::qWait(2); // a new millisecond, so a new file name
    }
    ASSERT_EQ(designer.state().elements().size(), 2u);
    const std::filesystem::path jpeg = designer.state().elements()[0]["imagePath"].get<std::string>();
    const std::filesystem::path bmp = designer.state().elements()[1]["imagePath"].get<std::string>();
    EXPECT_EQ(jpeg.parent_path(), assets);
    // The extension is taken from the picked file and put in lower case, as "shop.JPG" shows.
    EXPECT_EQ(jpeg.extension(), ".jpg");
    EXPECT_EQ(bmp.extension(), ".bmp");
    EXPECT_TRUE(std::filesystem::exists(jpeg));
    EXPECT_TRUE(std::filesystem::exists(bmp));
}

TEST(PrintTemplateDesignerScreen, APictureThatCannotBeCopiedIsReported)
{
    pelmar_test::TempDir folder;
    // The picture itself is good, so the failure can come only from the copying.
    const std::filesystem::path picture = folder.file("logo.png");
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString(picture.string()), "PNG"));
    // The application folder is a file, so no folder can be made in it.
    pelmar_test::writeFile(folder.file("support"), "");
    PrintTemplateDesignerScreen::Hooks hooks;
    hooks.pickImageFile = [&](QWidget*) { return QString::fromStdString(picture.string()); };
    hooks.supportFolder = QString::fromStdString(folder.file("support").string());
    Designer designer(billDesigner("{}"), hooks);
    QTest::mouseClick(designer.find<QPushButton>("tool_image"), Qt::LeftButton);
    // The element is added after the copy has succeeded, so a failure leaves no element pointing
    // to a missing file.
    EXPECT_TRUE(designer.state().elements().empty());
    EXPECT_EQ(currentSnackBarText(designer.screen.get()), "Image could not be added.");
}

TEST(ReceiptCanvas, QrCodesWithoutARealTextShowTheSampleLink)
{
    // Each text gets a new canvas with the same element, so two images can differ only through the
    // text. Grabbing paints the widget without showing it.
    const auto grab = [](const std::string& text) {
        ReceiptCanvas canvas({});
        canvas.setContent({{"elements", {{{"id", "q"}, {"type", "qrcode"}, {"x", 40}, {"y", 40}, {"w", 200},
                                          {"h", 200}, {"text", text}}}}},
                          "58mm", std::nullopt);
        return canvas.grab().toImage();
    };
    const QImage sample = grab(print_template_designer_screen::previewSampleLink());
    EXPECT_EQ(grab("{qr_data}"), sample);
    EXPECT_EQ(grab("  "), sample);
    // One placeholder that cannot be filled makes the whole text fall back to the sample; the code
    // does not show the remaining "pay".
    EXPECT_EQ(grab("pay {nothing}"), sample);
    // A real text must look different, which also proves that the comparisons above are able to
    // fail.
    EXPECT_NE(grab("https://example.org/other"), sample);
}

TEST(ReceiptCanvas, PicturesAreDecodedOnceAndReadAgainWhenTheFileChanges)
{
    pelmar_test::TempDir folder;
    const QString path = QString::fromStdString(folder.file("logo.png").string());
    const auto save = [&](QSize size, QColor colour) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(path, "PNG"));
    };
    // One plain colour per version of the file lets a single pixel tell which version was painted.
    save(QSize(3000, 40), Qt::red);

    ReceiptCanvas canvas({});
    const Json layout = {{"elements", {{{"id", "i"}, {"type", "image"}, {"x", 40}, {"y", 40}, {"w", 120},
                                        {"h", 80}, {"imagePath", path.toStdString()}}}}};
    canvas.setContent(layout, "58mm", std::nullopt);
    // Taken after the content is set, because the box depends on the page's scale. The centre is
    // covered whether a picture is stretched or fitted into its box.
    const QPoint centre = canvas.elementBox(layout["elements"][0]).center().toPoint();
    QImage shot = canvas.grab().toImage();
    EXPECT_EQ(shot.pixelColor(centre), QColor(Qt::red));
    // Every drag step paints the page again; the file is not decoded again.
    for (int step = 0; step < 3; ++step) {
        // Selecting the element, as a drag does, must not cost another read either.
        canvas.setContent(layout, "58mm", std::string("i"));
        shot = canvas.grab().toImage();
    }
    // Four paints so far and one read of the file.
    EXPECT_EQ(canvas.pictures().reads(), 1);
    EXPECT_EQ(shot.pixelColor(centre), QColor(Qt::red));

    // A picture replaced on disk shows its new content.
    save(QSize(30, 20), Qt::blue);
    canvas.setContent(layout, "58mm", std::nullopt);
    EXPECT_EQ(canvas.grab().toImage().pixelColor(centre), QColor(Qt::blue));
    // Exactly one more read: the change on disk is noticed once, and the old picture is not
    // painted from memory.
    EXPECT_EQ(canvas.pictures().reads(), 2);
}

TEST(ReceiptCanvas, TinyElementsStayVisibleAndNothingSnapsToTheGrid)
{
    ReceiptCanvas canvas({});
    canvas.setContent(Json::object(), "58mm", std::nullopt);
    // At this scale the element would be about 1.6 by 0.8 pixels, so both sides are raised to 4.
    // That applies to the box on screen; the element's own size is not touched.
    const QRectF box = canvas.elementBox({{"x", 10}, {"y", 20}, {"w", 2}, {"h", 1}});
    EXPECT_DOUBLE_EQ(box.width(), 4);
    EXPECT_DOUBLE_EQ(box.height(), 4);
    // The position keeps its fraction of 7.8125 pixels, neither rounded nor moved to a grid line.
    EXPECT_DOUBLE_EQ(box.left() - canvas.pageRect().left(), 10 * 0.78125);
    // An empty page of 680 units on 58 mm paper.
    EXPECT_DOUBLE_EQ(canvas.pageRect().height(), 531.25);
}

TEST(PrintTemplateDesignerScreen, TheOpenerWaitsForTheSavedLayout)
{
    QWidget opener;
    opener.resize(1100, 760);
    opener.show();
    // Registered before the designer opens, because the call below does not return until the
    // window is left.
    pelmar_test::whenShown("printTemplateDesignerWindow", [](QWidget* window) {
        QTest::mouseClick(window->findChild<QPushButton*>("tool_kotItemsTable"), Qt::LeftButton);
        QTest::mouseClick(window->findChild<QPushButton*>("designerSaveButton"), Qt::LeftButton);
    });
    const std::optional<std::string> saved = openPrintTemplateDesigner(&opener, Kind::kot, "", "80mm");
    ASSERT_TRUE(saved);
    const Json layout = BillingPrintDesignTemplate::decode(*saved);
    // The built-in layout has eight elements and this tool adds a single one at the end, unlike
    // the bill area with its nine.
    EXPECT_EQ(layout["elements"].size(), 9u);
    EXPECT_EQ(layout["elements"][8]["type"], "kotItemsTable");

    pelmar_test::whenShown("printTemplateDesignerWindow", [](QWidget* window) {
        window->findChild<QAbstractButton*>("designerBackButton")->click();
    });
    // Leaving by the back arrow gives the opener no value, which is different from an empty
    // layout.
    EXPECT_FALSE(openPrintTemplateDesigner(&opener, Kind::gtc, "", "58mm"));
}


TEST(PrintTemplateDesignerScreen, EnterOrEscapeInAFieldOfTheOpenedDesignerKeepsTheEdits)
{
    QWidget opener;
    opener.resize(1100, 760);
    opener.show();
    // In a Qt dialog, Return can press a default button and Escape closes the window, either of
    // which would end the editing. The field is therefore given Return, the keypad's Enter and
    // Escape in turn.
    const auto typeAndPressKeys = [](QWidget* window) {
        auto* x = window->findChild<QLineEdit*>("xProperty");
        x->setFocus();
        x->selectAll();
        QTest::keyClicks(x, "40");
        QTest::keyClick(x, Qt::Key_Return);
        QTest::keyClick(x, Qt::Key_Enter, Qt::KeypadModifier);
        QTest::keyClick(x, Qt::Key_Escape);
        // A close that one of the keys had put in the queue would take effect here, before the
        // visibility is checked.
        QApplication::processEvents();
        // Only the back arrow and "Save Template" leave; a close from the
        // window system is refused as well.
        window->close();
        EXPECT_TRUE(window->isVisible());
    };

    // The first element's properties are shown from the start.
    pelmar_test::whenShown("printTemplateDesignerWindow", [&](QWidget* window) {
        typeAndPressKeys(window);
        // Saving must still work after the refused close, or the blocking call would not return.
        window->findChild<QPushButton*>("designerSaveButton")->click();
    });
    std::optional<std::string> saved = openPrintTemplateDesigner(&opener, Kind::kot, "", "58mm");
    ASSERT_TRUE(saved);
    Json expected = BillingPrintDesignTemplate::decode(BillingPrintDesignLayouts::builtIn(Kind::kot));
    // Comparing the whole layout with this one change shows that the keys did nothing beyond
    // setting x.
    expected["elements"][0]["x"] = 40.0;
    EXPECT_EQ(BillingPrintDesignTemplate::decode(*saved), expected);

    // An element added after the designer opened.
    pelmar_test::whenShown("printTemplateDesignerWindow", [&](QWidget* window) {
        // Here the page starts empty, so the field that receives the keys is created while the
        // window is already open.
        QTest::mouseClick(window->findChild<QPushButton*>("tool_box"), Qt::LeftButton);
        QApplication::processEvents();
        typeAndPressKeys(window);
        window->findChild<QPushButton*>("designerSaveButton")->click();
    });
    saved = openPrintTemplateDesigner(&opener, Kind::kot, "{}", "58mm");
    ASSERT_TRUE(saved);
    const Json layout = BillingPrintDesignTemplate::decode(*saved);
    ASSERT_EQ(layout["elements"].size(), 1u);
    EXPECT_EQ(layout["elements"][0]["type"], "box");
    EXPECT_EQ(layout["elements"][0]["x"], 40.0);
}

} // namespace

} // namespace print_template_designer_screen_test
