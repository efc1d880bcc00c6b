#pragma once
// The print service's client library, loaded when a report first goes to
// the printer rather than with the program: it brings in a long chain of
// libraries of its own (encryption, name lookup, the message bus) whose
// loading would otherwise slow every start of the program.
#include <cups/cups.h>

namespace orbilex {

#define ORBILEX_CUPS_FUNCTIONS(F)                                                                       \
  F(cupsCancelJob2) F(cupsCheckDestSupported) F(cupsCopyDestInfo) F(cupsCreateJob) F(cupsEncryption)   \
  F(cupsFinishDocument) F(cupsFreeDestInfo) F(cupsFreeDests) F(cupsGetNamedDest) F(cupsGetOption)      \
  F(cupsLastError) F(cupsServer) F(cupsSetPasswordCB2) F(cupsStartDocument) F(cupsWriteRequestData)    \
  F(httpClose) F(httpConnect2) F(httpFlushWrite) F(httpSetTimeout) F(ippPort)

// The library's functions the printer uses, under their own names.
struct CupsLibrary {
#define ORBILEX_CUPS_MEMBER(name) decltype(&::name) name = nullptr;
  ORBILEX_CUPS_FUNCTIONS(ORBILEX_CUPS_MEMBER)
#undef ORBILEX_CUPS_MEMBER
};

// Loads the library at the first call; nothing when it or one of its
// functions cannot be found, in which case no printer can be reached.
const CupsLibrary* Cups();

}  // namespace orbilex
