#pragma once

#include <QHash>
#include <QStringList>
#include <QStyledItemDelegate>

class QListView;
class QListWidget;
class QListWidgetItem;

// Rows of a list that show a name a shop typed, over a line of detail: the
// name keeps to one line and ends in an ellipsis when the row is too narrow;
// the detail breaks between words, or inside a word too long for a line, and
// shows whole up to kDetailLines lines; each line is as tall as its script
// needs, so a Devanagari name loses no part of the row. When something is
// cut, the row's tooltip shows it whole. A tag, such as the key cap "Scan",
// may stand at the right of the name.
class NameRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // The detail under the name (text); none when empty.
    static constexpr int DetailRole = Qt::UserRole + 301;
    // A short tag drawn boxed at the right of the name (text).
    static constexpr int TagRole = Qt::UserRole + 302;
    // The longest detail a row shows; the tooltip holds the rest.
    static constexpr int kDetailLines = 6;

    // What a row shows at a width: the name as painted, then the detail's
    // lines, and whether anything was cut.
    struct Lines
    {
        QString name;
        QStringList detail;
        bool cut = false;
    };

    explicit NameRowDelegate(QObject* parent = nullptr);

    // Gives `view` this delegate and the rows it needs: each row as tall as
    // its own texts at the view's width, laid out again when the width
    // changes, and no sideways scrolling.
    static NameRowDelegate* install(QListView* view);

    // A row of `list`: the name, the detail under it and an icon in front.
    static QListWidgetItem* addRow(QListWidget* list, const QString& name, const QString& detail = QString(),
                                   const QIcon& icon = QIcon());

    // The lines the row of `index` shows in `option`'s rect.
    Lines shownLines(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // The lines the row of `index` shows where `view` has it now.
    Lines shownLines(const QAbstractItemView& view, const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Row;
    Row layOut(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    // Row sizes measured, by everything they depend on.
    mutable QHash<QString, QSize> sizes_;
};
