/*
 * Runs the layout editor around one in-memory DesignerState. Tool clicks, canvas drags and
 * property edits change that state and then call refresh(), which hands the new layout and
 * selection back to the canvas and the panel; the widgets do not change the layout themselves.
 * Leaving goes through finish(), which reports the result once. The functions at the end put the
 * screen into a modal dialog, wait for it and return what finish() reported.
 */
#include "screens/designer/print_template_designer_screen.h"

#include "components/modal_dialog.h"
#include "components/snack_bar.h"
#include "screens/billing_dashboard/shared/dashboard_icons.h"
#include "screens/billing_dashboard/shared/view_kit.h"
#include "screens/designer/designer_properties_panel.h"
#include "screens/designer/designer_toolbar.h"
#include "screens/designer/receipt_canvas.h"
#include "services/shell/picture_assets.h"
#include "utils/picture_files.h"
#include "utils/utf8_path.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace {

using Handle = ReceiptCanvas::Handle;

// Stands in for Hooks::pickImageFile and returns an empty text when the user cancels. The filter
// goes by file name alone; what the file really holds is checked later, in addImageElement().
QString pickPicture(QWidget* parent)
{
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Choose a picture"), QString(),
                                        QStringLiteral("Pictures (*.png *.jpg *.jpeg *.bmp)"));
}

} // namespace

// `options` is copied into the state instead of moved, because the paper size, title and help text
// are still read from it afterwards.
PrintTemplateDesignerScreen::PrintTemplateDesignerScreen(DesignerOptions options, Hooks hooks, QWidget* parent)
    : QWidget(parent)
    , state_(options)
    , hooks_(std::move(hooks))
    , paperSize_(QString::fromStdString(options.paperSize))
{
    setObjectName("printTemplateDesignerScreen");
    // With this fallback in place addImageElement() can call the hook without testing it first.
    if (!hooks_.pickImageFile)
        hooks_.pickImageFile = pickPicture;

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // App bar: back, title, "Reset" and "Save Template".
    auto* appBar = new QFrame(this);
    appBar->setObjectName("designerAppBar");
    appBar->setProperty("appBar", true);
    auto* bar = new QHBoxLayout(appBar);
    bar->setContentsMargins(8, 8, 16, 8);
    bar->setSpacing(8);
    QToolButton* back = billing_dashboard_screen::makeAppBarBackButton(appBar, "designerBackButton", 22);
    back->setIcon(billing_dashboard_screen::dashboardIconSet(billing_dashboard_screen::DashboardIcon::ArrowBack,
                                                             palette().color(QPalette::WindowText), 22));
    connect(back, &QToolButton::clicked, this, &PrintTemplateDesignerScreen::closeWithoutSaving);
    bar->addWidget(back);
    auto* title = new QLabel(QString::fromStdString(options.title), appBar);
    title->setObjectName("designerTitle");
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
    bar->addWidget(title, 1);
    auto* reset = new QPushButton(QStringLiteral("Reset"), appBar);
    reset->setObjectName("designerResetButton");
    reset->setProperty("variant", "text");
    reset->setIcon(billing_dashboard_screen::dashboardIconSet(billing_dashboard_screen::DashboardIcon::History,
                                                              palette().color(QPalette::ButtonText), 18));
    connect(reset, &QPushButton::clicked, this, &PrintTemplateDesignerScreen::resetTemplate);
    bar->addWidget(reset);
    auto* save = new QPushButton(QStringLiteral("Save Template"), appBar);
    save->setObjectName("designerSaveButton");
    save->setProperty("variant", "filled");
    save->setIcon(designerToolIcon("save", palette().color(QPalette::HighlightedText)));
    connect(save, &QPushButton::clicked, this, &PrintTemplateDesignerScreen::saveAndClose);
    bar->addWidget(save);
    outer->addWidget(appBar);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    outer->addLayout(body, 1);

    auto* left = new QWidget(this);
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(16, 16, 16, 16);
    leftColumn->setSpacing(12);
    // The tool bar has a tool type of its own, so label and type are copied over one by one. The
    // type is the string addTool() decides by.
    std::vector<DesignerToolbar::Tool> tools;
    for (const DesignerState::Tool& tool : state_.tools())
        tools.push_back({tool.label, tool.type});
    leftColumn->addWidget(new DesignerToolbar(tools, [this](const std::string& type) { addTool(type); }, left));

    // The canvas names the element by id and reports movement in design units since its previous
    // report, so each delta is added to where the element is now. refresh() then sends the changed
    // layout back to the canvas, also in the middle of a drag.
    canvas_ = new ReceiptCanvas(
        {[this](const std::string& id) {
             state_.select(id);
             refresh();
         },
         [this](const std::string& id, QPointF delta) {
             state_.moveElement(id, delta.x(), delta.y());
             refresh();
         },
         [this](const std::string& id, QPointF delta, Handle handle) {
             // The two flags say whether width and height may change: the width handle gives
             // (true, false), the height handle (false, true) and the corner (true, true).
             state_.resizeElement(id, delta.x(), delta.y(), handle != Handle::height, handle != Handle::width);
             refresh();
         }},
        left);
    auto* scroll = new QScrollArea(left);
    scroll->setObjectName("designerCanvasScroll");
    scroll->setFrameShape(QFrame::NoFrame);
    // The holder grows with the viewport, which keeps a narrow page centred; the canvas has a
    // fixed size, so a page larger than the viewport scrolls.
    scroll->setWidgetResizable(true);
    auto* holder = new QWidget(scroll);
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(12, 0, 12, 12);
    holderLayout->addWidget(canvas_, 0, Qt::AlignHCenter | Qt::AlignTop);
    holderLayout->addStretch(1);
    scroll->setWidget(holder);
    leftColumn->addWidget(scroll, 1);
    body->addWidget(left, 1);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setStyleSheet(QStringLiteral("color: #E2E5E9;"));
    body->addWidget(divider);
    panel_ = new print_template_designer_screen::DesignerPropertiesPanel(
        QString::fromStdString(options.helpText),
        {[this](const nlohmann::ordered_json& changes) {
             // Changes from the panel carry no id, so they go to the element selected at this
             // moment. Without a selection, or with an id that is not a string, they are dropped
             // and the refresh below shows the unchanged values again.
             if (const auto* selected = state_.selectedElement())
                 if (const auto id = selected->find("id"); id != selected->end() && id->is_string())
                     state_.updateElement(id->get<std::string>(), changes);
             refresh();
         },
         [this] {
             state_.duplicateSelected();
             refresh();
         },
         [this] {
             state_.deleteSelected();
             refresh();
         }},
        this);
    panel_->setFixedWidth(360);
    body->addWidget(panel_);

    // Inside a dialog the first button would become its default, so Enter
    // in a property field would press "Reset" and drop every edit.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);
    // First fill of both sides. It has to come after canvas_ and panel_ are created, since
    // refresh() uses both and neither has an initial value.
    refresh();
}

// Must follow each change of state_: the canvas works on its own copy of the layout and would go
// on showing the old one. The panel gets a null element when nothing is selected.
void PrintTemplateDesignerScreen::refresh()
{
    canvas_->setContent(state_.layout(), paperSize_, state_.selectedId());
    panel_->setElement(state_.selectedElement());
}

// The bill items area and the picture have their own ways in; any other type goes to addElement()
// as it is. The picture branch returns at once because addImageElement() refreshes by itself, and
// only after a picture was really added.
void PrintTemplateDesignerScreen::addTool(const std::string& type)
{
    if (type == "billItemsArea")
        state_.addBillItemsAreaLayout();
    else if (type == "image")
        return addImageElement();
    else
        state_.addElement(type);
    refresh();
}

// Asks for a picture, copies it into the support folder and adds an element that points at the
// copy. A cancelled choice or a missing file ends quietly; a picture that cannot be recognised or
// copied shows a notice. In each of these cases the layout stays as it was.
void PrintTemplateDesignerScreen::addImageElement()
{
    // The file dialog runs its own event loop, so this screen can be closed or destroyed before it
    // returns. `self` is tested first because closed_ may not be read once the object is gone.
    QPointer<PrintTemplateDesignerScreen> self(this);
    const QString path = hooks_.pickImageFile(this).trimmed();
    if (!self || closed_ || path.isEmpty())
        return;
    const std::filesystem::path picked = utf8_path::pathFromUtf8(path.toStdString());
    // The overload with an error code does not throw; a path that cannot be looked up counts as
    // missing.
    std::error_code error;
    if (!std::filesystem::exists(picked, error))
        return;
    // Only a PNG, JPEG or BMP picture, told by its bytes, becomes part of a
    // layout, and only as a copy in the program's own folder: the layout
    // then survives the original being moved or deleted, and never points a
    // print at whatever file the user named.
    const std::string extension = picture_files::pictureExtension(path.toStdString());
    const std::filesystem::path supportFolder = hooks_.supportFolder.isEmpty()
                                                    ? picture_assets::applicationSupportFolder()
                                                    : utf8_path::pathFromUtf8(hooks_.supportFolder.toStdString());
    // The time in milliseconds keeps pictures added at different moments from sharing a name. The
    // ending comes from the detected format, not from the name the user picked.
    const std::filesystem::path target =
        supportFolder / "print-design-assets" /
        ("design_" + std::to_string(QDateTime::currentMSecsSinceEpoch()) + "." + extension);
    // The order matters: the copy is tried only when folder and extension are both known. With an
    // empty folder the target would be a relative path under the working directory.
    if (supportFolder.empty() || extension.empty() ||
        picture_files::copyPicture(picked, target, picture_assets::decodesAsPicture).outcome !=
            picture_files::CopyOutcome::copied) {
        showSnackBar(this, QStringLiteral("Image could not be added."));
        return;
    }
    // The layout stores an absolute path, so finding the picture does not depend on the working
    // directory.
    state_.addImageElement(
        QDir::toNativeSeparators(QFileInfo(QString::fromStdString(utf8_path::utf8FromPath(target))).absoluteFilePath())
            .toStdString());
    refresh();
}

// The reset is an edit in memory like the others: leaving by the back arrow afterwards still
// reports nothing.
void PrintTemplateDesignerScreen::resetTemplate()
{
    state_.resetTemplate();
    refresh();
}

void PrintTemplateDesignerScreen::saveAndClose()
{
    finish(state_.encoded());
}

void PrintTemplateDesignerScreen::closeWithoutSaving()
{
    finish(std::nullopt);
}

// The common end of saving and leaving. closed_ is set before the hook runs, so a second click or
// a call from inside the hook does nothing. The hook may end the dialog that holds this screen, so
// no member is used after it.
void PrintTemplateDesignerScreen::finish(std::optional<std::string> result)
{
    if (closed_)
        return;
    closed_ = true;
    if (hooks_.onClose)
        hooks_.onClose(std::move(result));
}

std::optional<std::string> openPrintTemplateDesigner(QWidget* context, const DesignerOptions& options,
                                                     PrintTemplateDesignerScreen::Hooks hooks)
{
    // A window of its own over the whole application window, so it shows
    // above the printer settings sheet whatever that sheet is.
    // It ends only through the back arrow or "Save Template": Escape pressed
    // to leave a field must not throw away the layout.
    QWidget* window = context ? context->window() : nullptr;
    ModalDialog dialog(window);
    dialog.setEscapeCancels(false);
    dialog.setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    dialog.setObjectName("printTemplateDesignerWindow");
    dialog.setWindowTitle(QString::fromStdString(options.title));
    // Starts out empty, so a dialog that ends without finish() having run counts as left without
    // saving.
    auto result = std::make_shared<std::optional<std::string>>();
    auto onClose = std::move(hooks.onClose);
    // Wraps the caller's hook, which still gets the value, and before the dialog ends. The result
    // is copied first because `value` is moved away afterwards. Holding `dialog` by reference
    // works because exec() below keeps this function, and so the dialog, alive while the user
    // edits.
    hooks.onClose = [result, onClose, &dialog](std::optional<std::string> value) {
        *result = value;
        if (onClose)
            onClose(std::move(value));
        // Tests whether a value is present, not whether the text has content: an empty encoded
        // layout would still accept.
        if (*result)
            dialog.accept();
        else
            dialog.reject();
    };
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PrintTemplateDesignerScreen(options, std::move(hooks), &dialog));
    // Each side is raised on its own: over a window of 900 x 800 the dialog becomes 1000 x 800.
    // Without a window it opens at 1280 x 800.
    dialog.resize(window ? window->size().expandedTo(QSize(1000, 700)) : QSize(1280, 800));
    if (window)
        dialog.move(window->geometry().topLeft());
    dialog.exec();
    return *result;
}

// Passes no hooks, so the standard file dialog and the application's own support folder apply.
std::optional<std::string> openPrintTemplateDesigner(QWidget* context, BillingPrintDesignLayouts::Kind kind,
                                                     const std::string& layoutJson, const QString& paperSize)
{
    return openPrintTemplateDesigner(context, DesignerOptions::forKind(kind, layoutJson, paperSize.toStdString()));
}
