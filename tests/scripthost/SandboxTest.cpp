// The jy engine in its worker process: hostile texts and paths end at their limits with the
// limit named, the next request gets a fresh worker and succeeds, and nothing the engine runs
// reaches this process.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/WorkProgress.h"
#include "scripthost/JyClient.h"

namespace qoxa::script {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const char* NameOf(JyStatus status) {
  switch (status) {
    case JyStatus::Answered: return "answered";
    case JyStatus::TimeLimit: return "time limit";
    case JyStatus::MemoryLimit: return "memory limit";
    case JyStatus::Cancelled: return "cancelled";
    case JyStatus::Unavailable: return "unavailable";
    case JyStatus::WorkerLost: break;
  }
  return "worker lost";
}

// Short limits, so that the hostile texts end quickly.
class JyWorkerSandbox : public ::testing::Test {
 protected:
  static constexpr auto kTimeLimit = 1500ms;

  void SetUp() override {
    saved_ = GetJyLimits();
    JyLimits limits = saved_;
    limits.baseTime = kTimeLimit;
    limits.baseMemoryBytes = uint64_t{128} << 20;
    SetJyLimits(limits);
  }
  void TearDown() override { SetJyLimits(saved_); }

  // The client still answers normally.
  static void ExpectUsable(JyClient& jy) {
    const JyReply parsed = jy.Parse("{\"a\":[1,2]}");
    ASSERT_EQ(parsed.status, JyStatus::Answered);
    ASSERT_TRUE(parsed.hasValue);
    EXPECT_EQ(jy.GetValue("a[1]", true).text, "2");
  }

 private:
  JyLimits saved_;
};

struct Attack {
  const char* what;
  const char* text;  // the document
  const char* path;  // looked up when the parse gives a value
  JyStatus status;   // of the parse, or of the lookup when there was one
  const char* answer = "";
  // Texts that build gigabytes of small objects reach one limit or the other first, as the
  // machine's speed decides: either is right.
  bool eitherLimit = false;
};

void PrintTo(const Attack& attack, std::ostream* os) { *os << attack.what; }

class JyWorkerAttacks : public JyWorkerSandbox, public ::testing::WithParamInterface<Attack> {};

TEST_P(JyWorkerAttacks, EndWithinTheirLimitAndTheNextRequestSucceeds) {
  const Attack& attack = GetParam();
  JyClient jy;
  const auto start = Clock::now();
  JyReply reply = jy.Parse(attack.text);
  if (reply.hasValue) reply = jy.GetValue(attack.path, true);
  const auto took = Clock::now() - start;
  if (attack.eitherLimit) {
    EXPECT_TRUE(reply.status == JyStatus::TimeLimit || reply.status == JyStatus::MemoryLimit) << NameOf(reply.status);
  } else {
    EXPECT_EQ(NameOf(reply.status), std::string(NameOf(attack.status)));
  }
  EXPECT_EQ(reply.text, attack.answer);
  // The limit itself, the start of a worker, and a margin for a loaded machine.
  EXPECT_LT(took, kTimeLimit + 3s);
  if (attack.status != JyStatus::Answered) {
    EXPECT_FALSE(jy.HoldsDocument());
  }
  ExpectUsable(jy);
}

INSTANTIATE_TEST_SUITE_P(
    Table, JyWorkerAttacks,
    ::testing::Values(
        // Promise jobs: the engine has a job queue, and what a job does is held by the limits.
        Attack{"the 26-byte promise document", "\"Promise.resolve().then()\"", "", JyStatus::Answered, "{}"},
        Attack{"await", "(async function(){await 0})()", "", JyStatus::Answered, "{}"},
        Attack{"Promise.all", "Promise.all([1])", "", JyStatus::Answered, "{}"},
        Attack{"a promise job that never ends", "[Promise.resolve().then(function(){for(;;){}})]", "",
               JyStatus::TimeLimit},
        Attack{"a promise in a path", "{\"a\":1}", "a+Promise.resolve().then(function(){})", JyStatus::Answered,
               "\"1[object Promise]\""},
        // One native operation that runs long or takes much memory.
        Attack{"JSON.parse of a 64 MB text", "JSON.parse('['+'[1],'.repeat(2**24)+'1]')", "", JyStatus::TimeLimit, "",
               true},
        Attack{"a string of a gigabyte", "'x'.repeat(2**30-2)", "", JyStatus::MemoryLimit},
        Attack{"one huge array", "new Array(4294967295).fill(0)", "", JyStatus::MemoryLimit},
        // Script that runs or grows without end.
        Attack{"an endless loop", "(function(){while(true){}})()", "", JyStatus::TimeLimit},
        Attack{"catching does not help", "(function(){for(;;){try{while(true){}}catch(e){}}})()", "",
               JyStatus::TimeLimit},
        Attack{"heap exhaustion", "(function(){var a=[];for(;;)a.push([a.length,{}])})()", "", JyStatus::MemoryLimit},
        Attack{"big strings",
               "(function(){var a=[];for(var i=0;;i++){var s='x'.repeat(1<<24)+i;s.indexOf('y');a.push(s)}})()", "",
               JyStatus::MemoryLimit},
        // Recursion ends at the stack quota as a script error: no value.
        Attack{"stack exhaustion", "(function f(){return f()+1})()", "", JyStatus::Answered},
        // Lookups: a getter or a typed path that does not end.
        Attack{"a getter that loops", "{get a(){for(;;){}}, b:1}", "a", JyStatus::TimeLimit},
        Attack{"a path that loops", "{\"a\":1}", "a+(function(){for(;;){}})()", JyStatus::TimeLimit}));

TEST_F(JyWorkerSandbox, OnlyTheLanguageBuiltInsAreReachable) {
  JyClient jy;
  ASSERT_TRUE(jy.Parse("[typeof print, typeof require, typeof load, typeof read, typeof os, typeof quit, "
                       "typeof console, typeof setTimeout, typeof WebAssembly, typeof Math, typeof Date]")
                  .hasValue);
  EXPECT_EQ(jy.GetValue("", true).text, R"(["undefined","undefined","undefined","undefined","undefined",)"
                                        R"("undefined","undefined","undefined","undefined","object","function"])");
}

TEST_F(JyWorkerSandbox, NothingLeaksFromOneParseToTheNextInTheSameWorker) {
  JyClient jy;
  ASSERT_TRUE(
      jy.Parse("(leak = 5, Object.prototype.x = 1, Promise.resolve().then(function(){ late = 1 }), [1])").hasValue);
  ASSERT_TRUE(jy.Parse("[typeof leak, typeof ({}).x, typeof late]").hasValue);
  EXPECT_EQ(jy.GetValue("", true).text, R"(["undefined","undefined","undefined"])");
}

TEST_F(JyWorkerSandbox, DeepNestingParsesOrFailsButNeverEndsTheWorker) {
  JyClient jy;
  // Strict JSON is read without recursion; writing it back out runs out of stack and gives nothing.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  JyReply reply = jy.Parse(deep);
  EXPECT_TRUE(reply.hasValue);
  reply = jy.GetValue("", true);
  EXPECT_EQ(reply.status, JyStatus::Answered);
  EXPECT_EQ(reply.text, "");
  reply = jy.Parse(std::string(100000, '[') + "1," + std::string(100000, ']'));
  EXPECT_EQ(reply.status, JyStatus::Answered);
  EXPECT_FALSE(reply.hasValue);
  ExpectUsable(jy);
}

TEST_F(JyWorkerSandbox, OneClientServesOneThreadAfterAnother) {
  JyClient jy;
  std::thread([&] { ASSERT_TRUE(jy.Parse("[1,{\"k\":\"v\"}]").hasValue); }).join();
  std::string fromThread;
  std::thread([&] { fromThread = jy.GetValue("[1].k", true).text; }).join();
  EXPECT_EQ(fromThread, "\"v\"");
  ExpectUsable(jy);
}

// A parse that would run until its time limit, cancelled from another thread: the request returns
// at once (the worker killed, its memory gone with it), having reported the text sent, and the
// client parses again in a fresh worker.
TEST_F(JyWorkerSandbox, ACancelFromAnotherThreadStopsABlockedParseAtOnce) {
  JyLimits limits = GetJyLimits();
  limits.baseTime = 60s;
  SetJyLimits(limits);
  JyClient jy;
  ASSERT_TRUE(jy.StartWorker());
  platform::WorkProgress progress;
  const platform::ProgressStep step(&progress, 0, 1);
  std::thread canceller([&] {
    std::this_thread::sleep_for(300ms);
    progress.RequestCancel();
  });
  const auto start = Clock::now();
  const JyReply reply = jy.Parse("(function(){while(true){}})()", &step);
  const auto took = Clock::now() - start;
  canceller.join();
  EXPECT_EQ(NameOf(reply.status), std::string("cancelled"));
  EXPECT_LT(took, 10s);  // far below the minute the limit allows
  EXPECT_GE(progress.Share(), 0.1);
  EXPECT_LT(progress.Share(), 1.0);
  EXPECT_FALSE(jy.HoldsDocument());
  ExpectUsable(jy);
}

// Programs that stand in for a worker that fails: one that never starts, one that ends
// without an answer, one that crashes.
TEST_F(JyWorkerSandbox, AWorkerThatFailsIsReplacedAtTheNextParse) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qoxa-jy-fake-workers";
  std::filesystem::create_directories(dir);
  const std::string ready = R"(printf '\001\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000' >&0)";
  const std::pair<const char*, std::string> fakes[] = {
      {"never-ready", "exit 0"},
      {"ends", ready + "\nhead -c 1 >/dev/null\nexit 0"},
      {"crashes", ready + "\nhead -c 1 >/dev/null\nkill -SEGV $$"},
  };
  for (const auto& [name, script] : fakes) {
    SCOPED_TRACE(name);
    const std::string program = (dir / name).string();
    std::ofstream(program) << "#!/bin/sh\n" << script << "\n";
    ::chmod(program.c_str(), 0755);
    ::setenv("QOXA_JY_WORKER", program.c_str(), 1);
    JyClient jy;
    EXPECT_EQ(jy.Parse("[1]").status, JyStatus::WorkerLost);
    EXPECT_FALSE(jy.HoldsDocument());
    EXPECT_EQ(jy.GetValue("[0]", true).text, "");
    ::unsetenv("QOXA_JY_WORKER");
    ExpectUsable(jy);
  }
  std::filesystem::remove_all(dir);
}

// A lookup's time limit is that of the document it reads, also after the worker parsed another
// one before it (a 2 MB text here: 200 ms + 2 × 2 s; a lookup of half a second stays within it).
TEST(JyWorkerLimits, ALookupHasItsDocumentsTimeLimitAfterAnEarlierParse) {
  const JyLimits saved = GetJyLimits();
  JyLimits limits = saved;
  limits.baseTime = 200ms;
  limits.timePerMegabyte = 2000ms;
  SetJyLimits(limits);
  const std::string text = "[\"" + std::string(size_t{2} << 20, 'x') + "\"]";
  JyClient jy;
  ASSERT_TRUE(jy.Parse(text).hasValue);
  ASSERT_TRUE(jy.Parse(text).hasValue);
  const JyReply reply = jy.GetValue("length+String((function(){var t=Date.now();while(Date.now()-t<500){}})())", true);
  EXPECT_EQ(reply.status, JyStatus::Answered) << NameOf(reply.status);
  EXPECT_EQ(reply.text, "\"1undefined\"");
  SetJyLimits(saved);
}

}  // namespace
}  // namespace qoxa::script
