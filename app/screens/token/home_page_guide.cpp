/*
 * Shows a guide over a screen's widgets the first time that screen is used. maybeShow supplies the
 * texts for the home page, and showOnce checks the preference, waits, pairs texts with targets and
 * stores the flag after the overlay call.
 */
#include "screens/token/home_page_guide.h"

#include "components/guide_overlay.h"
#include "services/preferences/preference_store.h"

#include <QTimer>

#include <iostream>

namespace home_page_guide {

void showOnce(QWidget* screen, std::string_view preferenceKey, const QList<QPointer<QWidget>>& targets,
              const QList<Step>& steps, int settleMs)
{
    const std::string key(preferenceKey);
    // A preference that was never stored counts as not shown.
    if (PreferenceStore::instance()->getBool(key).value_or(false))
        return;
    QPointer<QWidget> self(screen);
    // Key, targets and steps are copied into the lambda, since the caller's lists may be gone when
    // the timer fires. A hidden screen returns before the flag is written.
    QTimer::singleShot(settleMs, screen, [self, key, targets, steps] {
        if (!self || !self->isVisible())
            return;
        QList<GuideStep> guide;
        // Pairs by index and stops at the shorter list, so a step without a target is dropped.
        for (int i = 0; i < steps.size() && i < targets.size(); ++i)
            guide.append(GuideStep{targets[i], steps[i].title, steps[i].text});
        GuideOverlay::show(self, guide);
        // A flag that could not be stored only shows the guide once more.
        if (!PreferenceStore::instance()->setBool(key, true))
            std::cerr << "Guide shown flag could not be saved: " << key << '\n';
    });
}

void maybeShow(QWidget* homePage, const QList<QPointer<QWidget>>& targets)
{
    static const QList<Step> steps = {
        {QStringLiteral("Daily Summary"), QStringLiteral("View totals for one date or all saved date cycles.")},
        {QStringLiteral("Token History"), QStringLiteral("Review tokens by date and close each date section separately.")},
        {QStringLiteral("Settings"), QStringLiteral("Change PIN and app info.")},
        {QStringLiteral("Manage Products"), QStringLiteral("Add, edit, delete and import products.")},
        {QStringLiteral("Product Name"), QStringLiteral("Type to search products or enter a new name.")},
        {QStringLiteral("Quantity"), QStringLiteral("Use minus/plus to change quantity.")},
        {QStringLiteral("Price"), QStringLiteral("Price updates with quantity.")},
        {QStringLiteral("Add to Token"), QStringLiteral("Build a multi-item token list.")},
        {QStringLiteral("Generate Token"),
         QStringLiteral("Print/save the token. New items can be saved directly after printing.")},
    };
    showOnce(homePage, kHomeGuideShownKey, targets, steps, 350);
}

} // namespace home_page_guide
