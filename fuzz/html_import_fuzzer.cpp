// A file of any bytes imported as html (see import_fuzz.h for the rules).
#include "import_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return orbilex::FuzzImport(orbilex::ExchangeFormat::Html, data, size);
}
