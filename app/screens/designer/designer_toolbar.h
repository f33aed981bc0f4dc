#pragma once

#include <QColor>
#include <QIcon>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

// The designer's tools: a row of tonal buttons, 8 pixels apart, that wraps
// onto further rows when the window is narrow. Each button is named
// "tool_" + the element type it adds (tool_text, tool_billItemsArea,
// tool_image, ...).
class DesignerToolbar : public QWidget
{
    Q_OBJECT
public:
    struct Tool
    {
        std::string label;
        std::string type;
    };

    DesignerToolbar(const std::vector<Tool>& tools, std::function<void(const std::string& type)> action,
                    QWidget* parent = nullptr);
};

// A small line drawing on an 18-pixel square of what a tool adds (its
// element type), or of "save".
QIcon designerToolIcon(const std::string& type, const QColor& ink);
