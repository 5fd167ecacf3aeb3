// The real window on the offscreen platform: how soon it is given back when the user cancels the
// import of the 1 GB document with Esc, measured from the key press until the click's handling has
// ended and the window has painted again. The cancel comes when the progress bar shows a given
// share: during the parse (25 %) or during the walk over the parsed document (75 %), when the
// partial document is largest.
//
// The document is the file named by QOXA_BENCH_1GB_DOCUMENT, or /work/peers/data/doc1g.json; the
// benchmark is skipped without one.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>

#include "app/qt/MainWindow.h"
#include "app/qt/WorkRunner.h"
#include "bench/common/Targets.h"

namespace {

using namespace qoxa;
using Clock = std::chrono::steady_clock;
using bench::Want;

QString OneGigabyteDocument() {
  const char* named = std::getenv("QOXA_BENCH_1GB_DOCUMENT");
  return QString::fromLocal8Bit(named != nullptr ? named : "/work/peers/data/doc1g.json");
}

void Settle(QWidget& window) {
  QCoreApplication::processEvents();
  window.repaint();
  QCoreApplication::processEvents();
}

void BM_CancelledImportOf1GB(benchmark::State& state) {
  const QString path = OneGigabyteDocument();
  if (!QFileInfo::exists(path)) {
    state.SkipWithError("no 1 GB document (QOXA_BENCH_1GB_DOCUMENT)");
    return;
  }
  const int cancelAt = static_cast<int>(state.range(0)) * 10;  // in the bar's thousandths
  double worst = 0;
  for (auto _ : state) {
    auto window = std::make_unique<qt::MainWindow>();
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) state.SkipWithError("the window was not shown");
    window->OpenFile(path);
    Settle(*window);
    if (window->TextLength(app::EditBox::Source) < (size_t{1} << 29)) {
      state.SkipWithError("the document did not load");
      return;
    }
    std::optional<Clock::time_point> pressed;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (pressed || !window->Work().Bar()->isVisible() || window->Work().Bar()->value() < cancelAt) return;
      pressed = Clock::now();
      QTest::keyClick(window.get(), Qt::Key_Escape);
    });
    watch.start(5);
    QTest::mouseClick(window->findChild<QAbstractButton*>(QStringLiteral("JSON解析_按钮_解析")), Qt::LeftButton);
    watch.stop();
    Settle(*window);
    if (!pressed || window->TreeItemCount() != 0) {
      state.SkipWithError("the import was not cancelled");
      return;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - *pressed).count();
    state.SetIterationTime(seconds);
    worst = std::max(worst, seconds);
  }
  state.SetLabel(state.range(0) == 25 ? "during the parse" : "during the walk");
  state.counters["back_max_s"] = worst;
}
const bool kCancelTargets = bench::SetTargets("BM_CancelledImportOf1GB", {{"back_max_s", Want::AtMost, 0.5}});
BENCHMARK(BM_CancelledImportOf1GB)->Arg(25)->Arg(75)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
