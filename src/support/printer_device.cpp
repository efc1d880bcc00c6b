#include "support/printer_device.h"

#include "support/platform_error.h"

namespace orbilex {
namespace {

// Stands in until the print service is reached: no printer is ever ready.
class UnreachablePrinter : public PrinterDevice {
 public:
  FailureCode Open() override { return kNoFailure; }
  FailureCode Write(std::string_view) override { return kDriveNotReady; }
  FailureCode EndReport() override { return kNoFailure; }
  void AbandonReport() override {}
};

UnreachablePrinter defaultPrinter;
PrinterDevice* active = &defaultPrinter;

}  // namespace

PrinterDevice& ThePrinter() { return *active; }
void SetPrinterDevice(PrinterDevice* replacement) { active = replacement != nullptr ? replacement : &defaultPrinter; }

}  // namespace orbilex
