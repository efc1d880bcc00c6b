#include "support/cups_printer.h"

#include <sys/socket.h>

#include <cstring>
#include <string>

#include "support/cp437_glyphs.h"
#include "support/cups_library.h"
#include "support/platform_error.h"

namespace orbilex {
namespace {

constexpr int kConnectMilliseconds = 10000;
// How long one exchange with the print service may stall before it fails.
constexpr double kExchangeSeconds = 30.0;
// Leaving the program should not wait long on a service that has gone.
constexpr int kCancelConnectMilliseconds = 3000;

constexpr const char* kJobTitle = "Orbilex address list";
constexpr const char* kDocumentName = "address list";

// The program runs full screen: the print service must never prompt for a
// password on the terminal. Without one, a queue that asks for it refuses
// the job, which the probe reports as not ready.
const char* NoPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

// Nothing when the service cannot be reached, its library included. Every
// other use of the library follows a connection made here.
http_t* Connect(int milliseconds) {
  const CupsLibrary* cups = Cups();
  if (cups == nullptr) return nullptr;
  cups->cupsSetPasswordCB2(NoPassword, nullptr);
  http_t* http = cups->httpConnect2(cups->cupsServer(), cups->ippPort(), nullptr, AF_UNSPEC, cups->cupsEncryption(),
                                    1, milliseconds, nullptr);
  if (http != nullptr) cups->httpSetTimeout(http, kExchangeSeconds, nullptr, nullptr);
  return http;
}

Failure LastPrintFailure() { return Failure{FailureFromPrintStatus(Cups()->cupsLastError())}; }

bool Succeeded(ipp_status_t status) { return status <= IPP_STATUS_OK_EVENTS_COMPLETE; }

// A queue without a driver hands a job's bytes to its device as they are,
// so a printer there gets the report in code page 437, as on a parallel
// port. The scheduler reports the make and model of such a queue as
// "Local Raw Printer"; every other queue has a driver whose filters render
// a text document for its printer, and gets the report as UTF-8 text.
constexpr const char* kRawQueueModel = "Local Raw Printer";

bool IsRawQueue(const cups_dest_t& destination) {
  const char* model = Cups()->cupsGetOption("printer-make-and-model", destination.num_options, destination.options);
  return model != nullptr && std::strcmp(model, kRawQueueModel) == 0;
}

// Whether the queue's filters can render a text document. A queue whose
// driver cannot (no text filter is installed, or the driver takes only
// some other format) would refuse a text job once it is whole; it gets the
// bytes as they are, as a raw queue does.
bool TakesText(http_t* http, cups_dest_t* destination) {
  cups_dinfo_t* info = Cups()->cupsCopyDestInfo(http, destination);
  if (info == nullptr) return false;
  bool text = Cups()->cupsCheckDestSupported(http, destination, info, "document-format", CUPS_FORMAT_TEXT) != 0;
  Cups()->cupsFreeDestInfo(info);
  return text;
}

class CupsPrinter : public PrinterDevice {
 public:
  ~CupsPrinter() override { AbandonReport(); }

  Failure Open() override { return {}; }

  Failure Write(std::string_view bytes) override {
    // The probe: a report's first write starts its job.
    bool probe = job_ == 0;
    Failure failure = probe ? StartJob() : Failure{};
    if (!failure) failure = Send(bytes);
    if (failure && probe) AbandonReport();  // a failed probe leaves no job behind
    return failure;
  }

  Failure EndReport() override {
    if (job_ == 0) return {};
    Failure failure = Succeeded(Cups()->cupsFinishDocument(http_, destination_.c_str())) ? Failure{} : LastPrintFailure();
    if (!failure) {
      Disconnect();
      job_ = 0;
    } else {
      AbandonReport();
    }
    return failure;
  }

  void AbandonReport() override {
    // The document upload is cut off with the connection; the job itself is
    // then cancelled over a fresh one.
    Disconnect();
    if (job_ == 0) return;
    if (http_t* http = Connect(kCancelConnectMilliseconds)) {
      Cups()->cupsCancelJob2(http, destination_.c_str(), job_, 0);
      Cups()->httpClose(http);
    }
    job_ = 0;
  }

 private:
  Failure StartJob() {
    http_ = Connect(kConnectMilliseconds);
    if (http_ == nullptr) return Failure{kDriveNotReady};
    cups_dest_t* destination = Cups()->cupsGetNamedDest(http_, nullptr, nullptr);
    if (destination == nullptr) return Failure{kDriveNotReady};
    destination_ = destination->name;
    text_ = !IsRawQueue(*destination) && TakesText(http_, destination);
    Cups()->cupsFreeDests(1, destination);
    job_ = Cups()->cupsCreateJob(http_, destination_.c_str(), kJobTitle, 0, nullptr);
    if (job_ == 0) return LastPrintFailure();
    // A text document's character set is the request's, which the library
    // always gives as UTF-8.
    const char* format = text_ ? CUPS_FORMAT_TEXT : CUPS_FORMAT_RAW;
    if (Cups()->cupsStartDocument(http_, destination_.c_str(), job_, kDocumentName, format, 1) !=
        HTTP_STATUS_CONTINUE)
      return LastPrintFailure();
    return {};
  }

  // Hands the bytes to the job at once: nothing waits in the library's
  // buffer for the next write.
  Failure Send(std::string_view bytes) {
    if (bytes.empty()) return {};  // an empty piece would end the document
    std::string text;
    if (text_) {
      text = Cp437TextToUtf8(bytes);
      bytes = text;
    }
    if (Cups()->cupsWriteRequestData(http_, bytes.data(), bytes.size()) != HTTP_STATUS_CONTINUE)
      return LastPrintFailure();
    if (Cups()->httpFlushWrite(http_) < 0) return Failure{kWriteFault};
    return {};
  }

  void Disconnect() {
    if (http_ != nullptr) Cups()->httpClose(http_);
    http_ = nullptr;
  }

  http_t* http_ = nullptr;
  std::string destination_;
  bool text_ = false;  // the queue's driver renders text: the job is UTF-8 text
  int job_ = 0;        // 0 while no report is under way
};

}  // namespace

std::unique_ptr<PrinterDevice> NewCupsPrinter() { return std::make_unique<CupsPrinter>(); }

}  // namespace orbilex
