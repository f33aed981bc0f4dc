#pragma once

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
// whole "-shm" file (left empty), and another process's connection, ours or
// SQLite's own, gets SQLITE_BUSY ("database is locked") instead of a log
// it would corrupt. The program runs once per user, so this costs nothing.
namespace sql_wal_index {

// The name of the SQLite VFS that keeps the index in memory.
inline constexpr const char* kVfsName = "pelmar-memory-wal-index";

// Registers the VFS over SQLite's default one, once, and makes it the
// default: every connection of this process opened afterwards, by this
// layer or straight through SQLite's own API, uses it. Runs when the
// library is loaded; later calls do nothing. Raises std::runtime_error when
// SQLite has no default VFS or refuses the registration.
void install();

} // namespace sql_wal_index
