// Dates and numbers as records, the business date and the screens read them
// from text: each reading either refuses or gives a value that every later
// use (parts, text form, formatting, rounding) handles without undefined
// arithmetic.

#include "fuzz_support.h"

#include "models/billing_date_time.h"
#include "models/billing_value_readers.h"
#include "models/billing_formatters.h"
#include "utils/money_rounding.h"

#include <cstdlib>

using namespace billing_store_service;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(fuzz_support::text(data, size));
    if (const auto parsed = BillingDateTime::parse(text)) {
        const std::string written = parsed->toIsoString();
        const auto again = BillingDateTime::parse(written);
        if (!again || again->microsecondsSinceEpoch() != parsed->microsecondsSinceEpoch())
            std::abort();
        (void)parsed->weekday();
        (void)parsed->toLocal().year();
        (void)billing_formatters::formatDateTime(*parsed);
        (void)billing_formatters::dateKey(*parsed);
    }
    (void)billing_formatters::parseDateKey(text);

    const BillingJson value(text);
    const double real = readDouble(value);
    (void)readInt(value);
    (void)readRate(value);
    (void)textForm(BillingJson(real));
    (void)money_rounding::roundMoney(real);
    (void)money_rounding::roundTwoDecimalsByText(real);
    (void)billing_formatters::formatRupees(real);
    (void)billing_formatters::formatMoneyInput(real);
    (void)billing_formatters::formatTwoDecimals(real);
    (void)readInt(BillingJson(real));
    return 0;
}
