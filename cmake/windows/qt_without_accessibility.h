// Force-included into the Qt side of the Windows check. Its Windows Qt is
// built without accessibility (Debian's qt6-base source lacks the files that
// feature needs on Windows), so QWidget has no accessible name or
// description there. The texts still go on the widget, as dynamic properties
// of the same names, so the sources build unchanged; a screen reader gets
// nothing from such a build.
#pragma once

// The library's Qt-free sources get this header too, and the Qt-free test
// programs link their objects without Qt: Qt's version tag would make each
// such object ask for Qt Core.
#ifndef QT_NO_VERSION_TAGGING
#define QT_NO_VERSION_TAGGING
#endif
#include <QtGui/qtguiglobal.h>

#if !QT_CONFIG(accessibility)
#define setAccessibleName(name) setProperty("accessibleName", name)
#define setAccessibleDescription(text) setProperty("accessibleDescription", text)
#define accessibleName() property("accessibleName").toString()
#endif
