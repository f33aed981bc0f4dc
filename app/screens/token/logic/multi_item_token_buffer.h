#pragma once

#include "models/token_entry.h"

#include <vector>

// The lines collected on the token home page for one multi-item token.
struct MultiItemTokenBuffer
{
    std::vector<TokenItem> items;

    bool isEmpty() const { return items.empty(); }
    // An index outside the list is ignored.
    void removeAt(int index);
    void clear() { items.clear(); }
    // The line prices summed in order.
    double total() const;
};
