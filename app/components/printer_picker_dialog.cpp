#include "components/printer_picker_dialog.h"

#include "components/key_rules.h"
#include "components/line_icons.h"
#include "components/snack_bar.h"
#include "components/tap_rows.h"
#include "services/printer_service/printer_service.h"
#include "services/shell/long_work_pool.h"
#include "services/windows_print_service/windows_print_service.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

const QString kEmptyText =
    QStringLiteral("No Windows printers found. Install or pair the printer in Windows first, then refresh.");

// The list takes up to the list limit; the window keeps painting meanwhile.
std::vector<std::string> readPrinters(PrinterService& service)
{
    WindowsPrintService* windows = &service.windowsPrintService();
    QFutureWatcher<std::vector<std::string>> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<std::vector<std::string>>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run(longWorkPool(), [windows] { return windows->listPrinters(); }));
    if (!watcher.isFinished())
        loop.exec();
    return watcher.result();
}

const QColor kChosenGreen(0x2E, 0x7D, 0x32);

// One printer a row: a print icon, filled for the chosen printer, the name,
// ended in an ellipsis when the row is too narrow for it, and a check at the
// end of the chosen printer's row. A row asks for no width of its own, so the
// list never scrolls sideways; the tooltip holds the whole name.
class PrinterRowDelegate : public QStyledItemDelegate
{
public:
    static constexpr int kIconSize = 20;
    static constexpr int kPadding = 8;
    static constexpr int kGap = 10;

    using QStyledItemDelegate::QStyledItemDelegate;

    // The width a row needs to show `name` whole.
    static int widthFor(const QString& name, const QFontMetrics& metrics)
    {
        return kPadding + kIconSize + kGap + metrics.horizontalAdvance(name) + kGap + kIconSize + kPadding;
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return {1, std::max(option.fontMetrics.height() + 14, kIconSize + 12)};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem panel = option;
        initStyleOption(&panel, index);
        panel.text.clear();
        panel.icon = QIcon();
        panel.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        const QWidget* view = option.widget;
        QStyle* style = view ? view->style() : nullptr;
        if (style)
            style->drawPrimitive(QStyle::PE_PanelItemViewItem, &panel, painter, view);

        const bool chosen = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        const bool selected = option.state & QStyle::State_Selected;
        // On the highlight of the row the keys are on, the chosen printer's
        // green would all but vanish: there its filled icon and tick say it.
        const QColor text = selected ? option.palette.color(QPalette::HighlightedText)
                            : chosen ? kChosenGreen
                                     : option.palette.color(QPalette::Text);
        const QRect row = option.rect.adjusted(kPadding, 0, -kPadding, 0);
        const QRect icon(row.left(), row.center().y() - kIconSize / 2 + 1, kIconSize, kIconSize);
        paintLineIcon(*painter, chosen ? LineIcon::PrinterFilled : LineIcon::Printer, text, icon);
        QRect name(icon.right() + 1 + kGap, row.top(), 0, row.height());
        name.setRight(row.right() - kGap - kIconSize);
        if (chosen)
            paintLineIcon(*painter, LineIcon::Check, text,
                          QRect(row.right() - kIconSize + 1, icon.top(), kIconSize, kIconSize));
        painter->save();
        painter->setPen(text);
        painter->setFont(option.font);
        painter->drawText(name, Qt::AlignVCenter | Qt::AlignLeft,
                          option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                        name.width()));
        painter->restore();
    }
};

class PrinterPickerDialog : public QDialog
{
public:
    PrinterPickerDialog(PrinterService& service, std::vector<std::string> printers, std::string chosen, QWidget* parent)
        : QDialog(parent), service_(service), printers_(std::move(printers)), chosen_(std::move(chosen))
    {
        setObjectName(QStringLiteral("printerPickerDialog"));
        setWindowTitle(QStringLiteral("Select Windows Printer"));
        auto* layout = new QVBoxLayout(this);
        auto* titleRow = new QHBoxLayout;
        titleRow->setSpacing(kTitleGap);
        title_ = new QLabel(QStringLiteral("Select Windows Printer"), this);
        title_->setObjectName(QStringLiteral("printerPickerTitle"));
        QFont bold = title_->font();
        bold.setBold(true);
        title_->setFont(bold);
        refresh_ = new QPushButton(QStringLiteral("Refresh"), this);
        refresh_->setObjectName(QStringLiteral("refreshPrintersButton"));
        paintRefreshIcon();
        titleRow->addWidget(title_, 1);
        titleRow->addWidget(refresh_);
        layout->addLayout(titleRow);

        body_ = new QStackedWidget(this);
        body_->setFixedHeight(340);
        list_ = new QListWidget(body_);
        list_->setObjectName(QStringLiteral("printerList"));
        list_->setItemDelegate(new PrinterRowDelegate(list_));
        list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list_->setTextElideMode(Qt::ElideRight);
        empty_ = new QLabel(kEmptyText, body_);
        empty_->setObjectName(QStringLiteral("noPrintersLabel"));
        empty_->setAlignment(Qt::AlignCenter);
        empty_->setWordWrap(true);
        body_->addWidget(list_);
        body_->addWidget(empty_);
        layout->addWidget(body_);

        auto* buttons = new QDialogButtonBox(this);
        auto* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
        cancel->setObjectName(QStringLiteral("cancelPrinterButton"));
        use_ = buttons->addButton(QStringLiteral("Use Printer"), QDialogButtonBox::AcceptRole);
        use_->setObjectName(QStringLiteral("usePrinterButton"));
        layout->addWidget(buttons);

        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        // The arrows choose as a click does: the chosen printer is only a
        // mark until "Use Printer", and with one printer installed no key
        // would move to it otherwise.
        TapRows::attach(list_, [this](const QModelIndex& index) {
            chosen_ = index.data(Qt::UserRole).toString().toStdString();
            redraw();
        })->setMovesChoose(true);
        // Seen before the rows' own keys: Enter on the chosen printer uses it.
        list_->installEventFilter(this);
        // An arrow from a button towards the list goes into it as an arrow
        // (see enterListByArrow).
        for (QPushButton* button : {refresh_, cancel, use_})
            button->installEventFilter(this);
        connect(refresh_, &QPushButton::clicked, this, [this] {
            const QPointer<PrinterPickerDialog> alive(this);
            std::vector<std::string> printers = readPrinters(service_);
            if (!alive)
                return;
            printers_ = std::move(printers);
            redraw();
            fitToContent();
        });
        redraw();
        fitToContent();
    }

    const std::string& chosen() const { return chosen_; }

protected:
    void showEvent(QShowEvent* event) override
    {
        paintRefreshIcon();
        QDialog::showEvent(event);
    }

    // Enter on the chosen printer's row uses it, as "Use Printer" does; on
    // any other row it chooses that row first, as a click would, so the
    // printer Enter uses is always the one the row shows as chosen.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QDialog::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched != list_)
            return enterListByArrow(watched, *key) || QDialog::eventFilter(watched, event);
        const QListWidgetItem* current = list_->currentItem();
        if (!isPlainEnter(*key) || key->isAutoRepeat() || !current || chosen_.empty()
            || current->data(Qt::UserRole).toString().toStdString() != chosen_)
            return QDialog::eventFilter(watched, event);
        key->accept();
        // A press of the row as a click is, then "Use Printer".
        if (TapRows* rows = TapRows::of(list_))
            rows->choose(list_->currentIndex());
        accept();
        return true;
    }

private:
    // Down from "Refresh" above the list, or Up from the buttons below it,
    // moves the keys into the list as Tab would, onto a row they would sit
    // on unseen while none is highlighted; Enter there would choose a
    // printer the user never saw. So the arrow goes on into the list as an
    // arrow in it does: with no row highlighted it lands on the first
    // printer, chosen and highlighted; otherwise the keys land on the
    // highlighted printer, which stays chosen.
    bool enterListByArrow(QObject* from, QKeyEvent& key)
    {
        const bool down = key.key() == Qt::Key_Down;
        if (!hasNoModifier(key) || (!down && key.key() != Qt::Key_Up) || body_->currentWidget() != list_
            || down != (from == refresh_))
            return false;
        key.accept();
        const QListWidgetItem* current = list_->currentItem();
        const bool highlighted = current && current->isSelected();
        list_->setFocus(Qt::OtherFocusReason);
        if (!highlighted) {
            QKeyEvent into(QEvent::KeyPress, key.key(), Qt::NoModifier);
            QCoreApplication::sendEvent(list_, &into);
        }
        return true;
    }

    static constexpr int kTitleGap = 24;
    static constexpr int kLeastWidth = 440;
    // What the screen keeps beside the dialog.
    static constexpr int kScreenMargin = 32;

    // In the colour the button's style gives its text, in either appearance.
    void paintRefreshIcon()
    {
        refresh_->ensurePolished();
        refresh_->setIcon(lineIconSet(LineIcon::Refresh, refresh_->palette().color(QPalette::ButtonText), 16));
    }

    void redraw()
    {
        list_->clear();
        for (const std::string& name : printers_) {
            const QString shown = QString::fromStdString(name);
            auto* item = new QListWidgetItem(list_);
            item->setText(shown);
            item->setToolTip(shown);
            item->setData(Qt::UserRole, shown);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            item->setData(Qt::CheckStateRole, name == chosen_ ? Qt::Checked : Qt::Unchecked);
        }
        // The highlight and the choice are one row: the keys start from the
        // printer in use, so an arrow moves on from it, and stay on it when a
        // refresh puts other printers before it. A chosen printer that is
        // not installed highlights no row.
        if (const auto at = std::find(printers_.begin(), printers_.end(), chosen_); at != printers_.end())
            list_->setCurrentRow(int(at - printers_.begin()));
        body_->setCurrentWidget(printers_.empty() ? static_cast<QWidget*>(empty_) : list_);
        use_->setEnabled(!chosen_.empty());
    }

    // As wide as the longest name and the title row need, within the
    // screen: a name wider still ends in an ellipsis.
    void fitToContent()
    {
        const QMargins margins = layout()->contentsMargins();
        const int frame = list_->frameWidth() * 2 + list_->verticalScrollBar()->sizeHint().width();
        int need = title_->sizeHint().width() + kTitleGap + refresh_->sizeHint().width();
        for (const std::string& name : printers_)
            need = std::max(need, PrinterRowDelegate::widthFor(QString::fromStdString(name), list_->fontMetrics())
                                      + frame);
        need += margins.left() + margins.right();
        int width = std::max(need, kLeastWidth);
        if (const QScreen* shown = parentWidget() ? parentWidget()->screen() : screen())
            width = std::min(width, shown->availableGeometry().width() - 2 * kScreenMargin);
        resize(width, sizeHint().height());
    }

    PrinterService& service_;
    std::vector<std::string> printers_;
    std::string chosen_;
    QLabel* title_ = nullptr;
    QPushButton* refresh_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QListWidget* list_ = nullptr;
    QLabel* empty_ = nullptr;
    QPushButton* use_ = nullptr;
};

} // namespace

std::optional<std::string> showWindowsPrinterPickerDialog(PrinterService& service, QWidget* context)
{
    const QPointer<QWidget> screen(context);
    std::vector<std::string> printers = readPrinters(service);
    const std::string stored = WindowsPrintService::loadSelectedPrinterName().value_or(std::string());
    if (!screen || !screen->isVisible())
        return std::nullopt;
    PrinterPickerDialog dialog(service, std::move(printers), stored, screen);
    if (dialog.exec() != QDialog::Accepted || dialog.chosen().empty())
        return std::nullopt;
    return dialog.chosen();
}

void selectPrinter(PrinterService& service, QWidget* context)
{
    const QPointer<QWidget> screen(context);
    const std::optional<std::string> name = showWindowsPrinterPickerDialog(service, context);
    if (!name)
        return;
    // A name that could not be stored is not used either: the printer in use
    // stays the stored one, and the user is told.
    const bool saved = WindowsPrintService::saveSelectedPrinterName(*name);
    service.verifyPrinterConnection();
    if (!screen || !screen->isVisible())
        return;
    showSnackBar(screen, saved ? QStringLiteral("Windows printer selected: ") + QString::fromStdString(*name)
                               : QStringLiteral("Windows printer not saved. Please try again."));
}
