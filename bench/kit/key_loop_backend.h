#pragma once
// A screen back end for measuring the operations themselves: it shows
// nothing, and every key wait takes the next code of a fixed key sequence,
// starting over at its end. The cost of drawing on a terminal is measured
// apart, on the built program.
#include <cstddef>
#include <string>
#include <string_view>

#include "console/screen_backend.h"

namespace orbilex::bench {

class KeyLoopBackend : public ScreenBackend {
 public:
  explicit KeyLoopBackend(std::string_view keys) : keys_(keys) {}

  // Starts the sequence over from its first code.
  void Rewind() { next_ = 0; }
  long KeysTaken() const { return taken_; }

  void Update(const DisplayState&) override {}
  KeyStroke WaitKey() override {
    ++taken_;
    Byte code = static_cast<Byte>(keys_[next_]);
    next_ = (next_ + 1) % keys_.size();
    return KeyStroke{code, 0};
  }
  void DiscardKeys() override {}
  void Bell() override {}

 private:
  std::string keys_;
  std::size_t next_ = 0;
  long taken_ = 0;
};

}  // namespace orbilex::bench
