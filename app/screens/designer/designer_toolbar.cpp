#include "screens/designer/designer_toolbar.h"

#include "screens/billing_dashboard/core/slot_operation_dialogs.h"

#include <QPushButton>

DesignerToolbar::DesignerToolbar(const std::vector<Tool>& tools, std::function<void(const std::string& type)> action,
                                 QWidget* parent)
    : QWidget(parent)
{
    setObjectName("designerToolbar");
    auto* flow = new billing_dashboard_screen::detail::ChipFlowLayout(this, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const Tool& tool : tools) {
        auto* button = new QPushButton(QString::fromStdString(tool.label), this);
        button->setObjectName(QStringLiteral("tool_") + QString::fromStdString(tool.type));
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton { background: #D7ECE9; color: #0F4F49; border: none;"
                                             " border-radius: 16px; padding: 7px 16px; font-weight: 600; }"
                                             "QPushButton:hover { background: #C4E2DE; }"));
        const std::string type = tool.type;
        QObject::connect(button, &QPushButton::clicked, this, [action, type] { action(type); });
        flow->addWidget(button);
    }
}
