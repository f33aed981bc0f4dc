#pragma once

#include "screens/designer/logic/designer_options.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

// The layout the template designer edits and its selection, with every
// edit the designer offers. Plain C++ so the rules are tested without
// widgets; the screen calls one operation per user action and redraws.
// Coordinates and sizes are design units.
class DesignerState
{
public:
    using Json = nlohmann::ordered_json;

    explicit DesignerState(DesignerOptions options);

    const DesignerOptions& options() const { return options_; }
    const Json& layout() const { return template_; }
    const Json& elements() const { return template_["elements"]; }
    double pageWidth() const { return template_["pageWidth"].get<double>(); }
    double pageHeight() const { return template_["pageHeight"].get<double>(); }
    const std::optional<std::string>& selectedId() const { return selectedId_; }
    // The first element whose id is the selected id; null when none.
    const Json* selectedElement() const;

    // The tool bar's buttons in order: a label and the element type it adds
    // ("billItemsArea" stands for the bill area layout, "image" for a
    // picture, which the screen asks for first).
    struct Tool
    {
        std::string label;
        std::string type;
    };
    std::vector<Tool> tools() const;

    void select(std::optional<std::string> id);
    void addElement(const std::string& type);
    void addBillItemsAreaLayout();
    void addImageElement(const std::string& imagePath);
    // Lays the changed keys over the element's and normalises it.
    void updateElement(const std::string& id, const Json& changes);
    // One drag step; the element stays inside the page.
    void moveElement(const std::string& id, double dx, double dy);
    // One drag step of a resize handle; `width` and `height` say which
    // sides it changes.
    void resizeElement(const std::string& id, double dx, double dy, bool width, bool height);
    void duplicateSelected();
    void deleteSelected();
    // Back to the built-in layout of the designer's kind, without asking.
    void resetTemplate();
    const std::string& resetTemplateJson() const;

    // What "Save Template" hands back: the normalised layout as JSON text.
    std::string encoded() const;

private:
    Json* find(const std::string& id);
    void append(Json element);
    void selectFirst();

    DesignerOptions options_;
    Json template_;
    std::optional<std::string> selectedId_;
};
