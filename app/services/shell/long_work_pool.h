#pragma once

class QThreadPool;

// The threads of long or blocking work: saves, backups, restores' reading,
// prints and their waits, printer lists, PIN hashing. Such work never runs
// on QThreadPool::globalInstance(): the catalogue search runs there, and
// Qt's raster engine fills large areas on it while the UI thread waits, so
// a print to a printer that does not answer would otherwise hold up the
// counter's search and freeze the window's painting.
//
// Run work here with QtConcurrent::run(longWorkPool(), ...). A piece of work
// that finds no idle thread gets a new one, so none waits behind another (a
// save never waits behind a stuck print); an idle thread ends after Qt's
// usual half minute. The application object's end waits for the work still
// running, as it waits for the global pool.
QThreadPool* longWorkPool();
