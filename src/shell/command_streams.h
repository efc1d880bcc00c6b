#pragma once
// The streams a mode of the command line uses: the data on standard input
// and output, its messages on standard error, all in UTF-8.
#include <cstdio>
#include <string>
#include <string_view>

namespace orbilex {

struct CommandStreams {
  std::FILE* in = stdin;
  std::FILE* out = stdout;
  std::FILE* err = stderr;
};

// Writes "orbilex: " and the message, and a line end, on standard error.
void Say(const CommandStreams& streams, std::string_view message);

// Thrown when standard output takes no more, with the system's error: the
// mode ends with the failure code of that error.
struct OutputFailure {
  int error;
};

// Hands the text to standard output and empties it.
void Emit(const CommandStreams& streams, std::string& text);
// Hands on what is left and makes sure it was taken.
void FinishOutput(const CommandStreams& streams, std::string& text);

}  // namespace orbilex
