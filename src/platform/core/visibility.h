#pragma once

// What a shared build of the libraries exports. The libraries are compiled with hidden symbols, so only the
// classes and functions marked FOLIO_EXPORT (the interface declared in the installed headers) are visible
// to programs; everything a source file keeps to itself stays inside its library. In a static build the
// mark changes nothing.
#if defined(__GNUC__) || defined(__clang__)
#define FOLIO_EXPORT __attribute__((visibility("default")))
#else
#define FOLIO_EXPORT
#endif
