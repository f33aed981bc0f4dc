#pragma once

#include <nlohmann/json.hpp>

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace print_template_designer_screen {

class PropertyField;

// Edits the selected element: its type, then the controls its type has
// (text, position and size, font or row size, colour, repeat mode, bold and
// alignment), "Duplicate" and "Delete", and the designer's help text. Every
// edit sends the one changed key; the designer normalises it and hands the
// element back. A field keeps what is typed while the stored value stays the
// same, and starts over showing the stored value when it changes.
//
// Object names: propertiesPanel, noSelectionText, propertyTypeTitle,
// textProperty, xProperty, yProperty, widthProperty, heightProperty,
// fontSizeProperty, rowHeightProperty, colorProperty, repeatModeProperty,
// boldProperty, alignLeftButton, alignCenterButton, alignRightButton,
// duplicateButton, deleteButton, designerHelpText.
class DesignerPropertiesPanel : public QWidget
{
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    struct Actions
    {
        std::function<void(const Json& changes)> change;
        std::function<void()> duplicate;
        std::function<void()> remove;
    };

    DesignerPropertiesPanel(QString helpText, Actions actions, QWidget* parent = nullptr);

    // The selected element, or null for none.
    void setElement(const Json* element);

    static QString areaParagraph();

private:
    void rebuild(const Json* element);
    void send(const char* key, Json value);

    QString helpText_;
    Actions actions_;
    QWidget* content_ = nullptr;
    QVBoxLayout* outer_;
    std::string shownId_;
    std::string shownType_;
    bool hasElement_ = false;
    std::vector<std::shared_ptr<PropertyField>> fields_;
};

} // namespace print_template_designer_screen
