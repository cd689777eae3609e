#pragma once
// A shared library opened when it is first needed rather than by the loader at every start:
// each one costs every start-up its own dependencies. Callers keep a table of its functions.

#include <initializer_list>

struct LateSymbol {
    const char* name;
    void** slot;
};

// Opens the library by file name and fills every slot. When the library or any of the symbols
// is missing, closes it again, leaves every slot null and gives false.
bool openLateLibrary(const char* file, std::initializer_list<LateSymbol> symbols);

// A table of the library's functions, each member named and typed as the function its header
// declares:
//   #define CURL_FUNCTIONS(X) X(curl_easy_init) X(curl_easy_cleanup)
//   LATE_LIBRARY_TABLE(CurlApi, "libcurl.so.4", CURL_FUNCTIONS);
// gives struct CurlApi, whose get() is the filled table, or null when it cannot be had. Safe
// from any thread: the first call loads, later ones only read.
#define LATE_LIBRARY_MEMBER(f) decltype(&::f) f = nullptr;
#define LATE_LIBRARY_SYMBOL(f) LateSymbol{#f, reinterpret_cast<void**>(&table.f)},
#define LATE_LIBRARY_TABLE(Table, file, FUNCTIONS)                                                      \
    struct Table {                                                                                      \
        FUNCTIONS(LATE_LIBRARY_MEMBER)                                                                  \
        static const Table* get() {                                                                     \
            static const Table* const loaded = []() -> const Table* {                                  \
                static Table table;                                                                     \
                return openLateLibrary(file, {FUNCTIONS(LATE_LIBRARY_SYMBOL)}) ? &table : nullptr;       \
            }();                                                                                        \
            return loaded;                                                                              \
        }                                                                                               \
    }
