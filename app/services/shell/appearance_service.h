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

    // When the value differs: stores it, then sets it and emits changed().
    // False when the store could not be written: the appearance then stays
    // the stored one and no listener is told, so the screen never shows an
    // appearance the next start would undo.
    bool setLightMode(bool lightMode);
    bool toggle() { return setLightMode(!lightMode_); }

    static constexpr const char* kNotSavedMessage = "Appearance not saved. Please try again.";

signals:
    void changed();

private:
    AppearanceService() = default;

    bool lightMode_ = false;
};
