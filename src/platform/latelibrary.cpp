/*
 * Resolves symbols all or nothing: after the first miss no more are looked up, and the slots are
 * cleared before the library is closed.
 */
#include "platform/latelibrary.h"

#include <dlfcn.h>

bool openLateLibrary(const char* file, std::initializer_list<LateSymbol> symbols) {
    // RTLD_NOW makes undefined functions fail here, not at a later call.
    void* library = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    bool complete = library != nullptr;
    for (const LateSymbol& s : symbols) {
        *s.slot = complete ? dlsym(library, s.name) : nullptr;
        complete = complete && *s.slot;
    }
    if (complete) return true;  // kept open for the rest of the process
    for (const LateSymbol& s : symbols) *s.slot = nullptr;
    if (library) dlclose(library);
    return false;
}
