#pragma once

#include <QFuture>
#include <QUrl>

#include <chrono>
#include <functional>

// A public endpoint that answers 204 with an empty body. A build may point
// the probe elsewhere with -DPELMAR_CONNECTIVITY_PROBE_URL="...", and the
// environment variable of that name does so when the program starts.
#ifndef PELMAR_CONNECTIVITY_PROBE_URL
#define PELMAR_CONNECTIVITY_PROBE_URL "https://connectivitycheck.gstatic.com/generate_204"
#endif

// A quick check that the internet can be reached, made before account
// operations so the user gets a plain "no internet" instead of a time-out.
class NetworkService
{
public:
    static constexpr const char* kProbeUrl = PELMAR_CONNECTIVITY_PROBE_URL;

    // True when the probe address answers 204 or 200 (a captive portal that
    // answers 200 still counts). Never fails: a time-out or any other error is
    // false. A result, either way, is reused for 3 seconds by every caller.
    // The request runs on the calling thread's event loop, which must be
    // running for the future to finish; attach continuations with
    // QFuture::then(context, ...).
    static QFuture<bool> hasInternet();
};

// Seams for tests: a local server instead of the public endpoint and a clock
// that can be moved on.
namespace network_service_detail {

using Clock = std::chrono::steady_clock;

// An empty address restores the built-in one.
void setProbeUrl(const QUrl& url);
// An empty function restores the steady clock.
void setClock(std::function<Clock::time_point()> clock);
void forgetRememberedResult();

} // namespace network_service_detail
