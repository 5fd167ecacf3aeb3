// The real window on the offscreen platform, driven as a user drives it: how long it stays busy
// after pasting or dropping big documents, after a click on a tree item once a Mode has parsed the
// text, after a keystroke in a big text and at each step of a scroll through a line of fifty
// million characters; and its peak memory after paste, import and a click on the root, per Mode.
//
// "Busy" is measured from the user's action until every event it caused has been handled and the
// window has painted again. Each figure is printed beside its target.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/HeadlessServices.h"
#include "app/MainCommands.h"
#include "app/qt/MainWindow.h"
#include "app/qt/PiecesFill.h"
#include "bench/common/GeneratedDocument.h"
#include "bench/common/Targets.h"
#include "platform/CodePage.h"
#include "platform/HeapReuse.h"
#include "platform/SystemInfo.h"
#include "textview/TextView.h"

namespace {

using namespace qoxa;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The generated document pretty-printed by the format command, about 50 MB.
const std::string& FormattedDocument() {
  static const std::string text = [] {
    app::HeadlessServices window;
    app::MainCommands commands(window);
    window.SetText(app::EditBox::Source, bench::GenerateDocument(14u << 20));
    commands.OnFormatClicked();
    return window.Text(app::EditBox::Source);
  }();
  return text;
}

const std::string& OneLineDocument(int megabytes) {
  static std::string twenty;
  if (megabytes == 50) return bench::FiftyMegabyteDocument();
  if (twenty.empty()) twenty = bench::GenerateDocument(20u << 20);
  return twenty;
}

const std::string& Document(int which) {
  return which == 0 ? FormattedDocument() : OneLineDocument(which == 1 ? 20 : 50);
}
const char* kDocumentNames[] = {"formatted 50 MB", "one line 20 MB", "one line 50 MB"};

QString ToQString(const std::string& gb) { return QString::fromStdString(platform::Gb18030ToUtf8(gb)); }

// Handles every pending event and paints the window.
void Settle(QWidget& window) {
  QCoreApplication::processEvents();
  window.repaint();
  QCoreApplication::processEvents();
}

struct Window {
  std::unique_ptr<qt::MainWindow> window = std::make_unique<qt::MainWindow>();
  Window() {
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) std::fprintf(stderr, "the window was not shown\n");
    window->activateWindow();
    Settle(*window);
  }
  textview::TextView* Box(const char* name) const {
    return window->findChild<textview::TextView*>(QString::fromUtf8(name));
  }
  textview::TextView* Source() const { return Box("JSON_源文本"); }
  // Ctrl+V of the text in the source box.
  void Paste(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    Source()->setFocus();
    QTest::keyClick(Source(), Qt::Key_V, Qt::ControlModifier);
  }
  void Click(const char* name) {
    QTest::mouseClick(window->findChild<QAbstractButton*>(QString::fromUtf8(name)), Qt::LeftButton);
  }
};

using bench::Want;

// The middle of the samples: on a shared machine the largest one may be another program's doing.
double Median(std::vector<double> samples) {
  if (samples.empty()) return 0;
  std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2), samples.end());
  return samples[samples.size() / 2];
}

// --- paste and drop ---------------------------------------------------------------------------

void BM_Paste(benchmark::State& state) {
  const std::string& document = Document(static_cast<int>(state.range(0)));
  const QString text = ToQString(document);
  double worst = 0;
  for (auto _ : state) {
    Window w;
    const auto start = Clock::now();
    w.Paste(text);
    Settle(*w.window);
    const double seconds = SecondsSince(start);
    state.SetIterationTime(seconds);
    worst = std::max(worst, seconds);
    if (w.Source()->Length() < document.size() / 2) state.SkipWithError("the paste did not arrive");
  }
  state.SetLabel(kDocumentNames[state.range(0)]);
  state.counters["busy_max_s"] = worst;
}
const bool kPasteTargets = bench::SetTargets("BM_Paste", {{"busy_max_s", Want::AtMost, 1.0}});
BENCHMARK(BM_Paste)->DenseRange(0, 2)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Drop(benchmark::State& state) {
  const std::string& document = Document(static_cast<int>(state.range(0)));
  const std::string path = (QDir::tempPath() + QStringLiteral("/qoxa-window-bench.json")).toStdString();
  std::ofstream(path, std::ios::binary) << document;
  double worst = 0;
  for (auto _ : state) {
    Window w;
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    const QPointF point(20, 20);
    const auto start = Clock::now();
    QDragEnterEvent enter(point.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.Source()->viewport(), &enter);
    QDropEvent drop(point, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.Source()->viewport(), &drop);
    Settle(*w.window);
    const double seconds = SecondsSince(start);
    state.SetIterationTime(seconds);
    worst = std::max(worst, seconds);
  }
  std::remove(path.c_str());
  state.SetLabel(kDocumentNames[state.range(0)]);
  state.counters["busy_max_s"] = worst;
}
const bool kDropTargets = bench::SetTargets("BM_Drop", {{"busy_max_s", Want::AtMost, 1.0}});
BENCHMARK(BM_Drop)->DenseRange(0, 2)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// --- clicks after the first selection of a Mode -------------------------------------------------

const char* kRadioNames[] = {"精易", "zyjson", "彗星", "E2EE"};
const char* kModeNames[] = {"jy", "zy", "hx", "E2EE"};

// Items spread over the tree, the root among them, each clicked twice in turn.
std::vector<int> ClickedItems(int count) {
  std::vector<int> items = {0, 1, 2, 3, count / 2, count - 1, 0, count / 3, 1, 0};
  return items;
}

void BM_ClickAfterFirstSelection(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  Window w;
  w.Paste(ToQString(bench::FiftyMegabyteDocument()));
  Settle(*w.window);
  w.Click(kRadioNames[mode]);  // the Mode's import
  Settle(*w.window);
  auto start = Clock::now();
  w.window->SetCurrentItem(5);  // the first selection parses the text with the Mode's engine
  Settle(*w.window);
  const double first = SecondsSince(start);
  std::vector<double> others;
  std::vector<double> roots;
  for (auto _ : state) {
    for (int item : ClickedItems(w.window->TreeItemCount())) {
      start = Clock::now();
      w.window->SetCurrentItem(item);
      Settle(*w.window);
      (item == 0 ? roots : others).push_back(SecondsSince(start) * 1000);
    }
    state.SetIterationTime(Median(others) / 1000);
  }
  // A big value is shown from its first piece; the rest follows from the event loop. For
  // comparison: how long until the root's whole value is in the result box.
  w.window->SetCurrentItem(1);
  Settle(*w.window);
  start = Clock::now();
  w.window->SetCurrentItem(0);
  while (w.window->ResultFill().Pending()) QCoreApplication::processEvents();
  Settle(*w.window);
  state.counters["root_complete_ms"] = SecondsSince(start) * 1000;
  state.SetLabel(kModeNames[mode]);
  state.counters["first_selection_s"] = first;
  state.counters["root_median_ms"] = Median(roots);
  state.counters["other_median_ms"] = Median(others);
  state.counters["click_max_ms"] =
      std::max(*std::max_element(roots.begin(), roots.end()), *std::max_element(others.begin(), others.end()));
}
const bool kClickTargets = bench::SetTargets("BM_ClickAfterFirstSelection", {{"click_max_ms", Want::AtMost, 100}});
BENCHMARK(BM_ClickAfterFirstSelection)->DenseRange(0, 3)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The result box's share of a click on the root: taking a value of the whole document's size
// (as the engines write it: one line, or pretty with a tab a level) and showing its first rows.
void BM_ResultBoxShowsAWholeDocumentValue(benchmark::State& state) {
  Window w;
  const std::string& value = state.range(0) == 0 ? OneLineDocument(50) : FormattedDocument();
  std::vector<double> samples;
  for (auto _ : state) {
    std::string copy = value;  // the engine's fresh string
    const auto start = Clock::now();
    w.window->AdoptText(app::EditBox::Result, std::move(copy));
    Settle(*w.window);
    const double seconds = SecondsSince(start);
    state.SetIterationTime(seconds);
    samples.push_back(seconds * 1000);
  }
  state.SetLabel(state.range(0) == 0 ? "one line 50 MB" : "formatted 50 MB");
  state.counters["median_ms"] = Median(samples);
}
BENCHMARK(BM_ResultBoxShowsAWholeDocumentValue)
    ->DenseRange(0, 1)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// --- typing and scrolling ----------------------------------------------------------------------

// Keys typed into the middle of a document that was pasted (0) or opened as a dropped file is (1):
// a text taken over whole gets the room for edits when it is set, so the first key costs no more
// than the others.
void BM_KeystrokeIn50MegabyteText(benchmark::State& state) {
  Window w;
  const std::string& document = Document(static_cast<int>(state.range(0)));
  if (state.range(1) == 0) {
    w.Paste(ToQString(document));
  } else {
    w.window->Commands().LoadDroppedBytes(document);
  }
  Settle(*w.window);
  textview::TextView* source = w.Source();
  const size_t middle = source->Length() / 2;
  source->SetSelection(middle, middle);
  Settle(*w.window);
  std::vector<double> keys;
  for (auto _ : state) {
    const auto start = Clock::now();
    QTest::keyClick(source, Qt::Key_X);
    Settle(*w.window);
    const double seconds = SecondsSince(start);
    state.SetIterationTime(seconds);
    keys.push_back(seconds * 1000);
  }
  state.SetLabel(std::string(kDocumentNames[state.range(0)]) + (state.range(1) == 0 ? ", pasted" : ", opened"));
  state.counters["first_key_ms"] = keys.front();
  state.counters["key_median_ms"] = Median(keys);
  state.counters["key_max_ms"] = *std::max_element(keys.begin(), keys.end());
}
const bool kKeyTargets = bench::SetTargets("BM_KeystrokeIn50MegabyteText", {{"key_max_ms", Want::AtMost, 50}});
BENCHMARK(BM_KeystrokeIn50MegabyteText)
    ->ArgsProduct({{0, 2}, {0, 1}})
    ->Iterations(30)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_ScrollThroughOneLine50Megabytes(benchmark::State& state) {
  Window w;
  textview::TextView* source = w.Source();
  source->SetText(std::string(OneLineDocument(50)));
  Settle(*w.window);
  QScrollBar* bar = source->verticalScrollBar();
  std::vector<double> steps;
  for (auto _ : state) {
    double total = 0;
    for (int step = 1; step <= 100; ++step) {
      const auto start = Clock::now();
      bar->setValue(static_cast<int>(static_cast<long long>(bar->maximum()) * step / 100));
      Settle(*w.window);
      const double seconds = SecondsSince(start);
      steps.push_back(seconds * 1000);
      total += seconds;
    }
    state.SetIterationTime(total / 100);
    if (source->TopOffset() + 10000 < source->Length()) state.SkipWithError("the scroll did not reach the end");
    bar->setValue(0);
    Settle(*w.window);
  }
  state.counters["step_median_ms"] = Median(steps);
  state.counters["step_max_ms"] = *std::max_element(steps.begin(), steps.end());
}
const bool kScrollTargets =
    bench::SetTargets("BM_ScrollThroughOneLine50Megabytes", {{"step_max_ms", Want::AtMost, 50}});
BENCHMARK(BM_ScrollThroughOneLine50Megabytes)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

// --- peak memory ------------------------------------------------------------------------------

long PeakKilobytes() { return static_cast<long>(platform::PeakResidentMemoryBytes() / 1024); }

// In a process of its own: paste the document, import it in the Mode, click the root; print the
// peak resident size and what the two text views hold.
int PeakMemoryRun(int mode) {
  // The process keeps no copy of the document but the window's: the clipboard's text goes too.
  std::string document = bench::GenerateDocument(50u << 20);
  const size_t documentBytes = document.size();
  QString text = ToQString(document);
  std::string().swap(document);
  Window w;
  w.Paste(text);
  QGuiApplication::clipboard()->clear();
  QString().swap(text);
  Settle(*w.window);
  const long afterPaste = PeakKilobytes();
  w.Click(kRadioNames[mode]);
  Settle(*w.window);
  const long afterImport = PeakKilobytes();
  w.window->SetCurrentItem(0);
  while (w.window->ResultFill().Pending()) QCoreApplication::processEvents();  // the whole value
  Settle(*w.window);
  textview::TextView* result = w.Box("json_结果编辑框");
  std::printf("%ld %ld %ld %zu %zu %zu %zu\n", afterPaste, afterImport, PeakKilobytes(), documentBytes,
              w.Source()->MemoryBytes(), result->MemoryBytes(), w.Source()->Length() + result->Length());
  return 0;
}

void BM_PeakMemoryAfterPasteImportAndRootClick(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  for (auto _ : state) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peak-memory"), QString::number(mode)});
    child.waitForFinished(-1);
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 7) {
      state.SkipWithError("the measuring process failed");
      break;
    }
    const double documentBytes = fields[3].toDouble();
    const auto times = [&](int field) { return fields[field].toDouble() * 1024 / documentBytes; };
    // The peak so far after each step, in multiples of the document's size.
    state.counters["after_paste_x"] = times(0);
    state.counters["after_import_x"] = times(1);
    state.counters["peak_MB"] = fields[2].toDouble() / 1024;
    state.counters["peak_x_document"] = times(2);
    // Bytes the two views hold per byte of text they show (a character is 1 to 4 bytes).
    state.counters["view_bytes_per_text_byte"] = (fields[4].toDouble() + fields[5].toDouble()) / fields[6].toDouble();
    state.SetIterationTime(1);
  }
  state.SetLabel(kModeNames[mode]);
}
const bool kMemoryTargets =
    bench::SetTargets("BM_PeakMemoryAfterPasteImportAndRootClick",
                      {{"peak_x_document", Want::AtMost, 20}, {"view_bytes_per_text_byte", Want::AtMost, 3}});
BENCHMARK(BM_PeakMemoryAfterPasteImportAndRootClick)
    ->DenseRange(0, 3)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The offscreen platform warns at every window it shows; the figures are what matters here.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtWarningMsg || !message.contains(QLatin1String("propagateSizeHints")))
      std::fprintf(stderr, "%s\n", qPrintable(message));
  });
  platform::KeepFreedMemoryForReuse();  // the heap settings of the program
  QApplication application(argc, argv);
  if (argc == 3 && std::string(argv[1]) == "--peak-memory") return PeakMemoryRun(std::atoi(argv[2]));
  return bench::RunBenchmarks(argc, argv);
}
