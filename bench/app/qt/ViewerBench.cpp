// What a reader of big documents does in the window beyond the basic commands, on the
// offscreen platform: find next over a million items, expand everything below the root of the
// 50 MB document, mark an item's value in the source box and select the item at the caret.
// Times run from the action until the window has handled every event it caused and painted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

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

// Everything below the root opened at once, then a scroll to the middle and to the end.
void BM_ExpandAllBelowRoot(benchmark::State& state) {
  auto window = ImportedWindow(bench::FiftyMegabyteDocument());
  auto* tree = window->findChild<QTreeView*>(QStringLiteral("解析结果树形框"));
  double worst = 0;
  double scroll = 0;
  for (auto _ : state) {
    window->SetExpandedBelow(0, false);
    Settle(*window);
    const auto start = Clock::now();
    window->SetExpandedBelow(0, true);
    const double marking = SecondsSince(start);
    Settle(*window);
    const double seconds = SecondsSince(start);
    std::fprintf(stderr, "marking %.3f s, total %.3f s\n", marking, seconds);
    state.SetIterationTime(seconds);
    worst = std::max(worst, seconds);
    const auto scrolled = Clock::now();
    tree->scrollToBottom();
    Settle(*window);
    scroll = std::max(scroll, SecondsSince(scrolled));
  }
  state.counters["items"] = window->TreeItemCount();
  state.counters["expand_max_s"] = worst;
  state.counters["scroll_to_end_s"] = scroll;
}
const bool kExpandTargets = bench::SetTargets("BM_ExpandAllBelowRoot", {{"expand_max_s", Want::AtMost, 1.0}});
BENCHMARK(BM_ExpandAllBelowRoot)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
