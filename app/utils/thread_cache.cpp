#include "utils/thread_cache.h"

#include <cxxabi.h>

#include <new>

// The module's own handle, which ties what runs at a thread's end to this
// library, as the compiler does for thread_local objects.
#if defined(_WIN32)
extern "C" void* __dso_handle;
#else
extern "C" void* __dso_handle __attribute__((visibility("hidden")));
#endif

namespace thread_cache::detail {

void freeAtThreadEnd(void (*free)(void*), void* object)
{
    if (__cxxabiv1::__cxa_thread_atexit(free, object, &__dso_handle) != 0)
        throw std::bad_alloc();
}

} // namespace thread_cache::detail
