/*
 * Couples a line edit with a suggestion list filled by a function the caller supplies. Typing runs
 * refresh, which asks that function and shows or hides the list. A click, a key on the list or
 * Enter in the field ends in pick, which writes the name, hides the list and emits picked. An
 * event filter on the field lets the arrow keys move the highlight while the focus stays in the
 * text.
 */
#include "screens/token/suggestion_field.h"

#include "components/name_row_delegate.h"
#include "components/tap_rows.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

SuggestionField::SuggestionField(const QString& label, Source source, QWidget* parent)
    : QWidget(parent), source_(std::move(source))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* caption = new QLabel(label, this);
    caption->setProperty("muted", true);
    column->addWidget(caption);
    edit_ = new QLineEdit(this);
    edit_->setObjectName("productNameField");
    edit_->setPlaceholderText(label);
    edit_->setAccessibleName(label);
    edit_->installEventFilter(this);
    column->addWidget(edit_);
    list_ = new QListWidget(this);
    list_->setObjectName("productSuggestions");
    NameRowDelegate::install(list_);
    list_->hide();
    column->addWidget(list_);

    // textEdited fires for the user's typing only, not for setText, so writing a picked name does
    // not open the list again.
    connect(edit_, &QLineEdit::textEdited, this, &SuggestionField::refresh);
    connect(edit_, &QLineEdit::returnPressed, this, [this] {
        // Without visible suggestions Enter does nothing here, so free text is not reported
        // through picked.
        if (!list_->isVisible() || list_->count() == 0)
            return;
        const int row = list_->currentRow() < 0 ? 0 : list_->currentRow();
        pick(list_->item(row)->text());
    });
    // A click on a suggestion, and Enter or Space on the one Tab or the
    // arrows reached, pick it.
    TapRows::attach(list_, [this](const QModelIndex& index) { pick(index.data().toString()); });
}

QStringList SuggestionField::suggestions() const
{
    QStringList names;
    for (int i = 0; i < list_->count(); ++i)
        names << list_->item(i)->text();
    return names;
}

QString SuggestionField::text() const
{
    return edit_->text();
}

void SuggestionField::setText(const QString& text)
{
    edit_->setText(text);
    hideList();
}

void SuggestionField::pick(const QString& name)
{
    // Picked from the list by the keys: the keyboard goes back to the field
    // rather than on to whatever follows the hidden list.
    const bool fromList = list_->hasFocus();
    edit_->setText(name);
    edit_->deselect();
    edit_->setCursorPosition(int(name.size()));
    // Hiding the list takes its focus away, which is why the focus was read before this call.
    hideList();
    if (fromList)
        edit_->setFocus(Qt::OtherFocusReason);
    // Sent last, when the text and the list have their final state, so a handler can read the
    // field or set it anew.
    emit picked(name);
}

void SuggestionField::refresh(const QString& text)
{
    list_->clear();
    // The source is not called for an empty text, and a missing source counts as having no names.
    const QStringList names = text.isEmpty() || !source_ ? QStringList() : source_(text);
    if (names.isEmpty()) {
        hideList();
        return;
    }
    list_->addItems(names);
    list_->setCurrentRow(0);
    // As tall as the suggestions, up to six rows; more scroll. A row in
    // Devanagari is taller than one in Latin letters.
    int height = 2 * list_->frameWidth() + 2;
    // With a frame width of 1 and three rows of 20 pixels the height becomes 2 + 2 + 60 = 64; with
    // nine names only the first six rows are added.
    for (int row = 0; row < std::min(int(names.size()), 6); ++row)
        height += list_->sizeHintForRow(row);
    list_->setFixedHeight(height);
    list_->show();
}

void SuggestionField::hideList()
{
    list_->clear();
    list_->hide();
}

bool SuggestionField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_ && event->type() == QEvent::KeyPress && list_->isVisible()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            const int step = key == Qt::Key_Down ? 1 : -1;
            // Up on the first row and Down on the last stay where they are. The upper bound relies
            // on the list holding at least one row while visible, which refresh ensures by hiding
            // an empty one.
            list_->setCurrentRow(std::clamp(list_->currentRow() + step, 0, list_->count() - 1));
            return true;
        }
        if (key == Qt::Key_Escape) {
            hideList();
            // Escape is used up only while the list is open; with it hidden the key goes on as
            // usual, for example to a dialog around the field.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
