#pragma once

#ifndef _WIN32

#include "support/temp_dir.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace pelmar_test {

// Switches the C library's numbers to a language that writes a decimal
// comma ("1,5"), as a desktop session in such a language does through Qt,
// for as long as the object lives. The locale is built from the system's
// locale sources into a temporary folder, so no installed locale is needed;
// active() is false when it could not be built or loaded (the caller skips).
class DecimalCommaLocale
{
public:
    DecimalCommaLocale()
    {
        const std::string localeDir = folder_.file("de_DE.UTF-8").string();
        if (std::system(("localedef -i de_DE -f UTF-8 '" + localeDir + "' >/dev/null 2>&1").c_str()) != 0)
            return;
        const char* oldPath = std::getenv("LOCPATH");
        hadPath_ = oldPath != nullptr;
        savedPath_ = oldPath ? oldPath : "";
        savedNumeric_ = std::setlocale(LC_NUMERIC, nullptr);
        setenv("LOCPATH", folder_.path().c_str(), 1);
        switched_ = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 1.5);
        active_ = switched_ && std::string(probe) == "1,5";
    }

    ~DecimalCommaLocale()
    {
        if (!switched_ && savedNumeric_.empty())
            return;
        std::setlocale(LC_NUMERIC, savedNumeric_.c_str());
        if (hadPath_)
            setenv("LOCPATH", savedPath_.c_str(), 1);
        else
            unsetenv("LOCPATH");
    }

    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    bool active() const { return active_; }

private:
    TempDir folder_;
    bool hadPath_ = false;
    bool switched_ = false;
    bool active_ = false;
    std::string savedPath_;
    std::string savedNumeric_;
};

} // namespace pelmar_test

#endif
