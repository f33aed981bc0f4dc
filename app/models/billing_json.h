#pragma once

#include <nlohmann/json.hpp>

// Every JSON document of the billing store keeps its key order and the
// difference between integers and reals, so records are read and written
// through the ordered flavour.
using BillingJson = nlohmann::ordered_json;
