/*
 * Gives one answer for every kind, so the parameter stays unnamed.
 */
#include "services/printer_service/built_in_design_layout.h"

std::string builtInDesignLayout(PrintLayoutKind)
{
    return {};
}
