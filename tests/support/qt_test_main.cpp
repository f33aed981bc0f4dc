#include "components/dialog_screen_fit.h"
#include "components/key_rules.h"
#include "components/scroll_wheel_guard.h"
#include "support/shop_screens.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <vector>

int main(int argc, char** argv)
{
    // Widget tests never need a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // On the offscreen platform the shop screens stand beside its own. The
    // platform reads its settings file while the application starts; the
    // option goes on the command line, so programs a test starts keep the
    // plain platform.
    std::vector<char*> arguments(argv, argv + argc);
    QTemporaryFile screens;
    QByteArray platform;
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && screens.open()
        && screens.write(pelmar_test::offscreenScreensConfiguration()) > 0 && screens.flush()) {
        // Colons part the platform's options, so the file's name may hold
        // none: a Windows drive letter would. The name relative to the
        // current folder holds none where both lie on one drive; elsewhere
        // the platform keeps its own screen alone.
        QString name = screens.fileName();
        if (name.contains(u':'))
            name = QDir::current().relativeFilePath(name);
        if (!name.contains(u':')) {
            platform = "offscreen:configfile=" + QFile::encodeName(name);
            arguments.insert(arguments.begin() + 1, {const_cast<char*>("-platform"), platform.data()});
        }
    }
    int count = int(arguments.size());
    arguments.push_back(nullptr);
    QApplication application(count, arguments.data());
    // As the program has it: a wheel over a page scrolls it, not the
    // dropdown under the pointer, and Enter presses the focused button.
    installScrollWheelGuard();
    installKeyRules();
    installDialogScreenFit();
    ::testing::InitGoogleTest(&count, arguments.data());
    return RUN_ALL_TESTS();
}
