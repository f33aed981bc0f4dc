#pragma once

#include <QWidget>

class BillingDashboardScreen;
class DesktopVersionBadge;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

// What replaces the dashboard while the billing store cannot be read safely:
// an app bar with the title only, and a card that says billing must stop,
// shows the open bills on screen the store does not hold, the database file
// (and any other file that stopped the load), what the open kept aside and
// the latest auto-backup, and offers "Retry load"
// and the restore tools. A store whose disk is full gets the same card with
// what to free and "Try again" alone: its data needs no restore; so does a
// store another program holds, which is in use, not lost. A store missing
// from its place, where the shop's records show one was, names the latest
// backup and offers "Try again", "Restore latest backup" (the restore tools
// when no backup file is left) and "Start empty store". A copy kept beside
// the store that holds bills the store lacks is named, with "Open kept copy"
// and "Go on without it". It has no page navigation and no shortcuts; its
// back button leaves billing mode without the back guard's question.
class DashboardRecoveryView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kCardMaxWidth = 760;

    DashboardRecoveryView(BillingDashboardScreen& dashboard, QWidget* parent = nullptr);

    // Follows the dashboard's failure fields and layout.
    void rebuild();
    // Gives the keys to where they start. On a damaged store: the message,
    // where a scanner's digits and Enter do nothing; the back button or a
    // card button would act on them. On a full disk, a store another program
    // holds and one missing from its place: "Try again", which a stray Enter
    // only runs once more; what else the missing store's card offers asks
    // first. With a kept copy, the message: either choice changes the store.
    void focusStart();

private:
    void applyColors();

    BillingDashboardScreen& dashboard_;
    QFrame* appBar_;
    QToolButton* backButton_;
    QLabel* appBarIcon_;
    DesktopVersionBadge* versionBadge_;
    QFrame* card_;
    QLabel* warningIcon_;
    QLabel* heading_;
    QLabel* message_;
    QLabel* stopLine_;
    QLabel* databaseLabel_;
    QLabel* databasePath_;
    QLabel* concernedLabel_;
    QLabel* concernedPath_;
    QLabel* notSavedLabel_;
    QLabel* notSavedText_;
    QLabel* keptLabel_;
    QLabel* keptText_;
    QLabel* backupLabel_;
    QLabel* backupPath_;
    QPushButton* retryButton_;
    QPushButton* restoreLatestButton_;
    QPushButton* restoreButton_;
    QPushButton* startEmptyButton_;
    QPushButton* openKeptCopyButton_;
    QPushButton* keepStoreButton_;
};
