/*
 * Hands out the replacement device if one is set, otherwise a CUPS printer built on first use and
 * kept from then on. The replacement stays owned by its setter.
 */
#include "support/printer_device.h"

#include <memory>

#include "support/cups_printer.h"
#include "support/present_hook.h"

namespace orbilex {
namespace {

PrinterDevice* active = nullptr;

PrinterDevice& SystemPrinter() {
  static std::unique_ptr<PrinterDevice> printer = NewCupsPrinter();
  return *printer;
}

}  // namespace

PrinterDevice& ThePrinter() {
  PresentBeforeWaiting();  // the printer may keep the user waiting
  return active != nullptr ? *active : SystemPrinter();
}
void SetPrinterDevice(PrinterDevice* replacement) { active = replacement; }

}  // namespace orbilex
