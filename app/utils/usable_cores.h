#pragma once

#include <cstddef>

// The cores this process may run on (its affinity, so a program started
// under `taskset` or with a Windows affinity mask counts only those), at
// least 1. Work split across threads sizes itself by this.
std::size_t usableCores();
