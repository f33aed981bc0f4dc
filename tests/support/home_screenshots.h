#pragma once

// Pictures of the billing home as a test checked it, for a look by eye.

#include <QRegularExpression>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace pelmar_test {

// With PELMAR_HOME_SCREENSHOTS naming a folder, saves `window` as drawn to
// <folder>/<prefix>_<width>x<height>_<when>.png, `when` made a file name
// (run the test under Xvfb with a window manager); nothing otherwise.
inline void shootHome(QWidget* window, const char* prefix, const std::string& when)
{
    const QString folder = qEnvironmentVariable("PELMAR_HOME_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QString name = QString::fromStdString(when);
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
    const QString file = QStringLiteral("%1/%2_%3x%4_%5.png")
                             .arg(folder, QString::fromLatin1(prefix))
                             .arg(window->width())
                             .arg(window->height())
                             .arg(name);
    EXPECT_TRUE(window->grab().save(file)) << file.toStdString();
}

} // namespace pelmar_test
