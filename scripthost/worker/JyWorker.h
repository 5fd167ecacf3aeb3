#pragma once
// The jy worker process: the jy engine (JyJson) in a process of its own, so that no document can
// take the program down with it, outrun its limits or reach anything outside.
//
// The program starts the worker (scripthost/JyClient.h) with one two-way channel as its
// standard input. The worker starts its engine, closes every other file, enters the sandbox
// (platform/WorkerProcess.h), says Ready, and then answers the requests of JyProtocol.h one at
// a time, holding one parsed document. The program stops it from outside when a request passes
// its time, and the system refuses memory beyond the limit the program sets; as a backstop the
// worker ends itself by an alarm shortly after a request's own time limit.

namespace qoxa::script {

// The whole life of the worker process; its exit status. Returns when the channel closes.
int RunJyWorker();

}  // namespace qoxa::script
