// The tree's view options on the 50 MB document in the real window (offscreen platform): the
// member order switched, the filter of the find box (its first rows, and the whole walk), every
// item opened and closed, and the document imported again. While each runs, a timer of the window's thread ticks every few milliseconds: the longest gap
// between two ticks is how long the window went without answering.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>

#include "app/qt/MainWindow.h"
#include "app/qt/TreeFilterControl.h"
#include "app/qt/TreeModel.h"
#include "bench/common/GeneratedDocument.h"
#include "bench/common/Targets.h"
#include "platform/CodePage.h"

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

void Import(qt::MainWindow& window) {
  QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("JSON解析_按钮_解析")), Qt::LeftButton);
  Settle(window);
}

std::unique_ptr<qt::MainWindow> ImportedWindow(const std::string& source) {
  auto window = std::make_unique<qt::MainWindow>();
  window->show();
  if (!QTest::qWaitForWindowExposed(window.get())) std::fprintf(stderr, "the window was not shown\n");
  window->SetText(app::EditBox::Source, source);
  Import(*window);
  return window;
}

// The 50 MB document, or the file QOXA_BENCH_TREE_FILE names (such as a 300 MB document; run it
// under the lock of big runs), opened as the user opens it.
std::unique_ptr<qt::MainWindow> ImportedDocument() {
  const char* file = std::getenv("QOXA_BENCH_TREE_FILE");
  if (file == nullptr || *file == 0) return ImportedWindow(bench::FiftyMegabyteDocument());
  auto window = std::make_unique<qt::MainWindow>();
  window->show();
  if (!QTest::qWaitForWindowExposed(window.get())) std::fprintf(stderr, "the window was not shown\n");
  window->OpenFile(QString::fromLocal8Bit(file));
  Settle(*window);
  Import(*window);
  return window;
}

// The longest time between two turns of the window's event loop while it runs.
class GapWatch {
 public:
  GapWatch() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const auto now = Clock::now();
      const double gap = std::chrono::duration<double>(now - last_).count();
      longest_ = std::max(longest_, gap);
      if (gap > 0.03 && std::getenv("QOXA_BENCH_GAPS") != nullptr)  // where the long ones fall
        std::fprintf(stderr, "gap %.0f ms, %.3f s after the start (clock %.6f)\n", gap * 1000,
                     std::chrono::duration<double>(last_ - start_).count(),
                     std::chrono::duration<double>(last_.time_since_epoch()).count());
      last_ = now;
    });
    last_ = start_ = Clock::now();
    timer_.start(2);
  }
  double LongestMs() const { return longest_ * 1000; }

 private:
  QTimer timer_;
  Clock::time_point start_, last_;
  double longest_ = 0;
};

// The member order switched to the source text's and back, each until the window has painted.
void BM_MemberOrderSwitch(benchmark::State& state) {
  const auto importing = Clock::now();
  auto window = ImportedWindow(bench::FiftyMegabyteDocument());
  const double import = SecondsSince(importing);  // what importing again in the other order would cost
  window->SetCurrentItem(window->TreeItemCount() / 2);
  Settle(*window);
  double worst = 0;
  double gap = 0;
  for (auto _ : state) {
    for (const app::MemberOrder order : {app::MemberOrder::Source, app::MemberOrder::Library}) {
      GapWatch watch;
      const auto start = Clock::now();
      QTimer::singleShot(0, window.get(), [&] { window->ChooseMemberOrder(order); });
      while (window->ShownItems()->Order() != order) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      Settle(*window);
      const double seconds = SecondsSince(start);
      state.SetIterationTime(seconds);
      worst = std::max(worst, seconds);
      gap = std::max(gap, watch.LongestMs());
    }
  }
  state.counters["items"] = window->TreeItemCount();
  state.counters["switch_max_s"] = worst;
  state.counters["longest_gap_ms"] = gap;
  state.counters["import_s"] = import;
}
const bool kOrderTargets = bench::SetTargets(
    "BM_MemberOrderSwitch", {{"switch_max_s", Want::AtMost, 1.0}, {"longest_gap_ms", Want::AtMost, 50}});
BENCHMARK(BM_MemberOrderSwitch)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

// The filter of the find box over every item: the time until its first rows are shown and
// painted, and until the walk ends; the longest gap also covers turning the filter off again
// (the whole tree back). 0: "中文" (in many labels), 1: a regular expression (one label of each
// record), 2: a text in no label, 3: ": " (every member: millions of rows shown).
void BM_FilterFirstRows(benchmark::State& state) {
  auto window = ImportedWindow(bench::FiftyMegabyteDocument());
  auto* model = window->findChild<qt::TreeModel*>();
  const char* texts[] = {"中文", "^d: “end”$", "没有这样的标签", ": "};
  window->findChild<QLineEdit*>(QStringLiteral("JSON_编辑框_查找"))->setText(QString::fromUtf8(texts[state.range(0)]));
  window->Filter().SetRegex(state.range(0) == 1);
  double first = 0;
  double whole = 0;
  double gap = 0;
  double rows = 0;
  double matches = 0;
  for (auto _ : state) {
    window->Filter().SetFilterMode(false);
    Settle(*window);
    GapWatch watch;
    const auto start = Clock::now();
    QTimer::singleShot(0, window.get(), [&] { window->Filter().SetFilterMode(true); });
    while (model->ShowsAll() && !(window->Filter().Active() && !window->Filter().Walking()))
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    Settle(*window);
    const double shown = SecondsSince(start);
    while (window->Filter().Walking()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    Settle(*window);
    state.SetIterationTime(shown);
    first = std::max(first, shown);
    whole = std::max(whole, SecondsSince(start));
    rows = std::max(rows, static_cast<double>(model->RowItems() ? model->RowItems()->Size() : 0));
    matches = static_cast<double>(window->Filter().Matches().size());
    window->Filter().SetFilterMode(false);
    Settle(*window);
    gap = std::max(gap, watch.LongestMs());
  }
  const char* labels[] = {"many matches", "regex", "no match", "most items"};
  state.SetLabel(labels[state.range(0)]);
  state.counters["items"] = window->TreeItemCount();
  state.counters["matches"] = matches;
  state.counters["rows"] = rows;
  state.counters["first_rows_s"] = first;
  state.counters["whole_walk_s"] = whole;
  state.counters["longest_gap_ms"] = gap;
}
const bool kFilterTargets = bench::SetTargets(
    "BM_FilterFirstRows", {{"first_rows_s", Want::AtMost, 1.0}, {"longest_gap_ms", Want::AtMost, 50}});
BENCHMARK(BM_FilterFirstRows)->DenseRange(0, 3)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

// Every item opened below the root (全部展开) and closed again (全部折叠), each until the window
// has painted.
void BM_ExpandAll(benchmark::State& state) {
  auto window = ImportedDocument();
  double worst = 0;
  double gap = 0;
  for (auto _ : state) {
    for (const bool expanded : {true, false}) {
      GapWatch watch;
      const auto start = Clock::now();
      bool done = false;
      QTimer::singleShot(0, window.get(), [&] {
        window->SetExpandedBelow(0, expanded);
        done = true;
      });
      while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      Settle(*window);
      const double seconds = SecondsSince(start);
      state.SetIterationTime(seconds);
      worst = std::max(worst, seconds);
      gap = std::max(gap, watch.LongestMs());
    }
  }
  state.counters["items"] = window->TreeItemCount();
  state.counters["rows_open"] = window->IsExpanded(1) ? 1 : 0;
  state.counters["expand_max_s"] = worst;
  state.counters["longest_gap_ms"] = gap;
}
const bool kExpandTargets = bench::SetTargets("BM_ExpandAll", {{"longest_gap_ms", Want::AtMost, 50}});
BENCHMARK(BM_ExpandAll)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same document imported again (the old tree and its documents freed), then the member order
// switched and back (the old items freed): the longest gap covers the seconds after each, while
// what was let go of is given back to the system.
void BM_ReimportGap(benchmark::State& state) {
  auto window = ImportedDocument();
  double importGap = 0;
  double orderGap = 0;
  double worst = 0;
  const auto waitAfter = [&](GapWatch& watch, double& gap) {
    const auto until = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < until) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    gap = std::max(gap, watch.LongestMs());
  };
  for (auto _ : state) {
    {
      GapWatch watch;
      const auto start = Clock::now();
      QTimer::singleShot(0, window.get(), [&] { Import(*window); });
      QCoreApplication::processEvents();
      Settle(*window);
      const double seconds = SecondsSince(start);
      state.SetIterationTime(seconds);
      worst = std::max(worst, seconds);
      waitAfter(watch, importGap);
    }
    for (const app::MemberOrder order : {app::MemberOrder::Source, app::MemberOrder::Library}) {
      GapWatch watch;
      QTimer::singleShot(0, window.get(), [&] { window->ChooseMemberOrder(order); });
      while (window->ShownItems()->Order() != order) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      Settle(*window);
      waitAfter(watch, orderGap);
    }
  }
  state.counters["items"] = window->TreeItemCount();
  state.counters["import_max_s"] = worst;
  state.counters["import_gap_ms"] = importGap;
  state.counters["order_gap_ms"] = orderGap;
  state.counters["longest_gap_ms"] = std::max(importGap, orderGap);
}
const bool kReimportTargets = bench::SetTargets("BM_ReimportGap", {{"longest_gap_ms", Want::AtMost, 50}});
BENCHMARK(BM_ReimportGap)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

// What a user does with the file QOXA_BENCH_TREE_FILE names, in the order a user does it: open,
// import, click the root in each Mode (after its radio button), switch the member order and
// back, filter, open and close everything, import again, clear. The longest gap of each step
// (covering a second and a half after it, while what it let go of is freed) is a counter.
// Registered only when the variable names a file.
void BM_SessionGaps(benchmark::State& state) {
  const QString file = QString::fromLocal8Bit(std::getenv("QOXA_BENCH_TREE_FILE"));
  for (auto _ : state) {
    auto window = std::make_unique<qt::MainWindow>();
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) std::fprintf(stderr, "the window was not shown\n");
    Settle(*window);
    double longest = 0;
    const auto step = [&](const char* name, const std::function<void()>& action) {
      GapWatch watch;
      bool done = false;
      QTimer::singleShot(0, qApp, [&] {
        action();
        done = true;
      });
      while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      if (window) Settle(*window);
      const auto until = Clock::now() + std::chrono::milliseconds(1500);
      while (Clock::now() < until) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
      if (std::getenv("QOXA_BENCH_GAPS") != nullptr) std::fprintf(stderr, "step %s\n", name);
      state.counters[name] = std::max(state.counters[name].value, watch.LongestMs());
      longest = std::max(longest, watch.LongestMs());
    };
    const auto click = [&](const char* name) {
      QTest::mouseClick(window->findChild<QAbstractButton*>(QString::fromUtf8(name)), Qt::LeftButton);
    };
    const auto untilIdle = [&] {  // a selection's value may still arrive in pieces
      while (window->Filter().Busy()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    };
    step("open_ms", [&] { window->OpenFile(file); });
    step("import_ms", [&] { click("JSON解析_按钮_解析"); });
    const char* radios[] = {"精易", "zyjson", "彗星", "E2EE"};
    const char* names[] = {"root_jy_ms", "root_zy_ms", "root_hx_ms", "root_e2ee_ms"};
    for (int mode = 0; mode < 4; ++mode) {
      if (mode > 0) step("mode_import_ms", [&] { click(radios[mode]); });
      step(names[mode], [&] {
        window->SetCurrentItem(0);
        untilIdle();
      });
    }
    step("order_ms", [&] { window->ChooseMemberOrder(app::MemberOrder::Source); });
    step("order_back_ms", [&] { window->ChooseMemberOrder(app::MemberOrder::Library); });
    window->findChild<QLineEdit*>(QStringLiteral("JSON_编辑框_查找"))->setText(QStringLiteral("quoted"));
    step("filter_ms", [&] {
      window->Filter().SetFilterMode(true);
      while (window->Filter().Busy()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    });
    step("filter_off_ms", [&] { window->Filter().SetFilterMode(false); });
    step("expand_all_ms", [&] { window->SetExpandedBelow(0, true); });
    step("collapse_all_ms", [&] { window->SetExpandedBelow(0, false); });
    step("reimport_ms", [&] { click("JSON解析_按钮_解析"); });
    step("clear_ms", [&] { click("JSON解析_按钮_清空"); });
    state.counters["longest_gap_ms"] = longest;
    step("close_ms", [&] { window.reset(); });
  }
}
const bool kSessionTargets = bench::SetTargets("BM_SessionGaps", {{"longest_gap_ms", Want::AtMost, 50}});
const bool kSessionRegistered = [] {
  const char* file = std::getenv("QOXA_BENCH_TREE_FILE");
  if (file != nullptr && *file != 0)
    benchmark::RegisterBenchmark("BM_SessionGaps", BM_SessionGaps)->Iterations(1)->Unit(benchmark::kSecond);
  return true;
}();

}  // namespace
