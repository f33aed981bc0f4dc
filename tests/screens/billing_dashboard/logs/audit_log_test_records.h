/*
 * Makes billing records for tests without a store. A builder fills a JSON object from its
 * arguments and fixed defaults, and record() parses it into a shared pointer to a const object.
 * Ids come from the arguments, so two records built with the same number or date share an id.
 */
#pragma once

// Small audit trail records for the logs page tests, read through the
// records' own JSON readers.

#include "screens/billing_dashboard/logs/logic/audit_log_lists.h"

#include <memory>
#include <string>
#include <vector>

namespace logs_test {

// The result points to const. A test that needs another value copies the object, or edits its
// toJson() output and passes that through here again.
template <class T>
BillingRecordPtr<T> record(const BillingJson& json)
{
    return std::make_shared<const T>(T::fromJson(json));
}

// Adds one swap log per time, in the order given, and each moves the whole total from cash paid to
// unpaid. Number 3 gives the id "b3".
inline BillingRecordPtr<BillingBill> swappedBill(int number, const std::string& createdAt,
                                                 std::vector<std::string> swapTimes, double total = 250)
{
    // Starts as an array, so a bill without swap times still gets an empty list.
    BillingJson logs = BillingJson::array();
    for (const std::string& time : swapTimes)
        logs.push_back({{"time", time}, {"oldStatus", "paid"}, {"oldCashPaid", total}, {"oldUpiPaid", 0},
                        {"newStatus", "unpaid"}, {"newCashPaid", 0}, {"newUpiPaid", 0}});
    return record<BillingBill>({{"id", "b" + std::to_string(number)}, {"billNumber", number}, {"slotNumber", 3},
                                {"createdAt", createdAt}, {"total", total}, {"status", "unpaid"},
                                {"paymentSwapLogs", logs}});
}

// The name doubles as product id. No line total is stored, just quantity and rate.
inline BillingJson returnLine(const std::string& name, double quantity, double rate = 10)
{
    return {{"productId", name}, {"productName", name}, {"quantity", quantity}, {"rate", rate}};
}

// The total is taken as given and not worked out from the items, and all of it counts as cash
// refund. The return belongs to bill 7 unless the JSON is edited.
inline BillingRecordPtr<BillingSalesReturn> salesReturn(const std::string& date, double total,
                                                        BillingJson items = BillingJson::array(),
                                                        BillingJson exchangeItems = BillingJson::array(),
                                                        double exchangeTotal = 0, std::string note = "")
{
    return record<BillingSalesReturn>({{"id", "r" + date}, {"date", date}, {"originalBillId", "b7"},
                                       {"originalBillNumber", 7}, {"items", items}, {"total", total},
                                       {"refundMode", "cash"}, {"cashRefund", total}, {"exchangeItems", exchangeItems},
                                       {"exchangeTotal", exchangeTotal}, {"note", note}});
}

inline BillingRecordPtr<BillingPurchaseReturn> purchaseReturn(const std::string& id, const std::string& date,
                                                              const std::string& refundMode, BillingJson items,
                                                              const std::string& invoice = "INV1",
                                                              const std::string& note = "")
{
    return record<BillingPurchaseReturn>({{"id", id}, {"date", date}, {"originalPurchaseId", "p1"},
                                          {"originalInvoiceNumber", invoice}, {"supplierId", "s1"},
                                          {"supplierName", "Ravi Traders"}, {"stockLocation", "godown"},
                                          {"items", items}, {"refundMode", refundMode}, {"note", note}});
}

// The two parts add up to the cancelled quantity, taken from a previous 4: 2 generated and 1 not
// generated give quantity 3 and new quantity 1. A sum above 4 would make the new quantity
// negative.
inline BillingRecordPtr<BillingKotCancelLog> kotLog(const std::string& time, int generated, int notGenerated,
                                                    const std::string& name = "Dosa")
{
    return record<BillingKotCancelLog>({{"id", "k" + time}, {"time", time}, {"slotNumber", 2}, {"productName", name},
                                        {"unit", "pcs"}, {"quantity", generated + notGenerated},
                                        {"generatedQuantity", generated}, {"notGeneratedQuantity", notGenerated},
                                        {"kotType", "Kitchen"}, {"previousQuantity", 4},
                                        {"newQuantity", 4 - generated - notGenerated}});
}

// A local time in March 2026, the month used in the tests' fixed date strings.
inline BillingDateTime day(int d, int hour = 10, int minute = 0)
{
    return BillingDateTime::local(2026, 3, d, hour, minute);
}

} // namespace logs_test
