/*
 * Builds the dashboard's dialogs from shared pieces: a styled frame with a title, text labels,
 * buttons, input fields and a scrolling body, plus a ready-made question with several answers.
 * prepareDialog comes first, because it installs the column layout that the other helpers fill and
 * the style sheet whose slotRole rules colour the labels. It also attaches an event filter that
 * measures the dialog when it is shown, so content added between preparation and opening still
 * counts towards its size. Styles and icons take the theme colours of the moment they are made.
 */
#include "screens/billing_dashboard/shared/dashboard_dialog_kit.h"

#include "components/dialog_screen_fit.h"
#include "components/elided_label.h"
#include "components/overlay_message.h"
#include "components/theme/app_theme.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/view_kit.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace billing_dashboard_screen::dialog_kit {

namespace {

// What a window's frame takes of the screen around a dialog: the title bar
// and the borders.
constexpr int kFrameWidth = 16;
// Both allowances are subtracted from the screen's available area, so with 1040 pixels of
// available height a dialog's own height is held to 992.
constexpr int kFrameHeight = 48;

// The dialog's size within the room its screen leaves: as asked for by the
// dialog, or else as tall as its content at its width (Qt's own first size
// takes at most two thirds of the screen, and leaves out the extra lines of
// wrapped texts). Fitted again while open, it is also kept on the screen.
void fit(QDialog& dialog, bool open)
{
    // A dialog that is not shown yet may not have reached its final screen, so the screen of the
    // window it belongs to is preferred, then the dialog's own, then the primary one.
    const QWidget* window = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
    const QScreen* screen = window && window->screen() ? window->screen() : dialog.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    QLayout* layout = dialog.layout();
    // Without a layout there is no content to measure, so such a dialog keeps its size.
    if (!screen || !layout)
        return;
    const QRect room = screen->availableGeometry();
    // The width is only ever reduced here. It is settled before the height because wrapped texts
    // need more lines in a narrower dialog.
    const int width = std::min(dialog.width(), room.width() - kFrameWidth);
    int height = dialog.height();
    // WA_Resized is set when someone called resize on the dialog, and that height is then
    // respected up to the screen's limit. Otherwise the height is taken from the layout, activated
    // first so that widgets just added or changed are counted.
    if (!dialog.testAttribute(Qt::WA_Resized)) {
        layout->activate();
        height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalSizeHint().height();
    }
    dialog.resize(width, std::min(height, room.height() - kFrameHeight));
    // The size is the content's, not one asked for: the next fit measures
    // the content again.
    dialog.setAttribute(Qt::WA_Resized, false);
    // Placed where it was before it grew to its content: kept on the screen.
    if (!open)
        fitDialogToScreen(dialog);
    if (open) {
        // The bottom edge is pulled up first and the top edge pushed down last, so the title bar
        // wins if both cannot fit. With the room ending at 1039, a frame 500 high whose top is at
        // 700 has its bottom at 1199 and moves up to a top of 540.
        QRect placed = dialog.frameGeometry();
        placed.moveBottom(std::min(placed.bottom(), room.bottom()));
        placed.moveTop(std::max(placed.top(), room.top()));
        dialog.move(placed.topLeft());
    }
}

// Fits its dialog before each opening shows it; the dialog centres itself
// over its window after.
class ScreenFit : public QObject
{
public:
    // fitToScreen looks the filter up by this name to avoid attaching a second one to the same
    // dialog.
    static constexpr const char* kName = "dialogScreenFit";

    // Owned by the dialog it watches, so the filter goes when the dialog does.
    explicit ScreenFit(QDialog* dialog) : QObject(dialog)
    {
        setObjectName(QString::fromLatin1(kName));
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Spontaneous show events come from the window system, for example when a minimised window
        // is restored, and must not resize a dialog that is already open. The cast holds because
        // the filter is installed on its own dialog alone.
        if (event->type() == QEvent::Show && !event->spontaneous())
            fit(*static_cast<QDialog*>(watched), false);
        // The event goes on to the dialog, whose own show handling still has to run.
        return false;
    }
};

// A dialog's scrolling body that asks for its content's whole height, which
// the dialog then takes as far as its screen lets it; a plain scroll area
// asks for at most 24 lines.
class ScrollingBody : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;

    QSize sizeHint() const override
    {
        QSize hint = QScrollArea::sizeHint();
        if (const QWidget* content = widget()) {
            // Before the first layout the viewport may have no width yet, so the content's
            // preferred width stands in for it. The height then follows from that width where
            // texts wrap.
            const int width = viewport()->width() > 0 ? viewport()->width() : content->sizeHint().width();
            hint.setHeight((content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height())
                           + 2 * frameWidth());
        }
        return hint;
    }
};

} // namespace

// The rules are tied to the dialog's object name, so they reach its own descendants and no other
// window. The colours are written into the text, so a later change of appearance needs a new call.
QString dialogStyleSheet(const QString& dialogObjectName)
{
    const DashboardColors c = dashboardColors();
    // A focused field trades padding for its thicker border: 1 + 7 and 1 + 10 pixels become 2 + 6
    // and 2 + 9, so the typed text does not shift. Change these numbers together.
    return QStringLiteral("#%1 { background-color: %2; }"
                          "#%1 QLabel { background: transparent; color: %3; }"
                          "#%1 QLabel[slotRole=\"title\"] { font-weight: bold; font-size: 18px; }"
                          "#%1 QLabel[slotRole=\"muted\"] { color: %4; }"
                          "#%1 QLabel[slotRole=\"note\"] { color: %4; font-size: 12px; font-weight: bold; }"
                          "#%1 QLabel[slotRole=\"caption\"] { color: %4; font-size: 12px; }"
                          "#%1 QLineEdit { background-color: %5; color: %3; border: 1px solid %6;"
                          " border-radius: 8px; padding: 7px 10px; selection-background-color: %7; }"
                          "#%1 QLineEdit:focus { border: 2px solid %7; padding: 6px 9px; }"
                          "#%1 QComboBox { background-color: %5; color: %3; border: 1px solid %6;"
                          " border-radius: 8px; padding: 7px 10px; }"
                          "#%1 QComboBox QAbstractItemView { background-color: %5; color: %3;"
                          " selection-background-color: %7; }"
                          "#%1 QScrollArea, #%1 QScrollArea > QWidget > QWidget { background: transparent; border: none; }")
               .arg(dialogObjectName, cssColor(c.surface), cssColor(c.text), cssColor(c.mutedText),
                    cssColor(c.surfaceAlt), cssColor(c.slotBorder), cssColor(c.accentStrong))
           + thinScrollBarRules(QLatin1Char('#') + dialogObjectName, c.slotBorder)
           + app_main::dropDownArrowRules(QStringLiteral("#%1 QComboBox").arg(dialogObjectName), c.light);
}


// Returns at once; the dialog closes later, when the save has succeeded. On a failure it stays
// open with what was typed and shows the reason.
void acceptOnceSaved(QDialog& dialog, QFuture<void> saving)
{
    // The keys go back where they were once the form takes input again.
    QPointer<QWidget> focused = dialog.focusWidget();
    // Disabling the dialog takes the focus from its controls, which is why the focused one is
    // noted beforehand. It also keeps the form from being edited or saved again meanwhile.
    dialog.setEnabled(false);
    // Called with the future, the step runs whether the save was stored or
    // refused.
    saving.then(&dialog, [dialog = QPointer<QDialog>(&dialog), focused](QFuture<void> done) {
        if (!dialog)
            return;
        // Enabling has to precede setFocus, as a disabled widget cannot take the focus, and it
        // happens before the outcome is known so that a refused save leaves a usable form.
        dialog->setEnabled(true);
        if (focused)
            focused->setFocus(Qt::OtherFocusReason);
        try {
            // The future is already finished here, so this does not block; it is called to rethrow
            // the exception the save ended with, if there was one.
            done.waitForFinished();
        } catch (const std::exception& refused) {
            showOverlayMessage(dialog, QString::fromUtf8(refused.what()));
            return;
        } catch (...) {
            showOverlayMessage(dialog, QStringLiteral("Billing data could not be saved. The last saved data is kept."));
            return;
        }
        dialog->accept();
    });
}

// Expects a dialog that has no layout yet and returns the column below the heading, for the caller
// to fill from top to bottom.
QVBoxLayout* prepareDialog(QDialog& dialog, const char* objectName, const QString& title, int minimumWidth)
{
    dialog.setObjectName(QString::fromLatin1(objectName));
    dialog.setWindowTitle(title);
    dialog.setModal(true);
    dialog.setAttribute(Qt::WA_StyledBackground);
    dialog.setMinimumWidth(minimumWidth);
    // The object name must be set by now, since the selectors are built from it.
    dialog.setStyleSheet(dialogStyleSheet(dialog.objectName()));
    auto* column = new QVBoxLayout(&dialog);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(10);
    // Titles name parties and suppliers as typed, so they can be long.
    auto* heading = ElidedLabel::make(title, QStringLiteral("%1Title").arg(QString::fromLatin1(objectName)), &dialog,
                                      false, 2);
    heading->setProperty("slotRole", QStringLiteral("title"));
    column->addWidget(heading);
    // The dialog is normally still hidden and empty at this point, so this only attaches the
    // filter; the measuring waits for the show event.
    fitToScreen(dialog);
    return column;
}

// Can be called again after the content of an open dialog has changed: the filter is not added
// twice, and a visible dialog is measured and kept on the screen straight away.
void fitToScreen(QDialog& dialog)
{
    if (!dialog.findChild<QObject*>(QString::fromLatin1(ScreenFit::kName), Qt::FindDirectChildrenOnly))
        new ScreenFit(&dialog);
    if (dialog.isVisible())
        fit(dialog, true);
}

// The scroll area takes ownership of the content. The horizontal bar is off, so content that
// cannot shrink to the dialog's width is cut off at the side.
QScrollArea* addScrollingBody(QWidget* dialog, QVBoxLayout* column, QWidget* content)
{
    auto* scroll = new ScrollingBody(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    // Must follow setWidget, which switches the content's background filling on; the dialog's
    // surface colour would otherwise be covered.
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    // The stretch makes this the part that gives way when the screen limits the dialog's height,
    // so a heading above and buttons below keep their place.
    column->addWidget(scroll, 1);
    return scroll;
}

// The role picks one of the slotRole rules in dialogStyleSheet; an empty role matches none of them
// and leaves the plain text colour.
QLabel* label(QWidget* parent, const char* objectName, const QString& text, const char* role, bool bold)
{
    auto* result = new QLabel(parent);
    // Names and notes come from stored data: never read as markup.
    result->setTextFormat(Qt::PlainText);
    result->setText(text);
    result->setObjectName(QString::fromLatin1(objectName));
    result->setProperty("slotRole", QString::fromLatin1(role));
    // Wrapping makes the height depend on the width, which is why the fitting code asks for a
    // height at a given width.
    result->setWordWrap(true);
    if (bold) {
        QFont font = result->font();
        font.setBold(true);
        result->setFont(font);
    }
    return result;
}

QPushButton* textButton(QWidget* parent, const char* objectName, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setStyleSheet(textButtonStyle(pcAccentColor()));
    // Keeps Enter, pressed in a field, from triggering this button. filledButton leaves the
    // setting alone, so in a dialog it is the one Enter can reach.
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QPushButton* filledButton(QWidget* parent, const char* objectName, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setStyleSheet(filledButtonStyle());
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

namespace {

// Shared by the answer buttons and the step buttons, which differ in side padding alone: 22 pixels
// for words, 4 for a single sign that has to fit a narrow button.
QPushButton* outlined(QWidget* parent, const char* objectName, const QString& text, int sidePadding)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(objectName));
    const QColor accent = pcAccentStrongColor();
    // A checkable one (a segment of a choice) is filled while chosen.
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %1;"
                                         " border-radius: 8px; padding: 8px %3px; font-weight: bold; }"
                                         "QPushButton:checked { background-color: %1; color: %2; }")
                              .arg(cssColor(accent), cssColor(pcSurfaceColor()))
                              .arg(sidePadding));
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

QPushButton* outlinedButton(QWidget* parent, const char* objectName, const QString& text)
{
    return outlined(parent, objectName, text, 22);
}

QPushButton* stepButton(QWidget* parent, const char* objectName, const QString& sign)
{
    return outlined(parent, objectName, sign, 4);
}

// Adds a caption and the field below it to the column. The prefix is a separate label, so the
// field's text holds just what was typed.
QLineEdit* field(QWidget* parent, QVBoxLayout* column, const char* objectName, const QString& labelText,
                 const QString& prefix)
{
    column->addWidget(label(parent, (std::string(objectName) + "Label").c_str(), labelText, "caption"));
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(objectName));
    if (!prefix.isEmpty()) {
        // The prefix sits inside the frame, before the typed text.
        auto* prefixLabel = new QLabel(prefix, edit);
        prefixLabel->setObjectName(QString::fromLatin1(objectName) + QStringLiteral("Prefix"));
        // Clicks on the prefix pass through to the field and place the cursor there.
        prefixLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        const int width = prefixLabel->fontMetrics().horizontalAdvance(prefix);
        // The typed text starts after the prefix and a small gap: a prefix 12 pixels wide gives a
        // left margin of 14.
        edit->setTextMargins(width + 2, 0, 0, 0);
        // Matches the unfocused field's border plus padding from dialogStyleSheet, 1 + 10 across
        // and 1 + 7 down, so it has to change along with them.
        prefixLabel->move(11, 8);
    }
    column->addWidget(edit);
    return edit;
}

void addSearchIcon(QLineEdit* field)
{
    constexpr int kSize = 32;
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(pcMutedTextColor(), 3.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawEllipse(QRectF(6, 6, 15, 15));
    // The handle starts about where the circle's rim crosses the diagonal: centre 13.5 plus 7.5 ×
    // 0.707 is roughly 18.8.
    painter.drawLine(QPointF(19, 19), QPointF(26, 26));
    // Painting must end before the pixmap is copied into the icon.
    painter.end();
    field->addAction(QIcon(pixmap), QLineEdit::LeadingPosition);
}

// The length is passed on explicitly because a string_view need not end in a null character.
QString qText(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Cancel is wired to reject here, while the returned save button is left unconnected: the caller
// decides what saving does and when the dialog may close.
QPushButton* addCancelAndSave(QDialog& dialog, QVBoxLayout* column, const char* cancelName, const char* saveName,
                              const QString& saveText)
{
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = textButton(&dialog, cancelName, QStringLiteral("Cancel"));
    auto* save = filledButton(&dialog, saveName, saveText);
    actions->addWidget(cancel);
    actions->addWidget(save);
    column->addLayout(actions);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    return save;
}

// Blocks in the dialog's own event loop until it closes. The result is an index into buttons, or
// nothing after Cancel, Escape or closing the window.
std::optional<std::size_t> chooseOne(QWidget* parent, const char* objectName, const QString& title,
                                     const char* lineName, const QString& line,
                                     const std::vector<ChoiceButton>& buttons, const char* cancelName)
{
    QDialog dialog(parent ? parent->window() : nullptr);
    QVBoxLayout* column = prepareDialog(dialog, objectName, title, 380);
    column->addWidget(label(&dialog, lineName, line, "", true));
    std::optional<std::size_t> answer;
    for (std::size_t index = 0; index < buttons.size(); ++index) {
        const ChoiceButton& button = buttons[index];
        QPushButton* widget = button.filled ? filledButton(&dialog, button.objectName, button.text)
                                            : outlinedButton(&dialog, button.objectName, button.text);
        column->addWidget(widget);
        // The index is captured by value, since it changes with each pass of the loop; the dialog
        // and the answer can be references because both outlive exec.
        QObject::connect(widget, &QPushButton::clicked, &dialog, [&dialog, &answer, index] {
            answer = index;
            dialog.accept();
        });
    }
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    QPushButton* cancel = textButton(&dialog, cancelName, QStringLiteral("Cancel"));
    actions->addWidget(cancel);
    column->addLayout(actions);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return answer;
}

} // namespace billing_dashboard_screen::dialog_kit
