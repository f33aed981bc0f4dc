#pragma once

#include <QObject>

// The light or dark appearance of the whole application, one instance for
// the process. The root view switches its theme on changed() and the
// dashboard rebuilds its colours.
class AppearanceService : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* kLightModeKey = "pelmarPcLightMode";

    static AppearanceService& instance();

    // Dark until load() finds the light appearance stored.
    bool isLightMode() const { return lightMode_; }

    // Reads the stored setting (a missing or unreadable one is dark) and
    // tells nobody: start-up runs it before any listener exists.
    void load();

    // When the value differs: sets it, emits changed(), then stores it.
    // Returns false only when the store could not be written; the listeners
    // have been told of the new value all the same, and it stays in effect
    // for this run.
    bool setLightMode(bool lightMode);
    bool toggle() { return setLightMode(!lightMode_); }

signals:
    void changed();

private:
    AppearanceService() = default;

    bool lightMode_ = false;
};
