// What a reader of big documents does in the window beyond the basic commands, on the
// offscreen platform: find next over a million items, expand everything below the root of the
// 50 MB document, mark an item's value in the source box and select the item at the caret.
// Times run from the action until the window has handled every event it caused and painted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/qt/ItemTreeView.h"
#include "app/qt/MainWindow.h"
#include "bench/common/GeneratedDocument.h"
#include "bench/common/Targets.h"
#include "platform/CodePage.h"
#include "textview/TextView.h"

namespace {

using namespace qoxa;
using bench::Want;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void Settle(QWidget& window) {
  QCoreApplication::processEvents();
  window.repaint();
  QCoreApplication::processEvents();
}

// A shown window holding `source`, imported in Mode jy.
std::unique_ptr<qt::MainWindow> ImportedWindow(const std::string& source) {
  auto window = std::make_unique<qt::MainWindow>();
  window->show();
  if (!QTest::qWaitForWindowExposed(window.get())) std::fprintf(stderr, "the window was not shown\n");
  window->SetText(app::EditBox::Source, source);
  QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("JSON解析_按钮_解析")), Qt::LeftButton);
  Settle(*window);
  return window;
}

// [1,1,...,1,"last"]: a root and a million elements, the match the last of them.
const std::string& MillionItems() {
  static const std::string text = [] {
    std::string t = "[";
    for (int i = 0; i < 999'998; ++i) t += "1,";
    return t + "\"last\"]";
  }();
  return text;
}

void BM_FindNextOverAMillionItems(benchmark::State& state) {
  auto window = ImportedWindow(MillionItems());
  window->SetText(app::EditBox::Find, "last");
  auto* find = window->findChild<QLineEdit*>(QStringLiteral("JSON_编辑框_查找"));
  double worst = 0;
  for (auto _ : state) {
    window->SetCurrentItem(0);
    Settle(*window);
    const auto start = Clock::now();
    QTest::keyClick(find, Qt::Key_Return);  // from the root to the last item
    Settle(*window);
    const double seconds = SecondsSince(start);
    state.SetIterationTime(seconds);
    worst = std::max(worst, seconds);
    if (window->CurrentItem() != window->TreeItemCount() - 1) state.SkipWithError("the last item was not found");
  }
  state.counters["items"] = window->TreeItemCount();
  state.counters["find_max_s"] = worst;
}
const bool kFindTargets = bench::SetTargets("BM_FindNextOverAMillionItems", {{"find_max_s", Want::AtMost, 1.0}});
BENCHMARK(BM_FindNextOverAMillionItems)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// A thousand arrays of a thousand numbers: a root with a million descendants below it.
const std::string& MillionDescendants() {
  static const std::string text = [] {
    std::string t = "[";
    for (int i = 0; i < 1000; ++i) {
      t += i > 0 ? ",[" : "[";
      for (int j = 0; j < 1000; ++j) t += j > 0 ? ",1" : "1";
      t += "]";
    }
    return t + "]";
  }();
  return text;
}

// Everything below the root opened at once (0: the 50 MB document, 1: a million descendants),
// then a scroll to the end.
void BM_ExpandAllBelowRoot(benchmark::State& state) {
  auto window = ImportedWindow(state.range(0) == 0 ? bench::FiftyMegabyteDocument() : MillionDescendants());
  auto* tree = window->findChild<qoxa::qt::ItemTreeView*>(QStringLiteral("解析结果树形框"));
  double worst = 0;
  double scroll = 0;
  double collapse = 0;
  for (auto _ : state) {
    const auto collapsing = Clock::now();
    window->SetExpandedBelow(0, false);
    Settle(*window);
    collapse = std::max(collapse, SecondsSince(collapsing));
    const auto start = Clock::now();
    window->SetExpandedBelow(0, true);
    Settle(*window);
    const double seconds = SecondsSince(start);
    state.SetIterationTime(seconds);
    worst = std::max(worst, seconds);
    const auto scrolled = Clock::now();
    tree->scrollToBottom();
    Settle(*window);
    scroll = std::max(scroll, SecondsSince(scrolled));
  }
  state.SetLabel(state.range(0) == 0 ? "50 MB document" : "a million descendants");
  state.counters["items"] = window->TreeItemCount();
  state.counters["expand_max_s"] = worst;
  state.counters["scroll_to_end_s"] = scroll;
  state.counters["collapse_max_s"] = collapse;  // after the first iteration: all that was expanded
}
const bool kExpandTargets = bench::SetTargets("BM_ExpandAllBelowRoot", {{"expand_max_s", Want::AtMost, 1.0}});
BENCHMARK(BM_ExpandAllBelowRoot)->DenseRange(0, 1)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

// Items spread over the 50 MB document: the root, the first ones, the middle, the last.
std::vector<int> SpreadItems(int count) { return {0, 1, 2, 5, count / 3, count / 2, count - 2, count - 1}; }

// The value of an item found in the source text, marked and scrolled into view, with its line
// and column in the status line, until the window has painted. The first one after the import
// also finds where the containers stand and keeps a line and column every 64 KB (passes over the
// text). Painting a place far from the last one includes the source box's colouring there.
void BM_MarkItemValue(benchmark::State& state) {
  auto window = ImportedWindow(bench::FiftyMegabyteDocument());
  auto start = Clock::now();
  window->Commands().MarkItemInSource(1);
  Settle(*window);
  const double first = SecondsSince(start);
  std::vector<double> times;
  std::vector<double> calls;  // finding the value and its place, without the painting
  for (auto _ : state) {
    for (int item : SpreadItems(window->TreeItemCount())) {
      start = Clock::now();
      window->Commands().MarkItemInSource(item);
      calls.push_back(SecondsSince(start) * 1000);
      Settle(*window);
      times.push_back(SecondsSince(start) * 1000);
    }
    state.SetIterationTime(times.back() / 1000);
  }
  state.counters["first_after_import_s"] = first;
  state.counters["mark_max_ms"] = *std::max_element(times.begin(), times.end());
  state.counters["without_paint_max_ms"] = *std::max_element(calls.begin(), calls.end());
}
const bool kMarkTargets = bench::SetTargets("BM_MarkItemValue", {{"mark_max_ms", Want::AtMost, 50}});
BENCHMARK(BM_MarkItemValue)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// Ctrl+Enter at places spread over the 50 MB text: finding the item whose value is the innermost
// at the caret; the whole key press (the item made current, node selection, the marking) for
// comparison.
void BM_SelectItemAtCaret(benchmark::State& state) {
  auto window = ImportedWindow(bench::FiftyMegabyteDocument());
  auto* source = window->findChild<textview::TextView*>(QStringLiteral("JSON_源文本"));
  window->SetCurrentItem(1);  // the engine's parse and the containers' places, once
  Settle(*window);
  const size_t length = source->Length();
  std::vector<double> finding;
  std::vector<double> pressing;
  for (auto _ : state) {
    for (size_t offset : {size_t{1}, size_t{100}, length / 3, length / 2, length - 100, length - 2}) {
      auto start = Clock::now();
      const int item = window->Commands().ItemAtSourceOffset(offset);
      finding.push_back(SecondsSince(start) * 1000);
      if (item < 0) state.SkipWithError("no item at the caret");
      window->SetCurrentItem(0);
      source->setFocus();
      source->SetSelection(offset, offset);
      start = Clock::now();
      QTest::keyClick(source, Qt::Key_Return, Qt::ControlModifier);
      Settle(*window);
      pressing.push_back(SecondsSince(start) * 1000);
    }
    state.SetIterationTime(finding.back() / 1000);
  }
  state.counters["select_max_ms"] = *std::max_element(finding.begin(), finding.end());
  state.counters["key_press_max_ms"] = *std::max_element(pressing.begin(), pressing.end());
}
const bool kCaretTargets = bench::SetTargets("BM_SelectItemAtCaret", {{"select_max_ms", Want::AtMost, 50}});
BENCHMARK(BM_SelectItemAtCaret)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
