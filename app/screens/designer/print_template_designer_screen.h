#pragma once

#include "screens/designer/logic/designer_options.h"
#include "screens/designer/logic/designer_state.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class DesignerToolbar;
class ReceiptCanvas;
class QLabel;

namespace print_template_designer_screen {
class DesignerPropertiesPanel;
}

// The full-page editor of one designed document's layout: an app bar with
// the title, "Reset" and "Save Template"; the tool bar and the page canvas
// on the left; the properties of the selected element on the right. It edits
// a copy of the layout in memory and writes no storage: "Save Template"
// hands the encoded layout to `onClose`, the back arrow hands nothing.
//
// Object names: printTemplateDesignerScreen, designerTitle,
// designerBackButton, designerResetButton, designerSaveButton,
// designerCanvasScroll (and those of the tool bar, canvas and panel).
class PrintTemplateDesignerScreen : public QWidget
{
    Q_OBJECT
public:
    struct Hooks
    {
        // Called once, when the user leaves: the encoded layout after "Save
        // Template", nothing after the back arrow.
        std::function<void(std::optional<std::string>)> onClose;
        // Asks for a picture file; an empty text when cancelled. The default
        // opens the open-file dialog for png, jpg, jpeg and bmp.
        std::function<QString(QWidget* parent)> pickImageFile;
        // The application's own folder; pictures are copied into its
        // "print-design-assets" folder, and only files that decode as PNG,
        // JPEG or BMP pictures. The default is the folder of the preference
        // file, where the bill logo's "print-assets" folder is too.
        QString supportFolder;
    };

    PrintTemplateDesignerScreen(DesignerOptions options, Hooks hooks, QWidget* parent = nullptr);

    const DesignerState& state() const { return state_; }
    ReceiptCanvas* canvas() const { return canvas_; }

    // The tool actions (also run by the tool bar's buttons).
    void addTool(const std::string& type);
    void addImageElement();
    void resetTemplate();
    void saveAndClose();
    void closeWithoutSaving();

private:
    void refresh();
    void finish(std::optional<std::string> result);

    DesignerState state_;
    Hooks hooks_;
    QString paperSize_;
    ReceiptCanvas* canvas_;
    print_template_designer_screen::DesignerPropertiesPanel* panel_;
    bool closed_ = false;
};

// Opens the designer above `context` as a full-window page and waits until
// the user leaves it. Returns the saved layout text, or nothing when the
// user left without saving.
std::optional<std::string> openPrintTemplateDesigner(QWidget* context, const DesignerOptions& options,
                                                     PrintTemplateDesignerScreen::Hooks hooks = {});

// The designer of one document kind, with the title, help text and tools
// the printer settings give it; a blank layout opens the kind's built-in one.
std::optional<std::string> openPrintTemplateDesigner(QWidget* context, BillingPrintDesignLayouts::Kind kind,
                                                     const std::string& layoutJson, const QString& paperSize);
