// Commands stopped by an exception: memory running out in a command's work (or any other
// exception) stops that command, never the program. The boxes, the tree, the current item and
// the Mode stay as they were, the status line says in red what stopped, and the same command then
// runs to its end. The memory check refuses work that would not fit in the same way.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "SelectionWindow.h"
#include "app/EngineMemory.h"
#include "tests/support/AddressSpaceCap.h"

namespace qoxa::app::testing {
namespace {

// Everything a stopped command must leave as it was (the status line's notice aside).
std::string State(const SelectionWindow& w) {
  std::string state;
  for (EditBox box : {EditBox::Source, EditBox::Path, EditBox::Result, EditBox::Find})
    state += w.TextOf(box) + " | revision " + std::to_string(w.window.TextRevision(box)) + " | ";
  state += "items " + std::to_string(reinterpret_cast<uintptr_t>(w.window.ShownItems().get())) + " current " +
           std::to_string(w.window.CurrentItem()) + " | ";
  for (RadioButton radio : {RadioButton::Jy, RadioButton::Zy, RadioButton::Hx, RadioButton::E2ee})
    state += w.window.IsChecked(radio) ? "x" : "o";
  return state + " | " + Utf8(w.window.Caption(PushButton::Import)) +
         (w.window.IsEnabled(PushButton::Import) ? " on" : "") + " | clipboard " + Utf8(w.window.Clipboard());
}

struct StopCase {
  const char* name;
  Command command;
  std::function<void(SelectionWindow&)> body;
  const char* stopped;  // what the notice names (UTF-8)
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

constexpr const char* kSource = R"({"a":[1,2,{"b":"中文"}],"c":{"d":null}})";

// The window after an import in zy, with an item current and another Mode's parse to come.
void Prepare(SelectionWindow& w) {
  w.Import(Mode::Zy, kSource);
  w.Select(w.ItemWithPath("a[2].b"));
  w.window.SetText(EditBox::Find, Gb("d"));
}

class StoppedCommands : public ::testing::TestWithParam<StopCase> {};

TEST_P(StoppedCommands, LeaveEverythingAsBeforeAndSayWhatStopped) {
  const StopCase& c = GetParam();
  for (const bool outOfMemory : {true, false}) {
    SelectionWindow w;
    Prepare(w);
    const std::string before = State(w);

    w.window.onWork = [outOfMemory](LongWork&, platform::WorkProgress&) {
      if (outOfMemory) throw std::bad_alloc();
      throw std::runtime_error("fault");
    };
    EXPECT_FALSE(w.commands.Run(c.command, [&] { c.body(w); }));
    EXPECT_EQ(State(w), before);
    EXPECT_EQ(Utf8(w.window.Status(StatusPart::Notice)),
              std::string(outOfMemory ? "内存不足，已停止：" : "内部错误，已停止：") + c.stopped);
    EXPECT_EQ(w.window.Tone(StatusPart::Notice), StatusTone::Error);

    w.window.onWork = nullptr;
    EXPECT_TRUE(w.commands.Run(c.command, [&] { c.body(w); }));
    EXPECT_NE(State(w), before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryLongCommand, StoppedCommands,
    ::testing::Values(
        StopCase{"import", Command::Import, [](SelectionWindow& w) { w.commands.OnImportClicked(); }, "导入树"},
        StopCase{"format", Command::Format, [](SelectionWindow& w) { w.commands.OnFormatClicked(); }, "格式化"},
        StopCase{"compact", Command::Compact, [](SelectionWindow& w) { w.commands.OnCompactClicked(); }, "还原化"},
        // The radio button is checked before its click runs the import again.
        StopCase{"Mode radio button", Command::ModeChange,
                 [](SelectionWindow& w) {
                   w.window.SetChecked(RadioButton::Hx, true);
                   w.commands.OnModeClicked();
                 },
                 "切换模式"},
        // Another Mode checked by program: the selection's first parse is for hx.
        StopCase{"first selection in a Mode", Command::Selection,
                 [](SelectionWindow& w) {
                   w.window.SetChecked(RadioButton::Hx, true);
                   w.Select(1);
                 },
                 "取值"},
        StopCase{"find", Command::Find,
                 [](SelectionWindow& w) {
                   w.window.SetChecked(RadioButton::E2ee, true);
                   w.commands.OnFindClicked();
                 },
                 "寻找文本"}),
    [](const ::testing::TestParamInfo<StopCase>& info) {
      std::string name = info.param.name;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

// A real failed allocation rather than a thrown one: under an address-space limit a little above
// what the process holds, the memory check refuses each Mode's parse of a 2 MB text (it needs
// at least twice that) and the import of a 8 MB text before either starts.
TEST(MemoryCheck, RefusesWorkThatWouldNotFitWithTheSameMessage) {
  std::string big = "[";
  while (big.size() < (size_t{2} << 20)) big += R"({"名称":"数据","n":[1,2.5,true,null]},)";
  big += "0]";
  for (const Mode mode : {Mode::Zy, Mode::Hx, Mode::E2ee}) {
    SelectionWindow w;
    w.Import(mode, big);
    w.Select(1);
    ASSERT_FALSE(w.Result().empty()) << NameOf(mode);
    w.window.SetText(EditBox::Source, w.window.Text(EditBox::Source) + " ");  // the next selection parses again
    const std::string before = State(w);
    {
      ::qoxa::testing::AddressSpaceCap cap(size_t{2} << 20);
      if (!cap.Active()) GTEST_SKIP() << "the address-space limit cannot be lowered";
      EXPECT_FALSE(w.commands.Run(Command::Selection, [&] { w.Select(2); })) << NameOf(mode);
    }
    EXPECT_EQ(State(w), before) << NameOf(mode);
    EXPECT_EQ(Utf8(w.window.Status(StatusPart::Notice)), "内存不足，已停止：取值") << NameOf(mode);
    w.Select(2);
    EXPECT_FALSE(w.Result().empty()) << NameOf(mode);
  }
}

// The decision itself: each of the engine's factors times the text against its room.
TEST(MemoryCheck, ComparesTheEnginesPeakWithTheRoom) {
  const size_t mb = size_t{1} << 20;
  const PeakFactors zy = PeakPerTextByte(MemoryUser::Zy);
  const auto resident = static_cast<unsigned long long>(zy.resident * 100 * mb);
  const auto mapped = static_cast<unsigned long long>(zy.addressSpace * 100 * mb);
  struct Case {
    MemoryUser user;
    size_t text;
    unsigned long long available, addressSpace;
    bool fits;
  } cases[] = {
      {MemoryUser::Zy, 100 * mb, resident, mapped, true},
      {MemoryUser::Zy, 100 * mb, resident - 1, mapped, false},
      {MemoryUser::Zy, 100 * mb, resident, mapped - 1, false},
      {MemoryUser::Hx, 0, 0, 0, true},
      {MemoryUser::TreeDocument, size_t{1} << 40, ~0ULL, ~0ULL, true},
      {MemoryUser::E2ee, mb, mb, ~0ULL, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PeakFits(c.user, c.text, c.available, c.addressSpace), c.fits)
        << c.text << " in " << c.available << ", " << c.addressSpace;
  for (MemoryUser user :
       {MemoryUser::TreeDocument, MemoryUser::Format, MemoryUser::Zy, MemoryUser::Hx, MemoryUser::E2ee}) {
    const PeakFactors factors = PeakPerTextByte(user);
    EXPECT_GE(factors.resident, 1.0);  // every engine holds at least what it read
    EXPECT_GE(factors.addressSpace, factors.resident);
  }
}

}  // namespace
}  // namespace qoxa::app::testing
