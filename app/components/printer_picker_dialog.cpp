#include "components/printer_picker_dialog.h"

#include "components/snack_bar.h"
#include "services/printer_service/printer_service.h"
#include "services/windows_print_service/windows_print_service.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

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
    watcher.setFuture(QtConcurrent::run([windows] { return windows->listPrinters(); }));
    if (!watcher.isFinished())
        loop.exec();
    return watcher.result();
}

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
        auto* title = new QLabel(QStringLiteral("Select Windows Printer"), this);
        title->setObjectName(QStringLiteral("printerPickerTitle"));
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        auto* refresh = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload), QStringLiteral("Refresh"), this);
        refresh->setObjectName(QStringLiteral("refreshPrintersButton"));
        titleRow->addWidget(title, 1);
        titleRow->addWidget(refresh);
        layout->addLayout(titleRow);

        body_ = new QStackedWidget(this);
        body_->setFixedHeight(340);
        list_ = new QListWidget(body_);
        list_->setObjectName(QStringLiteral("printerList"));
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
        connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
            chosen_ = item->data(Qt::UserRole).toString().toStdString();
            redraw();
        });
        connect(refresh, &QPushButton::clicked, this, [this] {
            const QPointer<PrinterPickerDialog> alive(this);
            std::vector<std::string> printers = readPrinters(service_);
            if (!alive)
                return;
            printers_ = std::move(printers);
            redraw();
        });
        redraw();
    }

    const std::string& chosen() const { return chosen_; }

private:
    void redraw()
    {
        list_->clear();
        for (const std::string& name : printers_) {
            const bool isChosen = name == chosen_;
            auto* item = new QListWidgetItem(list_);
            item->setText(QString::fromStdString(name) + (isChosen ? QStringLiteral("  \u2714") : QString()));
            item->setData(Qt::UserRole, QString::fromStdString(name));
            item->setIcon(style()->standardIcon(isChosen ? QStyle::SP_DialogApplyButton : QStyle::SP_FileIcon));
            if (isChosen)
                item->setForeground(QColor(0x2E, 0x7D, 0x32));
        }
        body_->setCurrentWidget(printers_.empty() ? static_cast<QWidget*>(empty_) : list_);
        use_->setEnabled(!chosen_.empty());
    }

    PrinterService& service_;
    std::vector<std::string> printers_;
    std::string chosen_;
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
    WindowsPrintService::saveSelectedPrinterName(*name);
    service.verifyPrinterConnection();
    if (screen && screen->isVisible())
        showSnackBar(screen, QStringLiteral("Windows printer selected: ") + QString::fromStdString(*name));
}
