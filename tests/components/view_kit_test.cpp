/*
 * Exercises the application's messages, dialogs and busy button on live widgets, reading back what
 * a user would see or get as an answer. The snack bar is looked up through the window it belongs
 * to, while the overlay message is a single top-level view found without naming a window. Messages
 * go away by a timer, so those tests wait for the text to become empty instead of sleeping for a
 * fixed time.
 */
#include "components/busy_button.h"
#include "components/modal_dialog.h"
#include "components/overlay_message.h"
#include "components/snack_bar.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QMainWindow>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace view_kit_test {

TEST(SnackBar, NewMessageReplacesTheOldAndGoesAfterItsTime)
{
    QMainWindow window;
    window.resize(800, 600);
    window.show();
    showSnackBar(&window, "Saved", 200);
    EXPECT_EQ(currentSnackBarText(&window), "Saved");
    showSnackBar(&window, "Bill saved", 200);
    EXPECT_EQ(currentSnackBarText(&window), "Bill saved");
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return currentSnackBarText(&window).isEmpty(); }));
}

TEST(OverlayMessage, ReplacesAtOnceIgnoresBlankAndPassesClicksThrough)
{
    QMainWindow window;
    window.resize(800, 600);
    window.show();
    // Without an exposed window the overlay could fall back to a snack bar, as the next test
    // shows, and the checks below would look for the wrong thing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, pelmar_test::kHangLimitMs));

    const auto shownViews = [] {
        QList<QWidget*> views;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "overlayMessage" && w->isVisible())
                views.append(w);
        return views;
    };
    showOverlayMessage(&window, "Select a purchase bill.");
    EXPECT_EQ(currentOverlayMessage(), "Select a purchase bill.");
    // The list holds pointers, so comparing it later tells a reused view from a new one with the
    // same look.
    const QList<QWidget*> first = shownViews();
    showOverlayMessage(&window, "   ");
    EXPECT_EQ(currentOverlayMessage(), "Select a purchase bill.") << "a blank message leaves the current one";
    showOverlayMessage(&window, "  Admin PIN must be at least 4 digits. ");
    EXPECT_EQ(currentOverlayMessage(), "Admin PIN must be at least 4 digits.");

    const QList<QWidget*> views = shownViews();
    ASSERT_EQ(views.size(), 1) << "the first message went at once";
    // A cashier's refused codes in a row make and remove no window each.
    EXPECT_EQ(views, first) << "the new message takes the shown one's place";
    EXPECT_TRUE(views.first()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(pelmar_test::waitUntil([] { return currentOverlayMessage().isEmpty(); }));
}

TEST(OverlayMessage, WithoutAShownWindowFallsBackToASnackBar)
{
    QWidget hidden;
    hidden.resize(400, 300);
    showOverlayMessage(&hidden, "No store yet");
    EXPECT_TRUE(currentOverlayMessage().isEmpty());
    EXPECT_EQ(currentSnackBarText(&hidden), "No store yet");
}

TEST(ModalDialog, WindowCloseDoesNotDismissItEscapeAnswersAsItsCancel)
{
    ModalDialog dialog;
    dialog.show();
    // close() is refused while accept() still hides the dialog, so only an answer ends it.
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);

    // Where Escape would throw work away, it does nothing.
    dialog.setEscapeCancels(false);
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    // Escape is switched off here, yet a reject() from code still has to end the dialog.
    dialog.reject();
}

TEST(ConfirmYesNo, AnswersWithTheButtonPressed)
{
    for (const bool yes : {true, false}) {
        // confirmYesNo() returns only once there is an answer, so the press is queued beforehand
        // and runs inside the dialog's own event loop.
        QTimer::singleShot(0, [yes] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == "confirmDialog" && w->isVisible())
                    w->findChild<QPushButton*>(yes ? "confirmYesButton" : "confirmNoButton")->click();
        });
        EXPECT_EQ(confirmYesNo(nullptr, "Close billing mode?", "Open bills stay saved."), yes);
    }
}

TEST(BusyButton, BusyDisablesAndHidesTheTextThenRestoresIt)
{
    BusyButton button("Continue");
    QLineEdit field;
    button.setBusy(true);
    // The button handles only itself; the controls beside it are switched separately.
    setControlsEnabled({&field}, false);
    EXPECT_FALSE(button.isEnabled());
    EXPECT_TRUE(button.text().isEmpty());
    EXPECT_FALSE(field.isEnabled());
    button.setBusy(false);
    EXPECT_TRUE(button.isEnabled());
    EXPECT_EQ(button.text(), "Continue");
}

} // namespace view_kit_test
