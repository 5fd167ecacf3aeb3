/*
 * Holds the shared default behaviour of the window services. Combine merges two successive edit
 * extents into one. CopyForKeeps copies in 8 MiB chunks and reports progress after each chunk.
 * TextForKeeps returns TextView's buffer itself when it already has room to spare. The RunWork
 * helpers copy or share the source text, detach, and only then call the work with the rest of the
 * progress. The default RunWork runs the work at once on the calling thread.
 */
#include "app/WindowServices.h"

#include <algorithm>
#include <limits>

namespace qoxa::app {

namespace {

// Room for what a reader adds around a text it takes over (the tree document: 33 bytes).
constexpr size_t kSpareBytes = 64;

// Bytes copied between two looks at the cancel request.
constexpr size_t kCopyChunk = size_t{8} << 20;

}  // namespace

TextChange Combine(const TextChange& first, const TextChange& second) {
  // A default change is whole.
  if (first.whole || second.whole) return {};
  const size_t from = std::min(first.from, second.from);
  // Example: first {from 10, removed 2, inserted 5}, then second {from 12, removed 4, inserted 1}.
  // middleEnd = max(15, 16) = 16; oldEnd = 16 - 5 + 2 = 13; newEnd = 16 - 4 + 1 = 13; the result
  // is {10, 3, 3}.
  const size_t middleEnd = std::max(first.from + first.inserted, second.from + second.removed);
  const size_t oldEnd = middleEnd - first.inserted + first.removed;
  const size_t newEnd = middleEnd - second.removed + second.inserted;
  return {from, oldEnd - from, newEnd - from, false};
}

std::string CopyForKeeps(std::string_view text, const platform::ProgressStep& step) {
  std::string copy;
  copy.reserve(text.size() + kSpareBytes);
  for (size_t done = 0; done < text.size();) {
    const size_t length = std::min(kCopyChunk, text.size() - done);
    copy.append(text.substr(done, length));
    done += length;
    // A cancel throws away the partial copy and answers an empty string.
    if (!step.Report(done, text.size())) return {};
  }
  return copy;
}

std::string WindowServices::TextForKeeps(EditBox box, const platform::ProgressStep& step) {
  std::string buffer;
  const std::string_view text = TextView(box, buffer);
  // This holds only when TextView filled the buffer itself rather than viewing the window's copy,
  // and the buffer already has the spare room; then no second copy is made.
  if (text.data() == buffer.data() && text.size() == buffer.size() && buffer.capacity() >= text.size() + kSpareBytes)
    return buffer;
  return CopyForKeeps(text, step);
}

TextPieces AppendingPieces(std::function<bool(std::string& out, size_t bytes)> pieces) {
  return [pieces = std::move(pieces)](std::string& out, size_t bytes) {
    return pieces(out, bytes) ? PiecesStep::More : PiecesStep::Last;
  };
}

void WindowServices::ShowTextInPieces(EditBox box, TextPieces pieces) {
  std::string text;
  // The loop asks for unlimited sizes, so a producer may hand everything over in one call.
  while (pieces(text, std::numeric_limits<size_t>::max()) == PiecesStep::More) {
  }
  AdoptText(box, std::move(text));
}

bool RunWorkOnSourceText(WindowServices& window,
                         std::function<void(std::string&& source, const platform::ProgressStep& step)> work) {
  return window.RunWork([&window, work = std::move(work)](LongWork& longWork) {
    // Copying takes the first kSourceCopyShare of the progress. The copy is the work's only read
    // of the window, so it detaches right after.
    std::string source = window.TextForKeeps(EditBox::Source, longWork.Step().Part(0, kSourceCopyShare));
    longWork.Detach();
    if (longWork.Cancelled()) return;
    work(std::move(source), longWork.Step().Part(kSourceCopyShare, 1));
  });
}

bool RunWorkOnSharedSourceText(
    WindowServices& window,
    std::function<void(std::shared_ptr<const std::string> source, const platform::ProgressStep& step)> work) {
  std::shared_ptr<const std::string> shared = window.SharedSourceText();
  if (!shared) {
    // Without a shared string, the copy is moved into a new shared string.
    return RunWorkOnSourceText(window, [&work](std::string&& source, const platform::ProgressStep& step) {
      work(std::make_shared<const std::string>(std::move(source)), step);
    });
  }
  // The lambda holds the shared string, so nothing is copied; progress starts at kSourceCopyShare,
  // as in the copying variant.
  return window.RunWork([shared = std::move(shared), work = std::move(work)](LongWork& longWork) mutable {
    longWork.Detach();
    if (longWork.Cancelled()) return;
    work(std::move(shared), longWork.Step().Part(kSourceCopyShare, 1));
  });
}

bool WindowServices::RunWork(std::function<void(LongWork&)> work) {
  platform::WorkProgress progress;
  LongWork longWork(progress);
  work(longWork);
  return !progress.CancelRequested();
}

void WindowServices::LoadPreparedTree(std::unique_ptr<PreparedTree> prepared) {
  // The items are taken out and the rest of the prepared tree is freed before LoadTree; a null
  // prepared tree loads nullptr.
  std::shared_ptr<const TreeItems> items = prepared ? std::move(prepared->items) : nullptr;
  prepared.reset();
  LoadTree(std::move(items));
}

}  // namespace qoxa::app
