#pragma once

#include "models/token_entry.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

// The stored token state as one value: every token in issue order and the
// keys (yyyy-MM-dd) of the closed date cycles. The tokens are shared
// objects: a screen that is handed the list changes the same tokens its
// opener saves.
struct TokenStoreSnapshot
{
    std::vector<std::shared_ptr<TokenEntry>> entries;
    std::set<std::string> closedDateKeys;
};
