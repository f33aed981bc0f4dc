#include "main/app_entry.h"

#include <QWidget>

QWidget* pelmarAppMain(int argc, const char* const* argv)
{
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    auto* root = new QWidget;
    root->setObjectName("rootView");
    return root;
}
