// The real window on the offscreen platform while it opens a 300 MB file (the file dialog's or
// the command line's way, MainWindow::OpenFile): how long the window's event loop goes without
// handling an event (a 1 ms timer's ticks, from the call until the text is in the box and drawn),
// and how long until the text is in the box.
//
// The file is the generated document six times over in an array, written as UTF-8, so that
// loading reads, decodes (UTF-8 to the box's GB18030) and hands over 300 MB. The first iteration
// reads the file from the disk or the file cache as it comes; the others from the file cache.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "app/qt/MainWindow.h"
#include "bench/common/GeneratedDocument.h"
#include "bench/common/Targets.h"
#include "platform/CodePage.h"

namespace {

using namespace qoxa;
using Clock = std::chrono::steady_clock;
using bench::Want;

std::string WriteThreeHundredMegabyteFile() {
  const std::string path = (QDir::tempPath() + QStringLiteral("/qoxa-load-bench.json")).toStdString();
  const std::string document = platform::Gb18030ToUtf8(bench::FiftyMegabyteDocument());
  std::ofstream out(path, std::ios::binary);
  out << '[';
  for (size_t written = 0; written < (size_t{300} << 20); written += document.size()) {
    if (written > 0) out << ',';
    out << document;
  }
  out << ']';
  return path;
}

// The first iteration opens the file in a new window, the others in the same window over the text
// the one before loaded (the old text, its line index and what the box kept of it let go too).
void BM_OpenFileOf300MB(benchmark::State& state) {
  const std::string path = WriteThreeHundredMegabyteFile();
  double worstGap = 0;
  double worstLoad = 0;
  auto window = std::make_unique<qt::MainWindow>();
  window->show();
  if (!QTest::qWaitForWindowExposed(window.get())) state.SkipWithError("the window was not shown");
  QCoreApplication::processEvents();
  for (auto _ : state) {
    Clock::time_point lastTick = Clock::now();
    double gap = 0;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
      const Clock::time_point now = Clock::now();
      gap = std::max(gap, std::chrono::duration<double>(now - lastTick).count());
      lastTick = now;
    });
    ticks.start(1);
    const Clock::time_point start = Clock::now();
    lastTick = start;
    window->OpenFile(QString::fromStdString(path));
    const double loaded = std::chrono::duration<double>(Clock::now() - start).count();
    // The text drawn and the events the load left handled, still under the ticks' watch (an event
    // loop of its own: QTest::qWait sleeps between its turns, which the ticks would count).
    window->repaint();
    QEventLoop settle;
    QTimer::singleShot(50, &settle, &QEventLoop::quit);
    settle.exec();
    ticks.stop();
    gap = std::max(gap, std::chrono::duration<double>(Clock::now() - lastTick).count() - 0.001);
    if (window->TextLength(app::EditBox::Source) < (size_t{200} << 20)) {
      state.SkipWithError("the file did not load");
      break;
    }
    state.SetIterationTime(loaded);
    worstGap = std::max(worstGap, gap);
    worstLoad = std::max(worstLoad, loaded);
  }
  window.reset();
  std::remove(path.c_str());
  state.counters["event_gap_max_s"] = worstGap;
  state.counters["loaded_max_s"] = worstLoad;
}
const bool kLoadTargets = bench::SetTargets(
    "BM_OpenFileOf300MB", {{"event_gap_max_s", Want::AtMost, 0.05}, {"loaded_max_s", Want::AtMost, 3.0}});
BENCHMARK(BM_OpenFileOf300MB)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
