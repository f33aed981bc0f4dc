/*
 * Edits and sums the collected lines; each price counts once as it stands, not multiplied by
 * quantity.
 */
#include "screens/token/logic/multi_item_token_buffer.h"

void MultiItemTokenBuffer::removeAt(int index)
{
    if (index < 0 || index >= int(items.size()))
        return;
    items.erase(items.begin() + index);
}

double MultiItemTokenBuffer::total() const
{
    double sum = 0;
    for (const TokenItem& item : items)
        sum += item.price;
    return sum;
}
