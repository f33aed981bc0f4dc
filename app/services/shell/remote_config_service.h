#pragma once

#include "services/remote_config.h"

#include <QFuture>

// Asks the product backend for the remote runtime configuration (notice and
// update settings) as the signed-in store owner.
class AppRuntimeConfigService
{
public:
    AppRuntimeConfigService() = delete;

    // The backend's configuration, asked anew at every call. Never fails: no
    // signed-in owner, a network failure, an error answer or a member of the
    // wrong type all give AppRuntimeConfig::builtIn(). Fulfilled on the
    // calling (UI) thread.
    static QFuture<AppRuntimeConfig> fetch();
};
