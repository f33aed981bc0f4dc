#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <string_view>

// The first-run guides of token mode: shown once per PC, remembered in a
// preference once the overlay has closed. A guide whose screen went away
// before it could show is shown again next time.
namespace home_page_guide {

inline constexpr std::string_view kHomeGuideShownKey = "homeGuideShown";
inline constexpr std::string_view kStartupGuideShownKey = "startupGuideShown";

struct Step
{
    QString title;
    QString text;
};

// Waits `settleMs` for the layout to settle, then shows the steps over the
// targets (in order) unless the preference says the guide was shown.
void showOnce(QWidget* screen, std::string_view preferenceKey, const QList<QPointer<QWidget>>& targets,
              const QList<Step>& steps, int settleMs);

// The nine steps of the token home page, over the four app-bar actions, the
// name field, the minus button, the price field, Add to Token and Generate
// Token.
void maybeShow(QWidget* homePage, const QList<QPointer<QWidget>>& targets);

} // namespace home_page_guide
