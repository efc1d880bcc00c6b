#pragma once
// The printer output channel. It is opened once at start-up, which tests no
// printer; whether a printer is there shows only when a report writes to it.
#include <string_view>

#include "support/failure.h"

namespace orbilex {

class PrinterDevice {
 public:
  virtual ~PrinterDevice() = default;
  // Done once at start-up; tests nothing.
  virtual Failure Open() = 0;
  // Hands the bytes to the printer as one write operation; nothing is kept
  // back from one write to the next.
  virtual Failure Write(std::string_view bytes) = 0;
  // The report written since the first write is complete.
  virtual Failure EndReport() = 0;
  // The program stops with a report unfinished.
  virtual void AbandonReport() = 0;
};

// The program's printer: the system's default print queue, unless a test has
// put another device in its place.
PrinterDevice& ThePrinter();
void SetPrinterDevice(PrinterDevice* replacement);

}  // namespace orbilex
