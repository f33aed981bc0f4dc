/*
 * Builds the progress line from the trimmed printer name, so a name made only of spaces also reads
 * as "printer".
 */
#include "screens/billing_dashboard/home/logic/print_progress_text.h"

#include "utils/text_utils.h"

namespace billing_home {

std::string printProgressMessage(std::string_view document, std::string_view printerName)
{
    const std::string name = text_utils::trim(printerName);
    return "Sending " + std::string(document) + " to " + (name.empty() ? std::string("printer") : name) + "...";
}

} // namespace billing_home
