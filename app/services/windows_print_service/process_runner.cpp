/*
 * Gives the process interface's virtual destructor its one definition.
 */
#include "services/windows_print_service/process_runner.h"

ProcessRunner::~ProcessRunner() = default;
