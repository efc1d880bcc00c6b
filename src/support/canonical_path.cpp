#include "support/canonical_path.h"

#include <unistd.h>

#include <deque>
#include <string_view>
#include <vector>

#include "support/file_system.h"

namespace orbilex {
namespace {

// As many links as the system follows in one lookup; past that the rest of
// the path is taken as spelt.
constexpr int kMostLinks = 40;

// The parts of a path in order, empty ones and "." left out.
void PushParts(std::string_view path, std::deque<std::string> &parts) {
  std::vector<std::string> found;
  std::size_t at = 0;
  while (at <= path.size()) {
    std::size_t slash = path.find('/', at);
    if (slash == std::string_view::npos) slash = path.size();
    const std::string_view part = path.substr(at, slash - at);
    if (!part.empty() && part != ".") found.emplace_back(part);
    at = slash + 1;
  }
  parts.insert(parts.begin(), found.begin(), found.end());
}

std::string Joined(const std::vector<std::string> &parts) {
  std::string path;
  for (const std::string &part : parts) path.append("/").append(part);
  return path.empty() ? "/" : path;
}

}  // namespace

std::string CanonicalPath(const std::string &path) {
  std::deque<std::string> pending;
  PushParts(path, pending);
  if (!path.starts_with('/')) {
    // A current directory that cannot be named (removed, or too deep)
    // leaves the path as it was given: no other directory's name.
    char here[4096];
    if (::getcwd(here, sizeof here) == nullptr) return path;
    PushParts(here, pending);
  }
  std::vector<std::string> resolved;
  int links = 0;
  while (!pending.empty()) {
    std::string part = std::move(pending.front());
    pending.pop_front();
    if (part == "..") {
      // A link before it is followed already: its parent is that of its
      // target.
      if (!resolved.empty()) resolved.pop_back();
      continue;
    }
    resolved.push_back(std::move(part));
    std::string target;
    if (links < kMostLinks && Files().ReadLink(Joined(resolved).c_str(), target) == 0 && !target.empty()) {
      ++links;
      resolved.pop_back();
      if (target.starts_with('/')) resolved.clear();
      PushParts(target, pending);
    }
  }
  return Joined(resolved);
}

}  // namespace orbilex
