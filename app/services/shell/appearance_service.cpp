#include "services/shell/appearance_service.h"

#include "services/preferences/preference_store.h"

AppearanceService& AppearanceService::instance()
{
    // Lives for the whole process and is never destroyed, so no listener can
    // outlive it at exit.
    static AppearanceService* service = new AppearanceService;
    return *service;
}

void AppearanceService::load()
{
    lightMode_ = PreferenceStore::instance()->getBool(kLightModeKey).value_or(false);
}

bool AppearanceService::setLightMode(bool lightMode)
{
    if (lightMode == lightMode_)
        return true;
    if (!PreferenceStore::instance()->setBool(kLightModeKey, lightMode))
        return false;
    lightMode_ = lightMode;
    emit changed();
    return true;
}
