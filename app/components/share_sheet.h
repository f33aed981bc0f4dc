#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// Hands files to the user for sharing, with a caption. Desktops have no share
// sheet, so this shows the files with their folder and lets the user open
// that folder to attach or copy them; it returns when that window closes.
// Tests (and a platform with a real share service) put a handler in its
// place.
void shareFiles(QWidget* context, const QStringList& paths, const QString& text);

using ShareFilesHandler = std::function<void(const QStringList& paths, const QString& text)>;
// Replaces the window with `handler`; an empty handler restores it.
void setShareFilesHandler(ShareFilesHandler handler);

// Hands a text with a subject to the user for sharing and returns at once;
// what becomes of it is not reported. Desktops have no share sheet, so this
// opens a small window with the text, selectable, and a button that copies
// it. Tests put a handler in its place.
void shareText(QWidget* context, const QString& text, const QString& subject);
using ShareTextHandler = std::function<void(const QString& text, const QString& subject)>;
// Replaces the window with `handler`; an empty handler restores it.
void setShareTextHandler(ShareTextHandler handler);
