#include "screens/billing_dashboard/home/logic/draft_edits.h"

#include "utils/text_utils.h"

#include <algorithm>

namespace billing_home {

bool isKitchenKotItem(const BillItem& item)
{
    return item.kotEnabled() && text_utils::toLowerAscii(text_utils::trim(item.kotType())) == "kitchen";
}

std::optional<BillingKotCancelLog> buildKitchenKotCancelLog(const BillItem& item, int newQuantity)
{
    if (!isKitchenKotItem(item))
        return std::nullopt;
    const int previous = item.quantity();
    const int kept = std::clamp(newQuantity, 0, previous);
    const int printed = std::clamp(item.kotPrintedQuantity(), 0, previous);
    const int pending = std::clamp(previous - printed, 0, previous);
    const int printedAfter = std::clamp(printed, 0, kept);
    const int pendingAfter = std::clamp(kept - printedAfter, 0, kept);
    const int taken = (printed + pending) - (printedAfter + pendingAfter);
    if (taken <= 0)
        return std::nullopt;

    BillingKotCancelLog log;
    log.productName = item.productName();
    log.unit = item.unit();
    log.quantity = taken;
    log.generatedQuantity = printed - printedAfter;
    log.notGeneratedQuantity = pending - pendingAfter;
    log.kotType = item.kotType();
    log.previousQuantity = previous;
    log.newQuantity = kept;
    return log;
}

std::optional<BillingKotCancelLog> kotCancelLogForStep(const BillDraft& draft, int index, int delta)
{
    if (delta >= 0 || index < 0 || index >= int(draft.items.size()))
        return std::nullopt;
    const BillItem& line = draft.items[std::size_t(index)];
    const int newQuantity = std::clamp(line.quantity() + delta, 0, line.quantity());
    return buildKitchenKotCancelLog(line, newQuantity);
}

} // namespace billing_home
