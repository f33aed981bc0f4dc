#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class QLineEdit;
class QListWidget;

// A text field with a list of suggestions right under it. The list follows
// every edit; a click on a suggestion, Enter or Space on the list's current
// one (Tab reaches the list), or Enter in the field (which takes the
// highlighted one, the first by default) picks it. Up and Down move the
// highlight.
class SuggestionField : public QWidget
{
    Q_OBJECT
public:
    using Source = std::function<QStringList(const QString& text)>;

    SuggestionField(const QString& label, Source source, QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return edit_; }
    QListWidget* suggestionList() const { return list_; }
    QStringList suggestions() const;

    QString text() const;
    // Sets the text without offering suggestions.
    void setText(const QString& text);
    void pick(const QString& name);

signals:
    void picked(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh(const QString& text);
    void hideList();

    Source source_;
    QLineEdit* edit_;
    QListWidget* list_;
};
