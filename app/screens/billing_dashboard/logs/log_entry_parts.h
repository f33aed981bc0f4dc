#pragma once

#include <QColor>
#include <QFrame>
#include <QString>

#include <string>

class QLabel;
class QVBoxLayout;

// The small pieces the audit log entries are made of.
namespace billing_logs::log_entry_parts {

QString qs(const std::string& text);

// A plain-text label; `maxLines` above 0 cuts it with an ellipsis there.
QLabel* textLabel(const std::string& text, const char* objectName, QWidget* parent, int maxLines = 0);
// The same in bold, in `color` when valid.
QLabel* boldLabel(const std::string& text, const char* objectName, QWidget* parent, int maxLines = 1,
                  const QColor& color = QColor());
// An amount at the end of a row: bold, one line, never cut.
QLabel* amountLabel(const std::string& text, const char* objectName, QWidget* parent, const QColor& color);
// Small muted text.
QLabel* mutedLabel(const std::string& text, const char* objectName, QWidget* parent, int maxLines = 0);

} // namespace billing_logs::log_entry_parts
