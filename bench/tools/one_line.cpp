// The least a program can do at start: print one line and end.
#include <cstdio>

int main() {
  std::puts("one line");
  return 0;
}
