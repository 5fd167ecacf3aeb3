#pragma once
// A big text shown in a text view while it is still being written (the result box with the value
// of the root of a big document). The first piece, more than a screenful, is shown at once; the
// rest is added a piece at a time from the event loop, each piece a few milliseconds of writing,
// so the window keeps painting, scrolling and taking clicks meanwhile.
//
// The pieces are written on the window's thread: they may read an engine's document, which is
// only changed on that thread and only after the text was completed (see
// app::WindowServices::ShowTextInPieces), so nothing is shared between threads. Until the text is
// complete, the user's input that could read or change it (keys, an input method, the context
// menu, a drop) first completes it.
#include <QBasicTimer>
#include <QObject>
#include <cstddef>
#include <functional>
#include <string>

#include "app/WindowServices.h"

namespace qoxa::textview {
class TextView;
}

namespace qoxa::qt {

class PiecesFill : public QObject {
  Q_OBJECT

 public:
  static constexpr size_t kFirstPieceBytes = size_t{64} << 10;
  // Half a megabyte: about 10 ms of the slowest engine's writing and the view's taking it on a busy
  // machine (2 MB pieces kept the window from answering 50 ms and more a piece).
  static constexpr size_t kPieceBytes = size_t{512} << 10;

  explicit PiecesFill(textview::TextView* view);

  // Sets the view's text to the first piece through `setText` and adds the rest later (a text
  // that comes afresh is set through `setText` again).
  void Show(app::TextPieces pieces, const std::function<void(std::string&&)>& setText);
  // Adds the rest at once.
  void Finish();
  // The same with the rest written as long work by `runWork` (as WindowServices::RunWork runs
  // it), so that the window keeps painting while the rest of a value of hundreds of megabytes is
  // written: the pieces read only an engine's document, which the window's thread leaves alone
  // while the work runs and its input is held. Cancelled, the box is emptied rather than left
  // holding a part of the value.
  void FinishAsWork(const std::function<bool(std::function<void(app::LongWork&)>)>& runWork);
  // Forgets the rest (the view's text is about to be replaced).
  void Drop();
  bool Pending() const { return static_cast<bool>(pieces_); }

  // Runs the pieces the event loop asks for (the timer, the user's input that completes the
  // text) through the window's exception boundary; a piece that fails drops the rest, and the
  // box is emptied rather than left holding a part of the value.
  std::function<void(const std::function<void()>&)> guard;

  // The sizes of the first piece and of the later ones (the tests make them small).
  size_t firstPieceBytes = kFirstPieceBytes;
  size_t pieceBytes = kPieceBytes;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  void Append(std::string_view piece);
  // Runs `body` through the guard; false when it stopped.
  bool Guarded(const std::function<void()>& body);
  void Add(app::PiecesStep step, std::string&& piece, const std::function<void(std::string&&)>& setText);

  textview::TextView* view_;
  app::TextPieces pieces_;  // the rest, while there is more
  std::function<void(std::string&&)> setText_;
  QBasicTimer timer_;
};

}  // namespace qoxa::qt
