#include "support/printer_device.h"

#include <memory>

#include "support/cups_printer.h"

namespace orbilex {
namespace {

PrinterDevice* active = nullptr;

PrinterDevice& SystemPrinter() {
  static std::unique_ptr<PrinterDevice> printer = NewCupsPrinter();
  return *printer;
}

}  // namespace

PrinterDevice& ThePrinter() { return active != nullptr ? *active : SystemPrinter(); }
void SetPrinterDevice(PrinterDevice* replacement) { active = replacement; }

}  // namespace orbilex
