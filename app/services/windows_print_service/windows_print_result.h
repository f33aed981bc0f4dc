#pragma once

#include <string>

// The outcome of one Windows print step. The message is for people: "Sent to
// " and the printer on success, a readable reason otherwise.
struct WindowsPrintResult
{
    bool success = false;
    std::string message;

    bool operator==(const WindowsPrintResult&) const = default;
};
