/*
 * Builds checkout bar callbacks that append to one shared list, so a test can press buttons and
 * compare the list with the order it expects.
 */
#pragma once

#include "screens/billing_dashboard/home/billing_checkout_bar.h"

#include <QString>

#include <string>
#include <vector>

namespace pelmar_test {

// Checkout bar actions that write down what the bar asked for, in order: an
// action's name, the discount type chosen, "guide <title>" for a guide.
struct RecordedBarActions
{
    std::vector<QString> ran;

    // The callbacks hold `this`, so the object must outlive the returned actions and stay in
    // place; those of a copied object still write to the first one's `ran`.
    billing_dashboard_screen::BillingCheckoutBarActions make()
    {
        billing_dashboard_screen::BillingCheckoutBarActions actions;
        // Keeps the pointer, not the text, so pass string literals.
        const auto record = [this](const char* name) {
            return [this, name] { ran.push_back(QString::fromUtf8(name)); };
        };
        actions.changeDiscountType = [this](const std::string& type) { ran.push_back(QString::fromStdString(type)); };
        // Typing a discount leaves no entry.
        actions.discountTextChanged = [](const QString&) {};
        actions.estimate = record("estimate");
        actions.token = record("token");
        actions.kot = record("kot");
        actions.transferPrintOnly = record("print only");
        actions.transferSave = record("save");
        actions.transferSaveAndPrint = record("save and print");
        actions.shift = record("shift");
        actions.merge = record("merge");
        actions.paid = record("paid");
        actions.credit = record("credit");
        actions.collect = record("collect");
        actions.showGuide = [this](const billing_dashboard_screen::GuideInfo& guide) {
            ran.push_back("guide " + guide.title);
        };
        return actions;
    }
};

} // namespace pelmar_test
