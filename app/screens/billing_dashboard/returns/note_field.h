#pragma once

class QPlainTextEdit;
class QWidget;

namespace billing_returns {

// The two-line note entry of the return and exchange dialogs, drawn like the
// dashboard dialogs' one-line fields.
QPlainTextEdit* makeNoteField(QWidget* parent, const char* objectName);

} // namespace billing_returns
