#pragma once
// A print scheduler of the test's own: a cupsd with its configuration, spool
// and logs in a fresh folder, listening only on a local socket there, with
// three queues whose device hands every job's bytes back to the test: a raw
// queue (no driver: the device gets a job's document as it is), a queue
// with the PDF printer driver of cups-filters, whose filters make every
// text document a PDF, and a queue whose driver takes only PNG images, for
// which no filter renders text. The print-service library of the test process is
// pointed at that socket (and kept from the user's own settings) while the
// object lives, whether or not the scheduler is running. A watchdog ends the
// test process, scheduler and all, should a test hang.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace orbilex::testkit {

enum class QueueKind { Raw, Driver, ImageDriver };

struct QueueSettings {
  bool accepting = true;                // the queues take new jobs
  bool isDefault = true;                // the server has a default destination,
  QueueKind defaultKind = QueueKind::Raw;  // this one of the three
};

class PrintScheduler {
 public:
  explicit PrintScheduler(QueueSettings settings = {});
  ~PrintScheduler();
  PrintScheduler(const PrintScheduler&) = delete;
  PrintScheduler& operator=(const PrintScheduler&) = delete;

  // Starts the scheduler and waits until it answers on its socket. On
  // failure, problem says why (with the scheduler's log).
  bool Start(std::string& problem);
  // Stops a running scheduler and waits for it to end.
  void Stop();

  // The bytes of every job the queues' device has received, in job order.
  std::vector<std::string> Output() const;
  // The document of every job as the scheduler received it, before any
  // filter, in job order.
  std::vector<std::string> Documents() const;
  // Waits until at least that many jobs have been received, or the limit.
  std::vector<std::string> WaitForOutput(std::size_t jobs,
                                         std::chrono::milliseconds limit = std::chrono::seconds(20)) const;
  // What the scheduler has so far spooled of the job it is receiving.
  std::string Spooled() const;
  // Waits until the spooled bytes are the expected ones, or the limit;
  // returns the last seen.
  std::string WaitForSpooled(const std::string& expected,
                             std::chrono::milliseconds limit = std::chrono::seconds(5)) const;
  // The state (IPP job-state) of every job the scheduler knows, in job order.
  std::vector<int> JobStates() const;
  // The queue and document format of every job the scheduler knows, in job
  // order, as "queue format".
  std::vector<std::string> JobFormats() const;

  std::string Log() const;
  const std::string& Folder() const { return folder_; }
  static constexpr const char* kQueueName = "orbilex-test";        // the raw queue
  static constexpr const char* kDriverQueueName = "orbilex-pdf";  // the queue with a driver
  static constexpr const char* kImageQueueName = "orbilex-png";   // the one whose driver takes no text

 private:
  void WriteConfiguration(const QueueSettings& settings);
  std::string folder_;
  pid_t pid_ = -1;
  std::vector<std::pair<std::string, std::optional<std::string>>> savedEnvironment_;
};

}  // namespace orbilex::testkit
