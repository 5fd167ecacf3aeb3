// The real window with a big file, named by QOXA_BENCH_BIG_FILE (such as a 300 MB document): per
// Mode, in a process of its own, the file opened as the command line opens it, imported in the
// Mode, and the root clicked: how long until the result box shows the start of the root's value,
// and the peak memory of the window's process and of the jy worker it started. Registered only
// when the variable names a file, since one run takes minutes and gigabytes.
//
//   QOXA_BENCH_BIG_FILE=/path/doc300m.json build/bench/app/qt/qoxa_app_qt_bench
//       --benchmark_filter=BM_BigDocumentRootClick  (one command line)
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "app/qt/MainWindow.h"
#include "bench/common/Targets.h"
#include "platform/ProcessFigures.h"
#include "platform/SystemInfo.h"
#include "textview/TextView.h"

namespace {

using namespace qoxa;
using Clock = std::chrono::steady_clock;
using bench::Want;

const char* const kFileVariable = "QOXA_BENCH_BIG_FILE";
const char* const kChildVariable = "QOXA_BENCH_BIG_CHILD";  // the Mode the measuring process runs
const char* const kRadios[] = {"精易", "zyjson", "彗星", "E2EE"};
const char* const kModes[] = {"jy", "zy", "hx", "E2EE"};

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void Settle(QWidget& window) {
  QCoreApplication::processEvents();
  window.repaint();
  QCoreApplication::processEvents();
}

// The measuring process: prints "FIGURES load import click windowPeak workerPeak" (seconds, bytes).
void MeasureInThisProcess(int mode, const QString& file) {
  auto window = std::make_unique<qt::MainWindow>();
  window->show();
  if (!QTest::qWaitForWindowExposed(window.get())) return;
  Settle(*window);
  auto start = Clock::now();
  window->OpenFile(file);
  Settle(*window);
  const double load = SecondsSince(start);
  start = Clock::now();
  QTest::mouseClick(window->findChild<QAbstractButton*>(QString::fromUtf8(kRadios[mode])), Qt::LeftButton);
  Settle(*window);
  const double import = SecondsSince(start);
  if (window->TreeItemCount() == 0) return;
  // The box itself, not the window's services, which would complete a value still arriving.
  textview::TextView* result = window->findChild<textview::TextView*>(QStringLiteral("json_结果编辑框"));
  if (result == nullptr) return;
  // The first text in the box may come while the click's handler still runs (in the local event
  // loop of long work that follows it): the box's signal tells when.
  double click = -1;
  start = Clock::now();
  QObject::connect(result, &textview::TextView::TextChanged, [&] {
    if (click < 0 && result->Length() > 0) click = SecondsSince(start);
  });
  window->SetCurrentItem(0);
  while (click < 0 && SecondsSince(start) < 600) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  const auto windowPeak = static_cast<double>(platform::PeakResidentMemoryBytes());
  window.reset();  // ends the jy worker and waits for it
  std::printf("FIGURES %f %f %f %f %f\n", load, import, click, windowPeak, platform::FinishedChildrenPeakMemoryBytes());
  std::fflush(stdout);
}

void BM_BigDocumentRootClick(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  const QString file = qEnvironmentVariable(kFileVariable);
  if (qEnvironmentVariableIsSet(kChildVariable)) {
    for (auto _ : state) MeasureInThisProcess(qEnvironmentVariableIntValue(kChildVariable), file);
    return;
  }
  for (auto _ : state) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildVariable), QString::number(mode));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--benchmark_filter=^BM_BigDocumentRootClick/%1/").arg(mode)});
    child.waitForFinished(-1);
    QList<QByteArray> fields;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
      if (line.startsWith("FIGURES ")) fields = line.mid(8).trimmed().split(' ');
    }
    if (fields.size() != 5) {
      state.SkipWithError("the measuring process failed");
      break;
    }
    state.counters["load_s"] = fields[0].toDouble();
    state.counters["import_s"] = fields[1].toDouble();
    state.counters["root_click_s"] = fields[2].toDouble();
    state.counters["window_peak_GB"] = fields[3].toDouble() / 1e9;
    state.counters["worker_peak_GB"] = fields[4].toDouble() / 1e9;
    state.counters["together_GB"] = (fields[3].toDouble() + fields[4].toDouble()) / 1e9;
    state.SetIterationTime(fields[2].toDouble());
  }
  state.SetLabel(kModes[mode]);
}

const bool kRegistered = [] {
  if (qEnvironmentVariableIsEmpty(kFileVariable)) return false;
  bench::SetTargets("BM_BigDocumentRootClick", {{"root_click_s", Want::AtMost, 5}, {"together_GB", Want::AtMost, 4}});
  benchmark::RegisterBenchmark("BM_BigDocumentRootClick", BM_BigDocumentRootClick)
      ->DenseRange(0, 3)
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kSecond);
  return true;
}();

}  // namespace
