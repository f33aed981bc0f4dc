#pragma once

// Hands the free memory of the C library's heaps back to the system, where
// the library can (glibc's malloc_trim); elsewhere it does nothing. glibc
// keeps what a program frees in the heap of the thread that allocated it,
// so a store replaced whole (a restored backup) would otherwise leave the
// old store's size resident until the program ends. It takes a few dozen
// milliseconds at a busy shop's size; call it once such a change is done.
void returnFreeHeapMemory();
