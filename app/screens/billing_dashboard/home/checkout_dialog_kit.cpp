/*
 * Builds the common parts of the checkout dialogs: the titled frame, captions, three styles of
 * button and captioned input fields. prepareDialog() comes first and returns the column that the
 * rest is added to; field() adds its widgets to that column itself, while the label and button
 * helpers only return theirs for the caller to place. Qt parents own everything created here, so
 * callers do not delete it.
 */
#include "screens/billing_dashboard/home/checkout_dialog_kit.h"

#include "screens/billing_dashboard/core/dashboard_theme.h"
#include "screens/billing_dashboard/core/slot_operation_dialogs.h"
#include "screens/billing_dashboard/core/view_kit.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace billing_home::dialog_kit {

using namespace billing_dashboard_screen;

// Expects a dialog without a layout, since it installs its own.
QVBoxLayout* prepareDialog(QDialog& dialog, const char* objectName, const QString& title, int minimumWidth)
{
    dialog.setObjectName(QString::fromLatin1(objectName));
    dialog.setWindowTitle(title);
    dialog.setModal(true);
    dialog.setAttribute(Qt::WA_StyledBackground);
    dialog.setMinimumWidth(minimumWidth);
    // The style sheet is made from the object name, so the name must be set before this.
    dialog.setStyleSheet(billing_dashboard_screen::detail::slotDialogStyleSheet(dialog.objectName()));
    auto* column = new QVBoxLayout(&dialog);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(10);
    // The joined name is a temporary that lives until the end of this statement, which is enough
    // because label() copies it into a QString.
    column->addWidget(label(&dialog, (std::string(objectName) + "Title").c_str(), title, "title"));
    return column;
}

QLabel* label(QWidget* parent, const char* objectName, const QString& text, const char* role, bool bold)
{
    auto* result = new QLabel(text, parent);
    result->setObjectName(QString::fromLatin1(objectName));
    // The role is kept as a dynamic property, which a style sheet can select on.
    result->setProperty("slotRole", QString::fromLatin1(role));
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
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a field could
    // then press one.
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QPushButton* filledButton(QWidget* parent, const char* objectName, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setStyleSheet(filledButtonStyle());
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QPushButton* outlinedButton(QWidget* parent, const char* objectName, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(objectName));
    const QColor accent = pcAccentStrongColor();
    // Both %1 markers are filled by the single arg() call, so text and outline share one colour.
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %1;"
                                         " border-radius: 8px; padding: 8px 22px; font-weight: bold; }")
                              .arg(cssColor(accent)));
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Adds the caption and then the input to the column, naming the caption after the field with
// "Label" appended. An empty prefix adds no prefix label and leaves the text margins alone.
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
        // Clicks on the prefix pass through to the edit beneath, so they still place the cursor.
        prefixLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        const int width = prefixLabel->fontMetrics().horizontalAdvance(prefix);
        // The typed text starts after the prefix: one 30 pixels wide gives a left margin of 32.
        // The width is measured once, here.
        edit->setTextMargins(width + 2, 0, 0, 0);
        // No layout manages the prefix; as a child of the edit it keeps this offset when the edit
        // moves.
        prefixLabel->move(11, 8);
    }
    column->addWidget(edit);
    return edit;
}

QString qText(const std::string& text)
{
    // Reads the bytes as UTF-8.
    return QString::fromStdString(text);
}

} // namespace billing_home::dialog_kit
