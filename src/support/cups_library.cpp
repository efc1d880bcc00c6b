/*
 * Resolves the print library's functions at run time into one table, which is handed out only when
 * complete.
 */
#include "support/cups_library.h"

#include <dlfcn.h>

#include <optional>

namespace orbilex {
namespace {

std::optional<CupsLibrary> Load() {
  void* library = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return std::nullopt;
  CupsLibrary cups;
  bool complete = true;
#define ORBILEX_CUPS_RESOLVE(name)                                              \
  cups.name = reinterpret_cast<decltype(&::name)>(::dlsym(library, #name)); \
  complete = complete && cups.name != nullptr;
  // Expands to one lookup per listed name, so a function added to the list is declared and
  // resolved together.
  ORBILEX_CUPS_FUNCTIONS(ORBILEX_CUPS_RESOLVE)
#undef ORBILEX_CUPS_RESOLVE
  if (!complete) return std::nullopt;  // the library stays loaded: unloading it is not safe
  return cups;
}

}  // namespace

const CupsLibrary* Cups() {
  // Load runs once; a failure is kept too, so later calls do not try again.
  static const std::optional<CupsLibrary> loaded = Load();
  return loaded ? &*loaded : nullptr;
}

}  // namespace orbilex
