/*
 * Builds the page that stands in for the dashboard while the billing store cannot be opened
 * normally, and keeps it in step with the dashboard's state. The constructor creates the whole
 * widget tree once, with the parts every case could need; rebuild() then asks the dashboard which
 * case holds and shows, hides and words those parts. The view keeps no failure state of its own:
 * button presses go straight to the dashboard. rebuild() ends in applyColors(), so icons and style
 * sheet follow the theme on the same path. rebuild() has to run before the page is shown, because
 * the constructor leaves heading, message and colours unset.
 */
#include "screens/billing_dashboard/controller/dashboard_recovery_view.h"

#include "components/layout_frames.h"
#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "screens/billing_dashboard/shared/dashboard_dialog_kit.h"
#include "screens/billing_dashboard/shared/dashboard_icons.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/controller/dashboard_top_bar.h"
#include "screens/billing_dashboard/shared/view_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace billing_dashboard_screen;

namespace {

// Fixed instead of taken from the theme colours, so the warning icon looks the same in light and
// dark.
const QColor kWarningRed(0xD8, 0x45, 0x2F);

// The path can be selected with mouse or keys, so it can be copied out for support work. The
// object name must match the style sheet in applyColors(), which draws these labels as monospace
// boxes; a new path label needs its name added there.
QLabel* pathLabel(QWidget* parent, const char* objectName)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setCursor(Qt::IBeamCursor);
    return label;
}

// The recoveryRole property, not the object name, gives the caption its muted bold look through
// the style sheet. It is set before any sheet is applied, so no repolish is needed here.
QLabel* captionLabel(const QString& text, QWidget* parent, const char* objectName)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setProperty("recoveryRole", "caption");
    return label;
}

} // namespace

// Parts that depend on the failure get only a placeholder text or none here. The dashboard is held
// by reference and must outlive this view, since every button handler and rebuild() go through it.
DashboardRecoveryView::DashboardRecoveryView(BillingDashboardScreen& dashboard, QWidget* parent)
    : QWidget(parent), dashboard_(dashboard)
{
    setObjectName("dashboardRecoveryView");
    // A QWidget subclass does not paint a style sheet background by itself; without this attribute
    // the canvas colour from applyColors() would not show.
    setAttribute(Qt::WA_StyledBackground, true);

    appBar_ = new QFrame(this);
    appBar_->setObjectName("recoveryAppBar");
    auto* bar = new QHBoxLayout(appBar_);
    bar->setContentsMargins(4, 0, 16, 0);
    bar->setSpacing(8);
    backButton_ = makeAppBarBackButton(appBar_, "recoveryBackButton", 22);
    connect(backButton_, &QToolButton::clicked, this, [this] { dashboard_.navigateBack(); });
    bar->addWidget(backButton_);
    appBarIcon_ = new QLabel(appBar_);
    auto* title = new QLabel(QStringLiteral("Pelmar Billing"), appBar_);
    title->setObjectName("recoveryAppBarTitle");
    QFont titleFont = title->font();
    // Scaled from the inherited font, so the title follows the application's text size: 10 pt
    // becomes 12 pt.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    titleFont.setWeight(QFont::Bold);
    title->setFont(titleFont);
    versionBadge_ = new DesktopVersionBadge(appBar_);
    versionBadge_->setObjectName("recoveryVersionBadge");
    bar->addWidget(appBarIcon_);
    bar->addWidget(title);
    bar->addWidget(versionBadge_, 0, Qt::AlignVCenter);
    bar->addStretch(1);

    // Created without a parent, as it is placed in the page through the scroll frame below, not
    // directly in this view's layout.
    card_ = new QFrame;
    card_->setObjectName("recoveryCard");
    auto* column = new QVBoxLayout(card_);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(12);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(12);
    warningIcon_ = new QLabel(card_);
    heading_ = new QLabel(card_);
    heading_->setObjectName("recoveryTitle");
    heading_->setWordWrap(true);
    QFont headingFont = heading_->font();
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.4);
    headingFont.setWeight(QFont::Bold);
    heading_->setFont(headingFont);
    heading->addWidget(warningIcon_, 0, Qt::AlignTop);
    // The stretch gives the heading the width left beside the icon, which a word-wrapped label
    // needs to break its lines sensibly.
    heading->addWidget(heading_, 1);
    column->addLayout(heading);

    message_ = new QLabel(card_);
    message_->setObjectName("recoveryMessage");
    message_->setWordWrap(true);
    QFont messageFont = message_->font();
    messageFont.setWeight(QFont::DemiBold);
    message_->setFont(messageFont);
    // Selectable, it can hold the keys, where a stray Enter does nothing;
    // Tab passes it by for the controls.
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // setTextInteractionFlags() picks a focus policy itself, so this line has to stay after it to
    // have the last word.
    message_->setFocusPolicy(Qt::ClickFocus);
    column->addWidget(message_);
    // This wording is for a damaged store. rebuild() sets the text again on each pass, because the
    // same label carries the notes for a missing store and for a kept copy.
    stopLine_ = new QLabel(QStringLiteral("Stop billing on this device until the data is checked or restored."), card_);
    stopLine_->setObjectName("recoveryStopLine");
    stopLine_->setProperty("recoveryRole", "muted");
    stopLine_->setWordWrap(true);
    column->addWidget(stopLine_);

    column->addSpacing(4);
    // From here down the card is made of caption and value pairs. rebuild() shows or hides both
    // halves together, so a caption never stands over an empty value.
    notSavedLabel_ = captionLabel(QStringLiteral("Not saved"), card_, "recoveryNotSavedLabel");
    notSavedText_ = new QLabel(card_);
    notSavedText_->setObjectName("recoveryNotSavedText");
    notSavedText_->setWordWrap(true);
    // Forces plain text, so a bill description holding something like <b> is shown as typed and
    // not read as markup. The line breaks that rebuild() joins in still work.
    notSavedText_->setTextFormat(Qt::PlainText);
    column->addWidget(notSavedLabel_);
    column->addWidget(notSavedText_);
    databaseLabel_ = captionLabel(QStringLiteral("Database file"), card_, "recoveryDatabaseLabel");
    databasePath_ = pathLabel(card_, "recoveryDatabasePath");
    column->addWidget(databaseLabel_);
    column->addWidget(databasePath_);
    concernedLabel_ = captionLabel(QStringLiteral("File that stopped the load"), card_, "recoveryConcernedFileLabel");
    concernedPath_ = pathLabel(card_, "recoveryConcernedFilePath");
    column->addWidget(concernedLabel_);
    column->addWidget(concernedPath_);
    keptLabel_ = captionLabel(QStringLiteral("Kept aside"), card_, "recoveryKeptLabel");
    keptText_ = new QLabel(card_);
    keptText_->setObjectName("recoveryKeptText");
    keptText_->setWordWrap(true);
    keptText_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(keptLabel_);
    column->addWidget(keptText_);
    backupLabel_ = captionLabel(QStringLiteral("Latest auto backup"), card_, "recoveryBackupLabel");
    backupPath_ = pathLabel(card_, "recoveryBackupPath");
    column->addWidget(backupLabel_);
    column->addWidget(backupPath_);

    column->addSpacing(8);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    retryButton_ = new QPushButton(card_);
    retryButton_->setObjectName("retryLoadButton");
    restoreLatestButton_ = new QPushButton(QStringLiteral("Restore latest backup"), card_);
    restoreLatestButton_->setObjectName("restoreLatestBackupButton");
    restoreButton_ = new QPushButton(QStringLiteral("Open restore tools"), card_);
    restoreButton_->setObjectName("openRestoreToolsButton");
    startEmptyButton_ = new QPushButton(QStringLiteral("Start empty store"), card_);
    startEmptyButton_->setObjectName("startEmptyStoreButton");
    openKeptCopyButton_ = new QPushButton(QStringLiteral("Open kept copy"), card_);
    openKeptCopyButton_->setObjectName("openKeptCopyButton");
    // Set from the start because the style sheet picks the outlined or filled look by the values
    // "false" and "true"; with the property unset, neither rule would match. rebuild() also
    // compares against it.
    openKeptCopyButton_->setProperty("recoveryFirst", false);
    keepStoreButton_ = new QPushButton(QStringLiteral("Go on without it"), card_);
    keepStoreButton_->setObjectName("keepStoreButton");
    // The order in this list is the order from left to right. Hidden buttons take no room in the
    // layout, so whichever ones rebuild() shows close up at the left edge.
    for (QPushButton* button : {retryButton_, openKeptCopyButton_, restoreLatestButton_, restoreButton_,
                                startEmptyButton_, keepStoreButton_}) {
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(42);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);

    // The frame keeps the card within kCardMaxWidth. The object name is needed by the style sheet
    // rules that make the scroll area transparent.
    auto* scroll = new ResponsiveScrollFrame(card_, kCardMaxWidth, QMargins(20, 32, 20, 32), true, this);
    scroll->setObjectName("recoveryScroll");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(appBar_);
    // Only the scroll frame stretches, so it takes all height under the app bar, whose own height
    // rebuild() fixes.
    layout->addWidget(scroll, 1);

    // The handlers only pass the request on. What comes of it shows up here when rebuild() next
    // reads the dashboard. Using this view as the connection's context drops the handlers when the
    // view is destroyed.
    connect(retryButton_, &QPushButton::clicked, this, [this] { dashboard_.loadBillingStore(); });
    connect(restoreLatestButton_, &QPushButton::clicked, this, [this] { dashboard_.restoreLatestBackup(); });
    connect(restoreButton_, &QPushButton::clicked, this, [this] { dashboard_.openBackupRestoreSheet(); });
    connect(startEmptyButton_, &QPushButton::clicked, this, [this] { dashboard_.startEmptyStore(); });
    connect(openKeptCopyButton_, &QPushButton::clicked, this, [this] { dashboard_.openKeptCopy(); });
    connect(keepStoreButton_, &QPushButton::clicked, this, [this] { dashboard_.goOnWithoutKeptCopy(); });
}

// Safe to repeat: each pass sets every text and visibility that depends on the case, so nothing is
// left over from the previous one. A new case has to be worked into the heading, the stop line,
// the buttons and the path captions alike.
void DashboardRecoveryView::rebuild()
{
    const bool desktop = dashboard_.isDesktopLayout();
    appBar_->setFixedHeight(desktop ? 50 : 56);
    versionBadge_->setVisible(desktop);

    // Each flag is read once, so the whole pass works from the same answers. If none of the cases
    // holds, the store counts as damaged, which is the last branch in the choices below.
    const bool diskFull = dashboard_.isShowingDiskFull();
    const bool held = dashboard_.isShowingHeldStore();
    const bool heldElsewhere =
        held && dashboard_.storeLoadHeld() == BillingStoreHeldException::Cause::OpenElsewhere;
    const bool missing = dashboard_.isShowingMissingStore();
    const bool keptCopy = dashboard_.isShowingKeptCopy();
    const bool latestBackupKnown = dashboard_.latestAutoBackupPath().has_value();
    // Nothing stored is damaged in these: no restore over a store in use or
    // one that needs room; a missing one may be restored or started anew.
    const bool tryAgainAlone = diskFull || held;
    // The order decides which heading wins. The heldElsewhere test must come before held, because
    // it is the narrower case and would otherwise never be reached.
    if (diskFull)
        heading_->setText(QStringLiteral("Disk full"));
    else if (heldElsewhere)
        heading_->setText(QStringLiteral("Billing data is in use"));
    else if (held)
        heading_->setText(QStringLiteral("Billing data cannot be opened"));
    else if (missing)
        heading_->setText(QStringLiteral("Billing data is missing"));
    else if (keptCopy)
        heading_->setText(QStringLiteral("Billing data has a kept copy"));
    else
        heading_->setText(QStringLiteral("Billing data needs recovery"));
    // The dashboard's own words come first; the general sentence is used only when it recorded
    // none.
    message_->setText(dashboard_.storeLoadError().value_or(QStringLiteral("Billing data could not be loaded safely.")));
    // Hidden for a full disk or a held store, where the data itself is not in doubt. The text
    // chosen below is then set but not seen.
    stopLine_->setVisible(!tryAgainAlone);
    if (missing)
        stopLine_->setText(dialog_kit::qText(BillingDashboardScreen::kStartEmptyStoreNote));
    else if (keptCopy)
        stopLine_->setText(dialog_kit::qText(BillingDashboardScreen::kKeptCopyNote));
    else
        stopLine_->setText(QStringLiteral("Stop billing on this device until the data is checked or restored."));
    // The condition reads as (tryAgainAlone || missing), so three cases say "Try again" and a
    // damaged store says "Retry load".
    retryButton_->setText(tryAgainAlone || missing ? QStringLiteral("Try again") : QStringLiteral("Retry load"));
    // The store reads whole: the choice is the copy's, nothing to retry or
    // restore.
    retryButton_->setVisible(!keptCopy);
    // A missing store can have a kept copy too. Then this button stands beside "Try again", while
    // "Go on without it" stays hidden, as that one belongs to the kept copy case alone.
    openKeptCopyButton_->setVisible(keptCopy || (missing && dashboard_.storeLoadKeptCopy()));
    // The card's first choice is the one drawn filled: beside Try again, the
    // kept copy is one choice among others.
    if (openKeptCopyButton_->property("recoveryFirst").toBool() != keptCopy) {
        openKeptCopyButton_->setProperty("recoveryFirst", keptCopy);
        // Qt does not match property selectors again when a dynamic property changes, so the
        // button must be unpolished and polished to switch between filled and outlined. The
        // comparison above limits this to real changes.
        openKeptCopyButton_->style()->unpolish(openKeptCopyButton_);
        openKeptCopyButton_->style()->polish(openKeptCopyButton_);
    }
    keepStoreButton_->setVisible(keptCopy);
    restoreLatestButton_->setVisible(missing && latestBackupKnown);
    // The restore tools are offered for a damaged store, and for a missing one only when no latest
    // backup is known. With a backup known, the direct restore button above takes their place, so
    // the two are never shown together.
    restoreButton_->setVisible(!tryAgainAlone && !keptCopy && !(missing && latestBackupKnown));
    startEmptyButton_->setVisible(missing);
    // The last caption and path pair serves two purposes, so the caption has to agree with the
    // choice of backupPath further down.
    backupLabel_->setText(missing    ? QStringLiteral("Latest backup")
                          : keptCopy ? QStringLiteral("Kept copy")
                                     : QStringLiteral("Latest auto backup"));
    // One open bill per line; an empty list hides the caption as well.
    const QStringList notSaved = dashboard_.unsavedOpenBills();
    notSavedLabel_->setVisible(!notSaved.isEmpty());
    notSavedText_->setVisible(!notSaved.isEmpty());
    notSavedText_->setText(notSaved.join(QLatin1Char('\n')));
    // No path and an empty path are treated alike: both hide the caption and its box.
    const QString databasePath = dashboard_.storeLoadDatabasePath().value_or(QString());
    databaseLabel_->setVisible(!databasePath.isEmpty());
    databasePath_->setVisible(!databasePath.isEmpty());
    databasePath_->setText(databasePath);
    const QString concernedPath = dashboard_.storeLoadConcernedFile().value_or(QString());
    concernedLabel_->setVisible(!concernedPath.isEmpty());
    concernedPath_->setVisible(!concernedPath.isEmpty());
    concernedPath_->setText(concernedPath);
    const QStringList& kept = dashboard_.storeLoadKept();
    keptLabel_->setVisible(!kept.isEmpty());
    keptText_->setVisible(!kept.isEmpty());
    keptText_->setText(kept.join(QLatin1Char('\n')));
    // The dereference relies on isShowingKeptCopy() being true only while storeLoadKeptCopy()
    // holds a path. When the store is missing, this line names the latest backup even if a kept
    // copy is also on offer.
    const QString backupPath =
        keptCopy ? *dashboard_.storeLoadKeptCopy() : dashboard_.latestAutoBackupPath().value_or(QString());
    backupLabel_->setVisible(!backupPath.isEmpty());
    backupPath_->setVisible(!backupPath.isEmpty());
    backupPath_->setText(backupPath);
    applyColors();
}

// Call it after rebuild(), which decides whether the retry button is visible; a hidden button
// cannot take the keys. The cases listed here are those in which the button reads "Try again".
void DashboardRecoveryView::focusStart()
{
    if (dashboard_.isShowingDiskFull() || dashboard_.isShowingHeldStore() || dashboard_.isShowingMissingStore())
        retryButton_->setFocus(Qt::OtherFocusReason);
    else
        message_->setFocus(Qt::OtherFocusReason);
}

// Icons are pixmaps drawn in a fixed colour, so they have to be made again when the theme changes;
// the style sheet cannot recolour them.
void DashboardRecoveryView::applyColors()
{
    const DashboardColors colors = dashboardColors();
    appBarIcon_->setPixmap(dashboardIconPixmap(DashboardIcon::PointOfSale, colors.accentStrong, 24));
    backButton_->setIcon(dashboardIconSet(DashboardIcon::ArrowBack, colors.text, 22));
    warningIcon_->setPixmap(dashboardIconPixmap(DashboardIcon::Warning, kWarningRed, 34));
    versionBadge_->applyColors();
    // Text on the filled button: white over the light theme's accent, near black over the dark
    // theme's.
    const QString onAccent = colors.light ? QStringLiteral("#FFFFFF") : QStringLiteral("#05080D");
    // The placeholders follow the order of the arg() call: %1 canvas, %2 header, %3 section
    // border, %4 surface, %5 text, %6 muted text, %7 alternate surface, %8 strong accent, %9 text
    // on the accent. That call fills all nine in one pass; a tenth would not fit the same
    // overload. The plain QLabel rule gives the default colour, and the role rules override it by
    // being more specific. The scroll area's inner widgets are made transparent so that the canvas
    // shows around the card.
    const QString sheet =
        QStringLiteral(
            "QWidget#dashboardRecoveryView { background-color: %1; }"
            "QScrollArea#recoveryScroll, QScrollArea#recoveryScroll > QWidget > QWidget { background: transparent; }"
            "QFrame#recoveryAppBar { background-color: %2; border: none; border-bottom: 1px solid %3; }"
            "QToolButton#recoveryBackButton { border: none; border-radius: 20px; background: transparent; }"
            "QToolButton#recoveryBackButton:hover { background-color: %7; }"
            "QFrame#recoveryCard { background-color: %4; border: 1px solid %3; border-radius: 16px; }"
            "QLabel { color: %5; background: transparent; }"
            "QLabel[recoveryRole=\"muted\"] { color: %6; }"
            "QLabel[recoveryRole=\"caption\"] { color: %6; font-weight: bold; }"
            "QLabel#recoveryDatabasePath, QLabel#recoveryConcernedFilePath, QLabel#recoveryBackupPath {"
            " background-color: %7; border: 1px solid %3;"
            " border-radius: 8px; padding: 8px 10px; font-family: monospace; }"
            // The application theme's vertical padding around its minimum
            // height gives the normal button height; no padding there would
            // leave only the text's height.
            "QPushButton#retryLoadButton, QPushButton#openKeptCopyButton[recoveryFirst=\"true\"] {"
            " background-color: %8; color: %9;"
            " border: 1px solid %8;"
            " border-radius: 10px; padding: 7px 22px; font-weight: bold; }"
            "QPushButton#openRestoreToolsButton, QPushButton#restoreLatestBackupButton,"
            " QPushButton#startEmptyStoreButton, QPushButton#keepStoreButton,"
            " QPushButton#openKeptCopyButton[recoveryFirst=\"false\"] { background: transparent; color: %8;"
            " border: 1px solid %8;"
            " border-radius: 10px; padding: 7px 22px; font-weight: bold; }")
            .arg(cssColor(colors.canvas), cssColor(colors.header), cssColor(colors.sectionBorder),
                 cssColor(colors.surface), cssColor(colors.text), cssColor(colors.mutedText),
                 cssColor(colors.surfaceAlt), cssColor(colors.accentStrong), onAccent);
    // Setting a style sheet makes Qt restyle the whole subtree, even for the same text. As
    // rebuild() comes here on each pass, an unchanged sheet is skipped.
    if (sheet != styleSheet())
        setStyleSheet(sheet);
}
