// Long work in the headless window, where it runs at once on the calling thread: a command the
// user cancels (here before its work starts) leaves the boxes, the tree, the current item and the
// Mode as they were, and the same command then runs to its end.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>

#include "SelectionWindow.h"

namespace qoxa::app::testing {
namespace {

struct CancelCase {
  const char* name;
  std::function<void(SelectionWindow&)> command;
  bool otherMode = false;  // another Mode is checked (by program) before the command
};

void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }

class CancelledCommands : public ::testing::TestWithParam<CancelCase> {};

// Everything a cancelled command must leave as it was.
std::string State(const SelectionWindow& w) {
  std::string state;
  for (EditBox box : {EditBox::Source, EditBox::Path, EditBox::Result, EditBox::Find})
    state += w.TextOf(box) + " | revision " + std::to_string(w.window.TextRevision(box)) + " | ";
  state += "items " + std::to_string(reinterpret_cast<uintptr_t>(w.window.ShownItems().get())) + " current " +
           std::to_string(w.window.CurrentItem()) + " | ";
  for (RadioButton radio : {RadioButton::Jy, RadioButton::Zy, RadioButton::Hx, RadioButton::E2ee})
    state += w.window.IsChecked(radio) ? "x" : "o";
  state += " | " + Utf8(w.window.Caption(PushButton::Import)) + (w.window.IsEnabled(PushButton::Import) ? " on" : "");
  return state + " | " + Utf8(w.window.Status(StatusPart::Import)) + " | clipboard " + Utf8(w.window.Clipboard());
}

TEST_P(CancelledCommands, LeaveEverythingAsBefore) {
  SelectionWindow w;
  w.Import(Mode::Zy, R"({"a":[1,2,{"b":"中文"}],"c":{"d":null}})");
  w.Select(w.ItemWithPath("a[2].b"));
  w.window.SetText(EditBox::Find, Gb("b"));
  if (GetParam().otherMode) w.window.SetChecked(RadioButton::Hx, true);  // the next selection parses for hx
  const std::string before = State(w);
  const int works = w.window.WorkCount();

  w.window.onWork = [](LongWork&, platform::WorkProgress& progress) { progress.RequestCancel(); };
  GetParam().command(w);
  EXPECT_EQ(w.window.WorkCount(), works + 1);
  EXPECT_EQ(State(w), before);

  w.window.onWork = nullptr;
  GetParam().command(w);
  EXPECT_NE(State(w), before);
}

INSTANTIATE_TEST_SUITE_P(
    EveryCommand, CancelledCommands,
    ::testing::Values(CancelCase{"import", [](SelectionWindow& w) { w.commands.OnImportClicked(); }},
                      CancelCase{"format", [](SelectionWindow& w) { w.commands.OnFormatClicked(); }},
                      CancelCase{"compact", [](SelectionWindow& w) { w.commands.OnCompactClicked(); }},
                      CancelCase{"minify", [](SelectionWindow& w) { w.commands.OnMinifyClicked(); }},
                      CancelCase{"member order",
                                 [](SelectionWindow& w) {
                                   w.commands.OnMemberOrderChosen(MemberOrder::Source);
                                   // Cancelled, the order chosen stays the one shown.
                                   EXPECT_EQ(w.commands.ChosenMemberOrder(), w.window.ShownItems()->Order());
                                 }},
                      // The radio button is checked before its click runs the import again.
                      CancelCase{"Mode radio button",
                                 [](SelectionWindow& w) {
                                   w.window.SetChecked(RadioButton::E2ee, true);
                                   w.commands.OnModeClicked();
                                 }},
                      CancelCase{"first selection in a Mode", [](SelectionWindow& w) { w.Select(1); }, true},
                      CancelCase{"copy the value of another item",
                                 [](SelectionWindow& w) { w.commands.CopyItemText(1, ItemText::ModeValue); }, true}),
    [](const ::testing::TestParamInfo<CancelCase>& info) {
      std::string name = info.param.name;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

}  // namespace
}  // namespace qoxa::app::testing
