#pragma once

#include <chrono>

namespace pelmar_test {

// The one time limit a test's wait has: what only a hang reaches, even on a
// machine busy with other work. A test waits for what it expects to happen,
// never for a fixed time, so how fast the machine is never decides whether it
// passes; speed is measured in bench/.
inline constexpr std::chrono::milliseconds kHangLimit{60000};
inline constexpr int kHangLimitMs = int(kHangLimit.count());

} // namespace pelmar_test
