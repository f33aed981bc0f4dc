// Force-included into the Qt side of the Windows check. Its Windows Qt is
// built without accessibility (Debian's qt6-base source lacks the files that
// feature needs on Windows), so QWidget has no accessible name or
// description there. The texts still go on the widget, as dynamic properties
// of the same names, so the sources build unchanged; a screen reader gets
// nothing from such a build.
#pragma once

#include <QtGui/qtguiglobal.h>

#if !QT_CONFIG(accessibility)
#define setAccessibleName(name) setProperty("accessibleName", name)
#define setAccessibleDescription(text) setProperty("accessibleDescription", text)
#define accessibleName() property("accessibleName").toString()
#endif
