#pragma once

#include <string>

// Where SQLite keeps the index of a database's write-ahead log: in this
// process's own memory, shared by every connection of the process to the
// same database file, rather than in the "-shm" file beside the database
// mapped into memory.
//
// A mapped file page is given its disk space when it is first written
// through the map, not when the file is made longer, and a disk that cannot
// give it ends the program (SIGBUS; on Windows an in-page error) where a
// write would have failed with "disk is full". SQLite makes the file longer
// by writing one byte into each 4 KiB page, which on a file system of 1 KiB
// blocks (ext4 on a small disk or USB stick) leaves three blocks of every
// page unallocated: a nearly full disk then ends the program in the middle of
// a commit. In memory the index can only run out of memory, which SQLite
// reports as an error.
//
// The index is rebuilt from the log when the first connection of a process
// opens the file (as SQLite does after the last process closed it), so
// nothing that is stored changes. A second process cannot share the index:
// while a process has it in use, that process holds a write lock over the
// whole "-shm" file (left empty). A store held by another process is
// refused, never read stale: whoever comes second, ours or SQLite's own
// (a second copy of the program, SQLite's command line, a database
// viewer), is refused. Our own layer gets SQLITE_BUSY ("database is
// locked") at once, whatever its busy timeout, as the database file opens;
// SQLite's own shared memory retries its lock of the file and then fails
// with SQLITE_PROTOCOL ("locking protocol"), some ten seconds later.
// Neither ever reads a log whose index it cannot see. A "-shm" file this
// process may not open for writing (another user's, or a run with other
// rights left it), or may not make (a folder it may not write in, a
// read-only disk), refuses the open as well, with kIndexFileNotWritable:
// the file holds no data, but without it no process can keep the others
// off the log. The program runs once per user, so this costs nothing.

namespace sql_wal_index {

// The name of the SQLite VFS that keeps the index in memory.
inline constexpr const char* kVfsName = "pelmar-memory-wal-index";

// The extended result code of an open refused because the database's
// "-shm" file cannot be opened for writing: SQLite's own code for a shared
// memory file a process may not write (SQLITE_READONLY_CANTINIT).
inline constexpr int kIndexFileNotWritable = 8 | (5 << 8);

// Registers the VFS over SQLite's default one, once, and makes it the
// default: every connection of this process opened afterwards, by this
// layer or straight through SQLite's own API, uses it. Runs when the
// library is loaded; later calls do nothing. Raises std::runtime_error when
// SQLite has no default VFS or refuses the registration.
void install();

// Whether another process holds the database at `databasePath`: it has the
// "-shm" file beside it locked, as a process using this VFS or SQLite's own
// shared memory does for as long as it has the file open; on Windows also
// when it has the database file or the "-shm" file open without letting
// others write it (a backup or a sync tool). False while this process has
// the file open itself, and when nothing can be looked at. Takes no lock of
// its own.
bool heldByAnotherProcess(const std::string& databasePath);

} // namespace sql_wal_index
