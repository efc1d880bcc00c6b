#pragma once
// The printer as the user's default queue of the system's print service.
#include <memory>

#include "support/printer_device.h"

namespace orbilex {

// A printer device on the default destination of the print service. Opening
// it tests nothing. The first write of a report starts one job, so that
// whether the queue can take the report shows at that write (the probe);
// every write is handed to the job at once; EndReport completes the job and
// AbandonReport cancels an unfinished one. A queue with a driver that takes
// text gets the report as UTF-8 text (text/plain), line ends kept, for its
// filters to render; a queue without a driver (a raw queue), or one whose
// driver takes no text, gets the code-page-437 bytes unchanged.
std::unique_ptr<PrinterDevice> NewCupsPrinter();

}  // namespace orbilex
