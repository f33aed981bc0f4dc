/*
 * Builds the edit form for one design element from its JSON and reports edits as one-member JSON
 * objects through actions_.change. setElement() is the way in: while id and type stay the same it
 * only refreshes the existing fields, otherwise rebuild() makes a new form. The panel never writes
 * to the element itself. An edit that the owner stores comes back with the next setElement(), so
 * the fields compare before they write, and a refresh must not be sent out again as an edit.
 */
#include "screens/designer/designer_properties_panel.h"

#include "components/pin_dialog_parts.h"
#include "services/print_design/billing_print_design_template.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace print_template_designer_screen {

namespace {

using Json = DesignerPropertiesPanel::Json;

// The fallback stands in only for a missing key or a JSON null; other values go through
// textForm().
QString textOf(const Json& element, const char* key, const char* fallback = "")
{
    const auto it = element.find(key);
    if (it == element.end() || it->is_null())
        return QString::fromUtf8(fallback);
    return QString::fromStdString(BillingPrintDesignTemplate::textForm(*it));
}

// A missing key or a value that is not a JSON number, such as the string "12", reads as 0.
double numberOf(const Json& element, const char* key)
{
    const auto it = element.find(key);
    return it != element.end() && it->is_number() ? it->get<double>() : 0;
}

QString wholeNumber(double value)
{
    // The 'f' format keeps large values out of exponent notation. 12.4 shows as "12" and 12.5 as
    // "13".
    return QString::number(std::round(value), 'f', 0);
}

} // namespace

// One edited value with its identity: while the stored value (or, for
// numbers, its shown whole number) stays the same the typed text stays;
// when it changes the field shows it afresh.
class PropertyField
{
public:
    virtual ~PropertyField() = default;
    virtual void refresh(const Json& element) = 0;
};

namespace {

// Works on either a one-line or a multi-line editor. Exactly one of the two pointers must be set,
// as block_ is used whenever line_ is null.
class TextField : public PropertyField
{
public:
    TextField(const char* key, const char* fallback, QLineEdit* line, QPlainTextEdit* block)
        : key_(key), fallback_(fallback), line_(line), block_(block)
    {
    }

    void refresh(const Json& element) override
    {
        const QString value = textOf(element, key_, fallback_);
        // Compares with the last stored value, not with the editor, so typed text that the owner
        // did not store is left alone.
        if (value == shown_)
            return;
        shown_ = value;
        // The stored value is what was just typed: keep the cursor where it is.
        if ((line_ ? line_->text() : block_->toPlainText()) == value)
            return;
        // setPlainText() emits textChanged, just as typing does. The flag lets that handler tell
        // the two apart; without it, showing a value would send it back as an edit.
        updating_ = true;
        if (line_)
            line_->setText(value);
        else
            block_->setPlainText(value);
        updating_ = false;
    }

    bool updating() const { return updating_; }

private:
    // Key and fallback are kept as bare pointers, so they must outlive the field; the callers pass
    // string literals.
    const char* key_;
    const char* fallback_;
    QLineEdit* line_;
    QPlainTextEdit* block_;
    // Differs from ordinary text, so the first refresh() does not stop at the comparison, even
    // when the stored text is empty.
    QString shown_ = QStringLiteral("\x01");
    bool updating_ = false;
};

// Compares rounded numbers, so a change behind the decimal point need not disturb the typing: when
// the stored value goes from 12 to 12.4, both show as "12" and the field keeps "12.4". An emptied
// field also stays empty while the stored number is unchanged.
class NumberField : public PropertyField
{
public:
    NumberField(const char* key, QLineEdit* line) : key_(key), line_(line) {}

    void refresh(const Json& element) override
    {
        const QString value = wholeNumber(numberOf(element, key_));
        if (value == shown_)
            return;
        shown_ = value;
        if (line_->text() != value)
            line_->setText(value);
    }

private:
    const char* key_;
    QLineEdit* line_;
    // Starts empty, which wholeNumber() never returns, so the first refresh() fills the line.
    QString shown_;
};

// Remembers no last value: the function runs at each refresh and has to show the stored choice
// without triggering an edit.
class ChoiceField : public PropertyField
{
public:
    explicit ChoiceField(std::function<void(const Json&)> apply) : apply_(std::move(apply)) {}
    void refresh(const Json& element) override { apply_(element); }

private:
    std::function<void(const Json&)> apply_;
};

QLineEdit* denseLine(QWidget* parent, const char* objectName, const QString& label)
{
    auto* line = new QLineEdit(parent);
    line->setObjectName(objectName);
    line->setPlaceholderText(label);
    line->setAccessibleName(label);
    line->setToolTip(label);
    return line;
}

} // namespace

DesignerPropertiesPanel::DesignerPropertiesPanel(QString helpText, Actions actions, QWidget* parent)
    : QWidget(parent), helpText_(std::move(helpText)), actions_(std::move(actions))
{
    setObjectName("propertiesPanel");
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    // Puts up the "nothing selected" text. The outer layout must exist first, since rebuild() adds
    // its content there.
    rebuild(nullptr);
}

QString DesignerPropertiesPanel::areaParagraph()
{
    return QStringLiteral("Use this area as the first row zone for repeating bill items. Elements marked \"Bill items "
                          "rows\" will repeat downward using the row height.");
}

// The change holds just the edited property, for example {"x": 12}. Without a change callback the
// edit is dropped.
void DesignerPropertiesPanel::send(const char* key, Json value)
{
    if (actions_.change)
        actions_.change(Json{{key, std::move(value)}});
}

// Null means that nothing is selected. An element must have "id" and "type", because operator[] on
// a const Json may not be used with a missing key.
void DesignerPropertiesPanel::setElement(const Json* element)
{
    const std::string id = element ? BillingPrintDesignTemplate::textForm((*element)["id"]) : std::string();
    const std::string type = element ? BillingPrintDesignTemplate::textForm((*element)["type"]) : std::string();
    // The type counts as well as the id, because it decides which fields the form has. The
    // separate null test tells "no selection" from an element whose id and type are empty texts.
    if (content_ == nullptr || (element != nullptr) != hasElement_ || id != shownId_ || type != shownType_) {
        rebuild(element);
        return;
    }
    if (element)
        for (const auto& field : fields_)
            field->refresh(*element);
}

void DesignerPropertiesPanel::rebuild(const Json* element)
{
    // The fields point at widgets of the old form, so they go before those widgets do.
    fields_.clear();
    if (content_) {
        // One of its buttons may be the sender of this change: detach it now
        // and delete it once the event is done.
        content_->hide();
        content_->setParent(nullptr);
        content_->deleteLater();
    }
    hasElement_ = element != nullptr;
    shownId_ = element ? BillingPrintDesignTemplate::textForm((*element)["id"]) : std::string();
    shownType_ = element ? BillingPrintDesignTemplate::textForm((*element)["type"]) : std::string();

    // fields_ stays empty here, and a further setElement(nullptr) finds nothing to do.
    if (!element) {
        auto* none = new QLabel(QStringLiteral("Select an object to edit it."), this);
        none->setObjectName("noSelectionText");
        none->setAlignment(Qt::AlignCenter);
        none->setStyleSheet(QStringLiteral("color: #6B7280; font-weight: 700;"));
        content_ = none;
        outer_->addWidget(content_);
        return;
    }

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* body = new QWidget(scroll);
    body->setObjectName("propertiesBody");
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    // The scroll area takes ownership of body, so deleting content_ later also deletes the widgets
    // parented to body.
    scroll->setWidget(body);
    content_ = scroll;
    outer_->addWidget(content_);

    const QString type = QString::fromStdString(shownType_);
    // These flags choose the fields below. A type that matches none of them still gets position,
    // size, the two buttons and the help text.
    const bool textual = type == u"text" || type == u"field";
    const bool shape = type == u"line" || type == u"box";
    const bool qr = type == u"qrcode";
    const bool image = type == u"image";
    const bool table = type == u"billItemsArea" || BillingPrintDesignTemplate::isTableType(shownType_);

    auto* title = new QLabel(type.toUpper(), body);
    title->setObjectName("propertyTypeTitle");
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 900;"));
    column->addWidget(title);

    const auto addTextProperty = [&](const QString& label, const char* key, const char* objectName,
                                     const char* fallback) {
        // The label also picks the editor: only this exact text gets the multi-line one, so the
        // caller's label and this test must change together.
        if (label == u"Text / Field") {
            auto* block = new QPlainTextEdit(body);
            block->setObjectName(objectName);
            block->setAccessibleName(label);
            const int line = block->fontMetrics().lineSpacing();
            // Between two and three text lines high, plus 14 pixels: a line spacing of 16 gives 46
            // to 62.
            block->setMinimumHeight(2 * line + 14);
            block->setMaximumHeight(3 * line + 14);
            auto field = std::make_shared<TextField>(key, fallback, nullptr, block);
            fields_.push_back(field);
            // textChanged also fires for changes made by code, hence the updating() test. The
            // handler shares ownership of the field, so the flag can still be read after rebuild()
            // has cleared fields_ while the old editor waits for deletion.
            QObject::connect(block, &QPlainTextEdit::textChanged, this, [this, block, field, key] {
                if (!field->updating())
                    send(key, block->toPlainText().toStdString());
            });
            column->addWidget(pin_dialog_parts::captioned(body, label, block));
        } else {
            QLineEdit* line = denseLine(body, objectName, label);
            fields_.push_back(std::make_shared<TextField>(key, fallback, line, nullptr));
            // textEdited is emitted for the user's typing but not for setText(), so a refresh
            // needs no flag here.
            QObject::connect(line, &QLineEdit::textEdited, this,
                             [this, key](const QString& text) { send(key, text.toStdString()); });
            column->addWidget(pin_dialog_parts::captioned(body, label, line));
        }
    };
    // Returns the captioned field instead of adding it to the column, so that addRow() can place
    // two side by side.
    const auto numberProperty = [&](const QString& label, const char* key, const char* objectName) {
        QLineEdit* line = denseLine(body, objectName, label);
        line->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        fields_.push_back(std::make_shared<NumberField>(key, line));
        QObject::connect(line, &QLineEdit::textEdited, this, [this, key](const QString& text) {
            bool ok = false;
            const double value = text.trimmed().toDouble(&ok);
            // Text that does not read as a number changes nothing.
            if (ok && std::isfinite(value))
                send(key, value);
        });
        return pin_dialog_parts::captioned(body, label, line);
    };
    const auto addRow = [&](QWidget* left, QWidget* right) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        // Both sides have stretch 1; with no right widget an equal stretch takes its place, so a
        // single field does not fill the whole row.
        row->addWidget(left, 1);
        if (right)
            row->addWidget(right, 1);
        else
            row->addStretch(1);
        column->addLayout(row);
    };

    // At most one of these is built, so they can share one object name. The image case edits
    // "imagePath", the others "text".
    if (textual)
        addTextProperty(QStringLiteral("Text / Field"), "text", "textProperty", "");
    else if (qr)
        addTextProperty(QStringLiteral("QR data / field"), "text", "textProperty", "");
    else if (image)
        addTextProperty(QStringLiteral("Image path"), "imagePath", "textProperty", "");

    addRow(numberProperty(QStringLiteral("X"), "x", "xProperty"), numberProperty(QStringLiteral("Y"), "y", "yProperty"));
    addRow(numberProperty(QStringLiteral("Width"), "w", "widthProperty"),
           numberProperty(QStringLiteral("Height"), "h", "heightProperty"));
    if (textual || shape)
        addRow(numberProperty(QStringLiteral("Font size"), "fontSize", "fontSizeProperty"), nullptr);
    else if (table)
        addRow(numberProperty(QStringLiteral("Row height"), "rowHeight", "rowHeightProperty"), nullptr);

    // The fallback colour is only displayed when none is stored; it does not enter the element
    // unless the user edits the field.
    if (textual || shape || image || table)
        addTextProperty(QStringLiteral("Color hex"), "color", "colorProperty", "#111820");

    if (textual || shape) {
        auto* repeat = new QComboBox(body);
        repeat->setObjectName("repeatModeProperty");
        repeat->setAccessibleName(QStringLiteral("Repeat mode"));
        repeat->addItem(QStringLiteral("No repeat"), QStringLiteral("none"));
        repeat->addItem(QStringLiteral("Bill items rows"), QStringLiteral("billItems"));
        fields_.push_back(std::make_shared<ChoiceField>([repeat](const Json& element) {
            // The index must match the order of the items added above. Anything other than
            // "billItems", a missing value included, shows as "No repeat".
            const int index = textOf(element, "repeatMode") == u"billItems" ? 1 : 0;
            if (repeat->currentIndex() != index) {
                const QSignalBlocker block(repeat);
                repeat->setCurrentIndex(index);
            }
        }));
        // activated reports the user's choice, not setCurrentIndex(), so showing a stored value
        // sends nothing.
        QObject::connect(repeat, &QComboBox::activated, this, [this, repeat](int index) {
            const QString value = index < 0 ? QStringLiteral("none") : repeat->itemData(index).toString();
            send("repeatMode", value.toStdString());
        });
        column->addWidget(pin_dialog_parts::captioned(body, QStringLiteral("Repeat mode"), repeat));
    }

    if (textual) {
        auto* bold = new QCheckBox(QStringLiteral("Bold"), body);
        bold->setObjectName("boldProperty");
        fields_.push_back(std::make_shared<ChoiceField>([bold](const Json& element) {
            const auto it = element.find("bold");
            // Only a JSON true checks the box; a missing key, 1 or "true" leaves it unchecked.
            const bool on = it != element.end() && it->is_boolean() && it->get<bool>();
            if (bold->isChecked() != on) {
                // toggled is emitted for setChecked() as well, so without the blocker showing
                // another element state would go out as an edit.
                const QSignalBlocker block(bold);
                bold->setChecked(on);
            }
        }));
        QObject::connect(bold, &QCheckBox::toggled, this, [this](bool on) { send("bold", on); });
        column->addWidget(bold);

        auto* alignRow = new QHBoxLayout;
        alignRow->setSpacing(0);
        auto* group = new QButtonGroup(body);
        group->setExclusive(true);
        const std::pair<const char*, const char*> choices[] = {
            {"left", "alignLeftButton"}, {"center", "alignCenterButton"}, {"right", "alignRightButton"}};
        std::vector<std::pair<QString, QPushButton*>> buttons;
        for (const auto& [value, name] : choices) {
            const QString label = QString::fromUtf8(value);
            auto* button = new QPushButton(label.left(1).toUpper() + label.mid(1), body);
            button->setObjectName(name);
            button->setCheckable(true);
            button->setStyleSheet(QStringLiteral("QPushButton:checked { background: #0F766E; color: white; }"));
            group->addButton(button);
            alignRow->addWidget(button);
            buttons.emplace_back(label, button);
            // Uses clicked rather than toggled, because the refresh below calls setChecked() and
            // must not send the alignment back.
            QObject::connect(button, &QPushButton::clicked, this,
                             [this, label] { send("align", label.toStdString()); });
        }
        // The button list is captured by value, since the local one ends with rebuild(). A missing
        // alignment shows as left; a text that matches no button leaves the checked one as it is.
        fields_.push_back(std::make_shared<ChoiceField>([buttons](const Json& element) {
            QString align = textOf(element, "align", "left");
            for (const auto& [value, button] : buttons)
                if (value == align)
                    button->setChecked(true);
        }));
        column->addLayout(alignRow);
    }

    auto* actionsRow = new QHBoxLayout;
    auto* duplicate = new QPushButton(QStringLiteral("Duplicate"), body);
    duplicate->setObjectName("duplicateButton");
    auto* remove = new QPushButton(QStringLiteral("Delete"), body);
    remove->setObjectName("deleteButton");
    remove->setStyleSheet(QStringLiteral("color: #B42318;"));
    actionsRow->addWidget(duplicate);
    actionsRow->addWidget(remove);
    column->addLayout(actionsRow);
    QObject::connect(duplicate, &QPushButton::clicked, this, [this] {
        if (actions_.duplicate)
            actions_.duplicate();
    });
    QObject::connect(remove, &QPushButton::clicked, this, [this] {
        if (actions_.remove)
            actions_.remove();
    });

    QString help = helpText_;
    if (type == u"billItemsArea")
        help = areaParagraph() + QStringLiteral("\n\n") + helpText_;
    auto* helpLabel = new QLabel(help, body);
    helpLabel->setObjectName("designerHelpText");
    helpLabel->setWordWrap(true);
    helpLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    helpLabel->setStyleSheet(QStringLiteral("color: #6B7280; font-size: 12px; font-weight: 700;"));
    column->addWidget(helpLabel);
    column->addStretch(1);

    // Enter in a field must not press a button of the dialog the designer
    // sits in.
    for (QPushButton* button : body->findChildren<QPushButton*>())
        button->setAutoDefault(false);
    // The first fill uses the same refresh() as later updates, so the signal guards above apply to
    // it too.
    for (const auto& field : fields_)
        field->refresh(*element);
}

} // namespace print_template_designer_screen
