#pragma once
// What the command line says when a file operation fails. The storage
// stops the program through ErrorStop as it does for the full-screen
// program, with the same exit codes; while a mode of the command line runs,
// this witness stands in front of the file system, notes the file and the
// system's reason of each call, catches the ErrorStop line before it
// reaches standard output, and gives the message for standard error.
#include <sys/types.h>

#include <map>
#include <string>

#include "support/file_system.h"

namespace orbilex {

class FailureWitness : public FileSystem {
 public:
  FailureWitness();
  ~FailureWitness() override;
  FailureWitness(const FailureWitness&) = delete;
  FailureWitness& operator=(const FailureWitness&) = delete;

  // "orblex.003: Permission denied (runtime error 005 at 1A2B:0042)": the
  // file of the call before the stop and the system's reason, or the
  // failure code's meaning where the system gave none.
  std::string Describe(int exitCode) const;

  int Open(const char* path, int flags, mode_t mode) override;
  ssize_t Read(int fd, void* buffer, size_t size) override;
  ssize_t Write(int fd, const void* buffer, size_t size) override;
  off_t Seek(int fd, off_t offset, int whence) override;
  int Fsync(int fd) override;
  int Close(int fd) override;
  int Fstat(int fd, struct stat* status) override;
  int Stat(const char* path, struct stat* status) override;
  int Unlink(const char* path) override;
  int Rename(const char* from, const char* to) override;
  int Lock(int fd, bool exclusive, bool wait) override;
  bool ListDirectory(std::vector<std::string>& names) override;

 private:
  struct Call {
    std::string file;
    int error = 0;  // errno of a failed call, 0 when it succeeded
  };
  static void CatchStopLine(std::uint8_t code);
  // Notes the call's file and, when it failed, the error; returns result.
  template <typename Result>
  Result Note(const std::string& file, Result result, bool failed);
  std::string FileOf(int fd) const;

  FileSystem& inner_;
  std::map<int, std::string> open_;
  Call last_;
  // The call before the ErrorStop line, and the line itself.
  Call atStop_;
  std::string stopLine_;
};

}  // namespace orbilex
