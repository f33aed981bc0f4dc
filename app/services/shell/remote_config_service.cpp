/*
 * Fetches the runtime settings through a backend function and replaces a failed call with the
 * built-in ones.
 */
#include "services/shell/remote_config_service.h"

#include "models/billing_json.h"
#include "services/shell/windows_firebase_rest_service.h"

QFuture<AppRuntimeConfig> AppRuntimeConfigService::fetch()
{
    BillingJson payload = BillingJson::object();
    payload["platform"] = "windows";
    return WindowsFirebaseRestService::callFunction("getAppRuntimeConfig", payload)
        .then([](const BillingJson& answer) {
            // An answer that fromMap() gives no configuration for takes the built-in one here;
            // onFailed() covers exceptions.
            return AppRuntimeConfig::fromMap(answer).value_or(AppRuntimeConfig::builtIn());
        })
        .onFailed([] { return AppRuntimeConfig::builtIn(); });
}
