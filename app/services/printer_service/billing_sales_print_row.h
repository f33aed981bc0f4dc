#pragma once

#include <string>

// One item of the printed sold items report.
struct BillingSalesPrintRow
{
    // 1 for the item sold most.
    int rank = 0;
    std::string name;
    double quantity = 0;
    double amount = 0;
    int billCount = 0;
};
