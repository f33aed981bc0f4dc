#pragma once

// One object of a type for each thread that asks for it, made on its first
// use and freed when the thread ends: the scratch space and lookup tables a
// thread keeps from one call to the next.
//
// A thread_local object with a destructor is not used for this: with the
// Windows compiler's emulated thread storage that destructor runs after the
// thread's storage has been given back, so it reads, and frees, through
// memory another thread may already hold, and the heap is corrupted now and
// then (a backup written at that moment came out damaged). Here the thread
// keeps only a plain pointer, and its end frees the object through the
// pointer's value alone.

#include <memory>

namespace thread_cache::detail {

// Has `free(object)` run when the calling thread ends. Raises bad_alloc when
// it cannot be arranged.
void freeAtThreadEnd(void (*free)(void*), void* object);

} // namespace thread_cache::detail

template <class T>
T& threadCache()
{
    thread_local T* object = nullptr;
    if (!object) {
        auto made = std::make_unique<T>();
        thread_cache::detail::freeAtThreadEnd([](void* owned) { delete static_cast<T*>(owned); }, made.get());
        object = made.release();
    }
    return *object;
}
