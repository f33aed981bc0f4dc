#pragma once

#include <QString>

#include <string>
#include <vector>

class QWidget;

// Loads the application library from the data folder beside the executable
// and asks it for the root view.
class AppLoader
{
public:
    explicit AppLoader(QString executableDir);

    QString libraryPath() const;

    // Hands the arguments on as they are (UTF-8). Null when the library is
    // missing, broken or returns no view; error() then says why.
    QWidget* createRootView(const std::vector<std::string>& arguments);
    QString error() const { return error_; }

private:
    QString executableDir_;
    QString error_;
};
