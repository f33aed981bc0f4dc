/*
 * Offers files or a text to the user, through a replaceable handler if one is set and otherwise
 * through a dialog built on the spot. The two handlers live in function-local statics and are
 * consulted at each call, so setting one affects the next share and not a dialog already open. The
 * file dialog runs modally inside the call, while the text dialog outlives it and deletes itself,
 * which decides how each is allocated.
 */
#include "components/share_sheet.h"


#include <QBoxLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>

namespace {

// Returned by reference so that the setter can assign to it. It starts as an empty function, which
// tests false and so selects the dialog.
ShareFilesHandler& handler()
{
    static ShareFilesHandler current;
    return current;
}

ShareTextHandler& textHandler()
{
    static ShareTextHandler current;
    return current;
}

} // namespace

void setShareFilesHandler(ShareFilesHandler next)
{
    handler() = std::move(next);
}

void shareFiles(QWidget* context, const QStringList& paths, const QString& text)
{
    if (handler()) {
        handler()(paths, text);
        return;
    }
    // It can live on the stack because exec() blocks until it closes; its child widgets and
    // layouts go with it.
    QDialog dialog(context ? context->window() : nullptr);
    dialog.setObjectName("shareFilesDialog");
    dialog.setWindowTitle(QStringLiteral("Share"));
    dialog.setMinimumWidth(420);
    auto* layout = new QVBoxLayout(&dialog);
    auto* caption = new QLabel(text, &dialog);
    caption->setObjectName("shareFilesCaption");
    caption->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout->addWidget(caption);
    for (const QString& path : paths) {
        auto* file = new QLabel(QDir::toNativeSeparators(path), &dialog);
        file->setTextInteractionFlags(Qt::TextSelectableByMouse);
        file->setWordWrap(true);
        layout->addWidget(file);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* open = new QPushButton(QStringLiteral("Open Folder"), &dialog);
    open->setObjectName("shareFilesOpenFolderButton");
    auto* close = new QPushButton(QStringLiteral("Close"), &dialog);
    close->setObjectName("shareFilesCloseButton");
    // Enter closes the dialog instead of opening the folder.
    close->setDefault(true);
    buttons->addWidget(open);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // Only the first path decides the folder: for /tmp/a/x.pdf it is /tmp/a, even if later files
    // lie elsewhere. An empty list makes the click do nothing, and the dialog stays open either
    // way.
    QObject::connect(open, &QPushButton::clicked, &dialog, [paths] {
        if (!paths.isEmpty())
            QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(paths.constFirst()).absolutePath()));
    });
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    dialog.exec();
}

void setShareTextHandler(ShareTextHandler next)
{
    textHandler() = std::move(next);
}

void shareText(QWidget* context, const QString& text, const QString& subject)
{
    if (textHandler()) {
        textHandler()(text, subject);
        return;
    }
    // Allocated on the heap because show() returns while the window is still open;
    // WA_DeleteOnClose then frees it, with or without a parent.
    auto* dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName("shareTextDialog");
    dialog->setWindowTitle(subject);
    dialog->setMinimumSize(420, 360);
    auto* layout = new QVBoxLayout(dialog);
    auto* caption = new QLabel(dialog);
    // Subjects may carry party names: never read as markup.
    caption->setTextFormat(Qt::PlainText);
    caption->setText(subject);
    caption->setObjectName("shareTextSubject");
    caption->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout->addWidget(caption);
    auto* body = new QPlainTextEdit(text, dialog);
    body->setObjectName("shareTextBody");
    body->setReadOnly(true);
    // The stretch gives the text all the extra height when the window grows.
    layout->addWidget(body, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* copy = new QPushButton(QStringLiteral("Copy"), dialog);
    copy->setObjectName("shareTextCopyButton");
    auto* close = new QPushButton(QStringLiteral("Close"), dialog);
    close->setObjectName("shareTextCloseButton");
    close->setDefault(true);
    buttons->addWidget(copy);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // The text is captured by value: the click comes after this function has returned, when a
    // reference to its parameter could dangle.
    QObject::connect(copy, &QPushButton::clicked, dialog, [text] {
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setText(text);
    });
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    dialog->show();
}
