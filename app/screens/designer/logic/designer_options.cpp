/*
 * Translates between a document kind and the set of options the designer runs on. forKind goes
 * from kind to options, choosing the starting layout, title, help text and tool flags. resetKind
 * goes back from options to kind, using the flags and, where they are not enough, the title. The
 * kind itself is not stored, so the two functions have to be changed together: a new kind needs a
 * flag or title that resetKind can recognise.
 */
#include "screens/designer/logic/designer_options.h"

#include "utils/text_utils.h"

namespace {

using Kind = BillingPrintDesignLayouts::Kind;

// Shared by the bill and the estimate. The braces are literal text for the user to read; nothing
// in this file fills them in.
constexpr const char* kBillHelp =
    "Useful fields: {shop_name}, {address}, {mobile}, {title}, {bill_no}, {slot}, {date}, {time}, {party}, "
    "{subtotal}, {discount}, {total_tax}, {total}, {payable}, {payment_status}, {footer}. Bill item row fields: "
    "{serial}, {item}, {qty}, {unit}, {rate}, {line_total}, {hsn}, {tax_rate}.";

} // namespace

DesignerOptions DesignerOptions::forKind(Kind kind, const std::string& layoutJson, const std::string& paperSize)
{
    DesignerOptions options;
    // Trimming serves only the blank test: a layout of spaces and newlines opens the built-in one,
    // while other text is passed on untrimmed and unparsed, so malformed JSON gets through here
    // and is left to the decoder.
    options.templateJson = text_utils::trim(layoutJson).empty() ? BillingPrintDesignLayouts::builtIn(kind) : layoutJson;
    options.paperSize = paperSize;
    switch (kind) {
    case Kind::billReceipt:
        options.title = "Bill Print Designer";
        options.helpText = kBillHelp;
        options.allowBillItems = true;
        break;
    case Kind::estimate:
        options.title = "Estimate Designer";
        options.helpText = kBillHelp;
        options.allowBillItems = true;
        break;
    case Kind::salesReturn:
        options.title = "Return / Exchange Designer";
        options.helpText = "Useful fields: {shop_name}, {address}, {mobile}, {title}, {return_id}, {bill_no}, {date}, "
                           "{time}, {party}, {return_total}, {exchange_total}, {difference_label}, "
                           "{payment_status}, {footer}.";
        options.allowReturnItems = true;
        options.allowExchangeItems = true;
        break;
    case Kind::stockReport:
        options.title = "Stock Report Designer";
        options.helpText = "Useful fields: {title}, {range_label}, {item_count}, {printed_at}, {footer}. Use the "
                           "Stock table object for rows.";
        options.allowStockTable = true;
        break;
    case Kind::kot:
        options.title = "KOT Designer";
        options.helpText = "Useful fields: {shop_name}, {title}, {slot}, {date}, {time}, {footer}. Use the KOT table "
                           "object for item rows.";
        options.allowKotItems = true;
        break;
    case Kind::gtc:
        options.title = "GTC Designer";
        options.helpText = "Useful fields: {shop_name}, {title}, {gtc_id}, {date}, {time}, {total_out}, {footer}. "
                           "Use the GTC table object for rows.";
        options.allowGtcTable = true;
        break;
    case Kind::tokenReceipt:
        options.title = "Token Receipt Designer";
        options.helpText = "Useful fields: {shop_name}, {date}, {time}, {token_id}, {total_amount}, {footer}. Use "
                           "the Token items table object for rows. The QR object shows {qr_data}, the token's QR "
                           "code, drawn on the designed page.";
        options.allowTokenItems = true;
        break;
    case Kind::tokenSummary:
        options.title = "Token Summary Designer";
        options.helpText = "Useful fields: {shop_name}, {summary_label}, {date}, {time}, {token_count}, "
                           "{total_amount}, {footer}. Use the Token summary table object for rows.";
        options.allowTokenSummary = true;
        break;
    }
    return options;
}

// Tests run from the document-specific flags down to the bill receipt, which is also the answer
// when no flag is set. If several flags are set the first test wins: stock and KOT together give
// the stock report.
Kind DesignerOptions::resetKind() const
{
    if (allowStockTable)
        return Kind::stockReport;
    if (allowKotItems)
        return Kind::kot;
    if (allowGtcTable)
        return Kind::gtc;
    if (allowTokenSummary)
        return Kind::tokenSummary;
    if (allowTokenItems)
        return Kind::tokenReceipt;
    if (allowReturnItems || allowExchangeItems)
        return Kind::salesReturn;
    // Bills and estimates both set only allowBillItems, so the title has to tell them apart.
    // "Estimate Designer" lowercases to text containing "estimate" and gives the estimate; "Bill
    // Print Designer" does not and falls through. Rewording the estimate's title without that word
    // would make its reset load the bill layout.
    if (text_utils::toLowerAscii(title).find("estimate") != std::string::npos)
        return Kind::estimate;
    return Kind::billReceipt;
}
