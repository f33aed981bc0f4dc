// The backend's answer to the runtime configuration call, from the bytes the
// network gives to the notice and update settings the mode chooser shows.

#include "fuzz_support.h"

#include "services/remote_config.h"
#include "utils/outside_json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto answer = outside_json::tryParse(fuzz_support::text(data, size));
    if (!answer)
        return 0;
    if (answer->is_object()) {
        (void)AppRuntimeConfig::fromMap(*answer);
        (void)RemoteNoticeConfig::fromMap(*answer).canShow();
        (void)RemoteUpdateConfig::fromMap(*answer);
    }
    (void)remote_config_detail::optionalString(*answer);
    (void)remote_config_detail::intValue(*answer);
    return 0;
}
