// Arbitrary sequences of text-screen operations and character codes, each
// followed by the checks: the window is a valid rectangle of the grid, the
// cursor is inside it, console output changes no cell outside it, what the
// back end was last given is the model's state, and the cells and cursor
// are those of a small independent model of the wrap and scroll rules.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "console/break_request.h"
#include "console/text_screen.h"
#include "testkit/headless_backend.h"
#include "fuzz_check.h"
#include "support/failure.h"

namespace orbilex {
namespace {

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// The expected state, kept by the rules alone.
struct Model {
  ScreenImage cells;
  int x = 1, y = 1;
  TextWindow window;
  Byte attribute = 7;

  void Put(int column, int row, Byte code, Byte attr) {
    cells.bytes[CellOffset(column, row)] = code;
    cells.bytes[CellOffset(column, row) + 1] = attr;
  }
  void LineFeed() {
    if (y < window.bottom) {
      ++y;
      return;
    }
    for (int row = window.top; row < window.bottom; ++row)
      for (int column = window.left; column <= window.right; ++column)
        Put(column, row, cells.CodeAt(column, row + 1), cells.AttributeAt(column, row + 1));
    for (int column = window.left; column <= window.right; ++column) Put(column, window.bottom, 32, attribute);
  }
  void Output(Byte code) {
    if (code == 7) return;
    if (code == 8) {
      if (x > window.left) --x;
    } else if (code == 13) {
      x = window.left;
    } else if (code == 10) {
      LineFeed();
    } else {
      Put(x, y, code, attribute);
      if (++x > window.right) {
        x = window.left;
        LineFeed();
      }
    }
  }
  void Output(std::string_view text) {
    for (char c : text) Output(static_cast<Byte>(c));
  }
};

void TakeOver(Model& model) {
  const DisplayState& display = Display();
  model.cells = display.cells;
  model.x = display.cursorColumn;
  model.y = display.cursorRow;
  model.window = CurrentWindow();
  model.attribute = CurrentAttribute();
}

void CheckState(const Model& model, const HeadlessBackend& backend, const ScreenImage& before, bool output) {
  const DisplayState& display = Display();
  const TextWindow w = CurrentWindow();
  FUZZ_CHECK(1 <= w.left && w.left <= w.right && w.right <= kScreenColumns);
  FUZZ_CHECK(1 <= w.top && w.top <= w.bottom && w.bottom <= kScreenRows);
  FUZZ_CHECK(w.left <= display.cursorColumn && display.cursorColumn <= w.right);
  FUZZ_CHECK(w.top <= display.cursorRow && display.cursorRow <= w.bottom);
  if (output)
    for (int row = 1; row <= kScreenRows; ++row)
      for (int column = 1; column <= kScreenColumns; ++column)
        if (column < w.left || column > w.right || row < w.top || row > w.bottom) {
          FUZZ_CHECK(display.cells.CodeAt(column, row) == before.CodeAt(column, row));
          FUZZ_CHECK(display.cells.AttributeAt(column, row) == before.AttributeAt(column, row));
        }
  FUZZ_CHECK(display.cells == model.cells);
  FUZZ_CHECK(display.cursorColumn == model.x && display.cursorRow == model.y);
  FUZZ_CHECK(w == model.window);
  FUZZ_CHECK(CurrentAttribute() == model.attribute);
  FUZZ_CHECK(backend.Shown().cells == display.cells);
  FUZZ_CHECK(backend.Shown().cursorColumn == display.cursorColumn);
  FUZZ_CHECK(backend.Shown().cursorRow == display.cursorRow);
  FUZZ_CHECK(backend.Shown().cursorVisible == display.cursorVisible);
}

enum class OutputCall { Char, Text, Line };

// A position argument: mostly on the grid, sometimes just off it.
int Position(Input& in, int limit) { return static_cast<int>(in.Next() % (limit + 6)) - 2; }

}  // namespace
}  // namespace orbilex

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orbilex;
  Input in(data, size);
  HeadlessBackend backend;
  Model model;
  // What the next console output must act on.
  bool breakRequested = false;
  auto start = [&] {
    InitTextScreen(backend);
    TakeOver(model);
    breakRequested = false;
  };
  start();

  while (!in.Empty()) {
    const ScreenImage before = Display().cells;
    bool output = false;            // may change cells, inside the window only
    std::optional<OutputCall> call;  // a console output call, which ends the
                                     // program on a break or a failure
    std::string text;
    switch (in.Next() % 13) {
      case 0: {
        int left = Position(in, kScreenColumns), top = Position(in, kScreenRows);
        int right = Position(in, kScreenColumns), bottom = Position(in, kScreenRows);
        SetWindow(left, top, right, bottom);
        if (1 <= left && left <= right && right <= kScreenColumns && 1 <= top && top <= bottom &&
            bottom <= kScreenRows) {
          model.window = TextWindow{left, top, right, bottom};
          model.x = left;
          model.y = top;
        }
        break;
      }
      case 1: {
        int column = Position(in, kScreenColumns), row = Position(in, kScreenRows);
        MoveCursor(column, row);
        int x = model.window.left + column - 1, y = model.window.top + row - 1;
        if (x >= model.window.left && x <= model.window.right && y >= model.window.top && y <= model.window.bottom) {
          model.x = x;
          model.y = y;
        }
        break;
      }
      case 2:
        call = OutputCall::Char;
        text.push_back(static_cast<char>(in.Next()));
        break;
      case 3:
        call = OutputCall::Text;
        for (int n = in.Next(); n > 0 && !in.Empty(); --n) text.push_back(static_cast<char>(in.Next()));
        break;
      case 4:
        call = OutputCall::Line;
        text = "\r\n";
        break;
      case 5:
        // Clearing is no text output: it works and checks nothing pending.
        output = true;
        for (int row = model.window.top; row <= model.window.bottom; ++row)
          for (int column = model.window.left; column <= model.window.right; ++column)
            model.Put(column, row, 32, model.attribute);
        model.x = model.window.left;
        model.y = model.window.top;
        ClearWindow();
        break;
      case 6: {
        int colour = in.Next() % 32;
        SetForeground(colour);
        model.attribute = static_cast<Byte>((model.attribute & 0x70) | (colour & 0x0F) | (colour >= 16 ? 0x80 : 0));
        break;
      }
      case 7: {
        int colour = in.Next() % 8;
        SetBackground(colour);
        model.attribute = static_cast<Byte>((model.attribute & 0x8F) | (colour << 4));
        break;
      }
      case 8: {
        ImageCanvas canvas(in.Next(), in.Next());
        canvas.Text(in.Next() % 70 + 1, in.Next() % kScreenRows + 1, "image", in.Next());
        ShowScreen(canvas.Image());
        model.cells = canvas.Image();
        break;
      }
      case 9:
        if (in.Next() & 1)
          HideCursor();
        else
          ShowCursor();
        break;
      case 10:
        RequestBreak();
        breakRequested = true;
        break;
      case 11: {
        // A failure stops the program: its line is written at the cursor as
        // console output is, a break requested meanwhile notwithstanding.
        Failure failure{static_cast<FailureCode>(in.Next() % 255 + 1), "orblex.000"};
        failure.where = SourcePlace::current();
        model.Output(RuntimeErrorText(failure) + "\r\n");
        ErrorStop(failure);
        CheckState(model, backend, before, true);
        start();  // the program has ended; the rest of the input is the next run
        continue;
      }
      case 12:
        call = OutputCall::Text;
        break;
    }
    if (call) {
      output = true;
      // A break is acted on after the text: "^C" and a line end, exit
      // code 255.
      model.Output(text);
      int expectedExit = 0;
      if (breakRequested) {
        model.Output("^C\r\n");
        expectedExit = 255;
      }
      int exitCode = 0;
      try {
        if (*call == OutputCall::Char) WriteChar(static_cast<Byte>(text[0]));
        if (*call == OutputCall::Text) WriteText(text);
        if (*call == OutputCall::Line) WriteLine();
      } catch (const ProgramExit& exit) {
        exitCode = exit.exitCode;
      }
      FUZZ_CHECK(exitCode == expectedExit);
      FUZZ_CHECK(!BreakPending());
      CheckState(model, backend, before, output);
      // The program has ended; the rest of the input is the next run.
      if (exitCode != 0) start();
      continue;
    }
    CheckState(model, backend, before, output);
  }
  return 0;
}
