/*
 * Runs a private cupsd out of a temporary folder and learns what it did mostly from the files it
 * leaves there. The constructor lays out the folder, writes the configuration and points the
 * environment at the socket; Start forks the daemon and polls that socket; the destructor stops
 * it, restores the environment and deletes the folder. Output, Spooled, Documents and Log read
 * files and need no running daemon, while JobStates and JobFormats ask it through the CUPS
 * library. Environment, alarm and watched process id belong to the whole process, so two objects
 * alive at once would disturb each other.
 */
#include "testkit/print_scheduler.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>
#include <utility>

namespace orbilex::testkit {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The longest a test with a scheduler may take before the watchdog ends it.
constexpr unsigned kWatchdogSeconds = 90;

// Lets the signal handler reach the scheduler without an object. It goes back to -1 once the
// process has been waited for, because the system may then give the number to another process.
volatile pid_t watchedScheduler = -1;

// As a signal handler this may use only async-signal-safe calls, hence write, kill and _exit
// instead of streams and exit. No destructor runs, so the temporary folder stays behind.
void WatchdogExpired(int) {
  static const char message[] = "print scheduler test: time limit exceeded, stopping\n";
  ssize_t ignored = ::write(STDERR_FILENO, message, sizeof message - 1);
  (void)ignored;
  // The test also keeps -1 away from kill, which would take it as every process the caller may
  // signal.
  if (watchedScheduler > 0) ::kill(watchedScheduler, SIGKILL);
  ::_exit(124);
}

void WriteText(const fs::path& path, const std::string& text, fs::perms permissions) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  // The mode is set last and replaces whatever the umask left, which is how the capture script
  // gets its execute bit.
  fs::permissions(path, permissions);
}

// A file that cannot be opened reads as empty, so Log also works before cupsd has created its
// error log.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string FindScheduler() {
  for (const char* candidate : {"/usr/sbin/cupsd", "/usr/local/sbin/cupsd", "/sbin/cupsd"})
    if (::access(candidate, X_OK) == 0) return candidate;
  return {};
}

// Only a successful connect proves that the daemon listens; a missing socket file and a refused
// connection both count as not yet.
bool SocketAnswers(const std::string& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The structure is zeroed and its last byte never written, so the path stays terminated. The
  // folder's 24 characters and "/sock" make 29, well within the 108 bytes Linux offers.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  bool answered = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return answered;
}

// The queue's device: every job's bytes land in a file named by the job's
// number, which appears only when the job is complete.
// Jobs start their filters and device through the system's helper.
constexpr const char* kJobHelper = "/usr/lib/cups/daemon/cups-exec";
// The filters, and the driver of the queue that has one: cups-filters' PDF
// printer, whose output is the PDF that its text filter makes.
constexpr const char* kFilters = "/usr/lib/cups/filter";
constexpr const char* kTextFilter = "/usr/lib/cups/filter/texttopdf";
constexpr const char* kPdfPrinterDriver = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";
// A driver that hands PNG images to the device and takes nothing else.
constexpr const char* kImagePrinterDriver = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "ORBPNG.PPD"
*Manufacturer: "Orbilex"
*Product: "(Orbilex test image printer)"
*ModelName: "Orbilex test image printer"
*ShortNickName: "Orbilex test image printer"
*NickName: "Orbilex test image printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*cupsVersion: 2.4
*cupsFilter2: "image/png image/png 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
)PPD";

const char* QueueName(QueueKind kind) {
  switch (kind) {
    case QueueKind::Raw: return PrintScheduler::kQueueName;
    case QueueKind::Driver: return PrintScheduler::kDriverQueueName;
    case QueueKind::ImageDriver: return PrintScheduler::kImageQueueName;
  }
  return "";
}

// With no arguments the script lists its device, as CUPS asks of a backend. For a job, the first
// argument is the number and a sixth, if present, the file to read; otherwise the data comes on
// standard input. The rename within one folder is a single step, so Output never meets half a job
// under its final name, and a failed copy exits before it.
constexpr const char* kCaptureBackend = R"(#!/bin/sh
if [ $# -eq 0 ]; then echo 'direct capture "Unknown" "Orbilex test capture"'; exit 0; fi
folder=${DEVICE_URI#capture:}
if [ $# -ge 6 ]; then cat "$6" > "$folder/job-$1.part"; else cat > "$folder/job-$1.part"; fi || exit 1
mv "$folder/job-$1.part" "$folder/job-$1"
)";

}  // namespace

// The environment is changed only after the folder and configuration are complete: no destructor
// runs for a constructor that throws, so nothing would restore it.
PrintScheduler::PrintScheduler(QueueSettings settings) {
  // A short path: the socket's name must fit a socket address.
  std::string pattern = "/tmp/orbilex-cups-XXXXXX";
  // mkdtemp replaces the X characters in place, so the pattern must be a writable string.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  folder_ = pattern;
  WriteConfiguration(settings);

  // The library of this process talks to this scheduler only, and reads no
  // settings of the user's or the system's.
  auto set = [this](const char* name, const std::string& value) {
    const char* old = std::getenv(name);
    // The old value is copied before setenv can invalidate the pointer. An empty optional means
    // the variable was not set, which differs from being set to an empty string.
    savedEnvironment_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
    if (value.empty())
      ::unsetenv(name);
    else
      ::setenv(name, value.c_str(), 1);
  };
  set("CUPS_SERVER", folder_ + "/sock");
  set("CUPS_SERVERROOT", folder_ + "/client");
  set("HOME", folder_ + "/client");
  set("LPDEST", "");
  set("PRINTER", "");
  // Null drops any server chosen earlier, so the library goes back to its default, now taken from
  // CUPS_SERVER.
  cupsSetServer(nullptr);

  // Cleared before the handler is installed, so an early alarm cannot signal a process of an
  // earlier object.
  watchedScheduler = -1;
  struct sigaction action {};
  action.sa_handler = WatchdogExpired;
  ::sigaction(SIGALRM, &action, nullptr);
  ::alarm(kWatchdogSeconds);
}

void PrintScheduler::WriteConfiguration(const QueueSettings& settings) {
  fs::path base(folder_);
  for (const char* sub : {"bin/backend", "bin/daemon", "spool/temp", "log", "cache", "ppd", "out", "client"})
    fs::create_directories(base / sub);
  // ServerBin names a single root for helpers, filters and backends. Linking the installed helper
  // and filters into it while keeping an own backend folder leaves capture as the only device
  // cupsd finds there.
  fs::create_symlink(kJobHelper, base / "bin/daemon/cups-exec");
  fs::create_symlink(kFilters, base / "bin/filter");
  std::error_code missing;  // reported by Start
  // cupsd finds a queue's driver by the queue's name, so the copy is called orbilex-pdf.ppd.
  fs::copy_file(kPdfPrinterDriver, base / "ppd" / (std::string(kDriverQueueName) + ".ppd"), missing);
  WriteText(base / "ppd" / (std::string(kImageQueueName) + ".ppd"), kImagePrinterDriver,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  // Owner-only, so that a scheduler running as root runs it as root too.
  WriteText(base / "bin/backend/capture", kCaptureBackend, fs::perms::owner_all);

  // PreserveJobFiles keeps documents in the spool after printing, which Documents depends on.
  // MaxLogSize 0 turns log rotation off, so Log finds all messages in one file.
  WriteText(base / "cupsd.conf",
            "Listen " + folder_ + "/sock\n"
            "Browsing Off\n"
            "BrowseLocalProtocols none\n"
            "LogLevel info\n"
            "MaxLogSize 0\n"
            "PreserveJobFiles Yes\n"
            "<Policy default>\n<Limit All>\nOrder Allow,Deny\n</Limit>\n</Policy>\n",
            fs::perms::owner_read | fs::perms::owner_write);
  // RequestRoot is the folder that Spooled and Documents search, and ErrorLog the file that Log
  // reads; a path changed here must be changed there too.
  WriteText(base / "cups-files.conf",
            "ServerRoot " + folder_ + "\n"
            "StateDir " + folder_ + "\n"
            "ServerBin " + folder_ + "/bin\n"
            "CacheDir " + folder_ + "/cache\n"
            "DataDir /usr/share/cups\n"
            "RequestRoot " + folder_ + "/spool\n"
            "TempDir " + folder_ + "/spool/temp\n"
            "AccessLog " + folder_ + "/log/access_log\n"
            "ErrorLog " + folder_ + "/log/error_log\n"
            "PageLog " + folder_ + "/log/page_log\n"
            "Printcap " + folder_ + "/printcap\n",
            fs::perms::owner_read | fs::perms::owner_write);
  std::string queues;
  for (QueueKind kind : {QueueKind::Raw, QueueKind::Driver, QueueKind::ImageDriver}) {
    // At most one queue becomes the default. With defaultKind Driver, orbilex-pdf gets a
    // DefaultPrinter block and the other two get Printer; with isDefault false all three get
    // Printer.
    std::string tag = settings.isDefault && settings.defaultKind == kind ? "DefaultPrinter" : "Printer";
    queues += "<" + tag + " " + QueueName(kind) + ">\n"
              "DeviceURI capture:" + folder_ + "/out\n"
              "State Idle\n"
              "Accepting " + (settings.accepting ? "Yes" : "No") + "\n"
              "</" + tag + ">\n";
  }
  WriteText(base / "printers.conf", queues, fs::perms::owner_read | fs::perms::owner_write);
  fs::permissions(base / "out", fs::perms::all);
}

// Installation is checked before the fork, so a missing package is reported by name. Call it only
// while no scheduler runs, since pid_ holds one process.
bool PrintScheduler::Start(std::string& problem) {
  std::string scheduler = FindScheduler();
  if (scheduler.empty()) {
    problem = "cupsd is not installed (scripts/setup installs cups-daemon)";
    return false;
  }
  if (::access(kJobHelper, X_OK) != 0) {
    problem = std::string(kJobHelper) + " is missing (scripts/setup installs cups-daemon)";
    return false;
  }
  // Testing the copy in the folder, not the installed driver, also catches a copy that failed in
  // the constructor.
  if (::access(kTextFilter, X_OK) != 0 || !fs::exists(fs::path(folder_) / "ppd" / (std::string(kDriverQueueName) + ".ppd"))) {
    problem = std::string(kTextFilter) + " or " + kPdfPrinterDriver + " is missing (scripts/setup installs cups-filters)";
    return false;
  }
  // These strings are built before the fork so that the child need not allocate memory, which
  // could deadlock if another thread held the heap's lock at that moment.
  std::string log = folder_ + "/log/stdout";
  std::string conf = folder_ + "/cupsd.conf";
  std::string files = folder_ + "/cups-files.conf";
  pid_t pid = ::fork();
  if (pid < 0) {
    problem = "fork failed";
    return false;
  }
  // The child never returns into the test. The -f option keeps cupsd in the foreground, so the
  // forked process id stays the right one to watch, and its own process group keeps a Ctrl-C at
  // the test's terminal from reaching it. If exec fails, _exit skips the exit handlers and buffers
  // copied from the parent.
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test
    ::setpgid(0, 0);
    int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) {
      ::dup2(out, STDOUT_FILENO);
      ::dup2(out, STDERR_FILENO);
    }
    int none = ::open("/dev/null", O_RDONLY);
    if (none >= 0) ::dup2(none, STDIN_FILENO);
    ::execl(scheduler.c_str(), "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  pid_ = pid;
  watchedScheduler = pid;

  auto deadline = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < deadline) {
    int status = 0;
    // Checked before the socket, so that a daemon that dies at once is reported with its log
    // instead of after 20 seconds. waitpid gives 0 while it still runs.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      watchedScheduler = -1;
      problem = "cupsd ended at start-up:\n" + Log();
      return false;
    }
    if (SocketAnswers(folder_ + "/sock")) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  problem = "cupsd did not answer within 20 s:\n" + Log();
  Stop();
  return false;
}

// Does nothing when no process is held, so the destructor may call it after a test already has.
// SIGTERM allows an orderly end; after 10 seconds SIGKILL forces one.
void PrintScheduler::Stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  auto deadline = Clock::now() + std::chrono::seconds(10);
  int status = 0;
  // Leaves the loop on the process id, when the child has been reaped, and also on -1, when there
  // is nothing to wait for.
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    if (Clock::now() >= deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  pid_ = -1;
  watchedScheduler = -1;
}

// The scheduler must end before its folder is deleted, or it could still write there. The alarm is
// cancelled only after Stop, so the watchdog covers a hanging shutdown as well.
PrintScheduler::~PrintScheduler() {
  Stop();
  ::alarm(0);
  for (auto it = savedEnvironment_.rbegin(); it != savedEnvironment_.rend(); ++it) {
    if (it->second)
      ::setenv(it->first.c_str(), it->second->c_str(), 1);
    else
      ::unsetenv(it->first.c_str());
  }
  cupsSetServer(nullptr);
  std::error_code ignored;
  // The owner's rights are added to a folder before the walk enters it, so that remove_all can
  // list and empty it.
  for (auto& entry : fs::recursive_directory_iterator(folder_, ignored))
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(folder_, ignored);
}

std::vector<std::string> PrintScheduler::Output() const {
  std::vector<std::pair<long, std::string>> jobs;
  std::error_code ignored;
  for (auto& entry : fs::directory_iterator(folder_ + "/out", ignored)) {
    std::string name = entry.path().filename().string();
    // Skips files still being written, such as job-3.part. The number starts after the four
    // characters of the prefix, so job-12 gives 12.
    if (name.rfind("job-", 0) != 0 || name.find('.') != std::string::npos) continue;
    jobs.emplace_back(std::atol(name.c_str() + 4), ReadText(entry.path()));
  }
  // Sorting by number puts job 2 before job 10, which sorting by name would not.
  std::sort(jobs.begin(), jobs.end());
  std::vector<std::string> bytes;
  for (auto& job : jobs) bytes.push_back(std::move(job.second));
  return bytes;
}

// Looks once before the clock matters, so even a limit of zero returns what is there. On a timeout
// the result is shorter than asked, and the caller has to check its size.
std::vector<std::string> PrintScheduler::WaitForOutput(std::size_t jobs, std::chrono::milliseconds limit) const {
  auto deadline = Clock::now() + limit;
  std::vector<std::string> received = Output();
  while (received.size() < jobs && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    received = Output();
  }
  return received;
}

std::string PrintScheduler::Spooled() const {
  std::string bytes;
  std::error_code ignored;
  // A document being received is spooled under a number of eight hex digits.
  for (auto& entry : fs::directory_iterator(folder_ + "/spool", ignored)) {
    std::string name = entry.path().filename().string();
    // The length keeps out finished documents, whose names have ten characters.
    if (name.size() == 8 && name.find_first_not_of("0123456789abcdef") == std::string::npos)
      bytes += ReadText(entry.path());
  }
  return bytes;
}

std::string PrintScheduler::WaitForSpooled(const std::string& expected, std::chrono::milliseconds limit) const {
  auto deadline = Clock::now() + limit;
  std::string spooled = Spooled();
  // Needs exact equality: surplus bytes keep it waiting until the limit and then show up in the
  // result.
  while (spooled != expected && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    spooled = Spooled();
  }
  return spooled;
}

namespace {

// What the scheduler tells of every job, in job order.
template <typename Fact>
auto EveryJob(Fact fact) {
  // The element type is whatever fact returns for a job, found without calling it: int for
  // JobStates, a string for JobFormats.
  std::vector<decltype(fact(std::declval<const cups_job_t&>()))> facts;
  cups_job_t* jobs = nullptr;
  int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
  // The count is -1 when the request fails; max turns that into an empty range, the loop below
  // does not run, and the result is empty.
  std::sort(jobs, jobs + std::max(count, 0), [](const cups_job_t& a, const cups_job_t& b) { return a.id < b.id; });
  for (int i = 0; i < count; ++i) facts.push_back(fact(jobs[i]));
  // The jobs' strings are freed here, so a fact must own its data, as the strings built by
  // JobFormats do.
  cupsFreeJobs(count, jobs);
  return facts;
}

}  // namespace

std::vector<int> PrintScheduler::JobStates() const {
  return EveryJob([](const cups_job_t& job) { return static_cast<int>(job.state); });
}

std::vector<std::string> PrintScheduler::JobFormats() const {
  return EveryJob([](const cups_job_t& job) {
    return std::string(job.dest != nullptr ? job.dest : "?") + " " + (job.format != nullptr ? job.format : "?");
  });
}

std::vector<std::string> PrintScheduler::Documents() const {
  // A received document is kept as d, the job's number in five digits, and
  // the document's in three ("d00001-001").
  std::vector<std::pair<std::string, std::string>> documents;
  std::error_code ignored;
  for (auto& entry : fs::directory_iterator(folder_ + "/spool", ignored)) {
    std::string name = entry.path().filename().string();
    if (name.size() == 10 && name[0] == 'd' && name[6] == '-') documents.emplace_back(name, ReadText(entry.path()));
  }
  // Leading zeros make text order equal number order: d00002-001 comes before d00010-001.
  std::sort(documents.begin(), documents.end());
  std::vector<std::string> bytes;
  for (auto& document : documents) bytes.push_back(std::move(document.second));
  return bytes;
}

std::string PrintScheduler::Log() const {
  return ReadText(folder_ + "/log/stdout") + ReadText(folder_ + "/log/error_log");
}

}  // namespace orbilex::testkit
