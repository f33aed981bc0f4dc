// A backup file chosen for a restore: the preview either refuses it with a
// format error or gives a snapshot that a backup file can hold again.

#include "fuzz_support.h"

#include "services/billing_store/billing_backup_service.h"
#include "services/billing_store/billing_store_snapshot.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const BillingBackupPreview preview =
            BillingBackupService::previewRaw(fuzz_support::text(data, size), "fuzz.json");
        const std::string written = BillingBackupService::encodePayload(preview.data, "manual", preview.generatedAt);
        const BillingBackupPreview again = BillingBackupService::previewRaw(written, "again.json");
        if (again.summary.toJson() != preview.summary.toJson())
            std::abort();
    } catch (const BillingBackupFormatError&) {
    } catch (const BillingJson::exception&) {
        // The JSON reader's own refusal, shown as it is.
    }
    return 0;
}
