#pragma once

#include <QtCore/qglobal.h>

class QWidget;

#if defined(PELMAR_APP_LIBRARY)
#define PELMAR_APP_EXPORT Q_DECL_EXPORT
#else
#define PELMAR_APP_EXPORT Q_DECL_IMPORT
#endif

// The one entry the host resolves by name after loading the library. The host
// passes its command-line arguments after the program name; the application
// does not use them. Returns the root view, owned by the caller, or null when
// start-up failed.
extern "C" PELMAR_APP_EXPORT QWidget* pelmarAppMain(int argc, const char* const* argv);

// The exported symbol name, shared with the host so the two cannot drift.
inline constexpr const char* kPelmarAppEntrySymbol = "pelmarAppMain";
