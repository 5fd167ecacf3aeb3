#include "app/qt/PiecesFill.h"

#include <QEvent>
#include <QSignalBlocker>
#include <QTimerEvent>
#include <limits>
#include <optional>
#include <utility>

#include "textview/TextView.h"

namespace qoxa::qt {

PiecesFill::PiecesFill(textview::TextView* view) : QObject(view), view_(view) {
  view_->installEventFilter(this);
  view_->viewport()->installEventFilter(this);  // the context menu and drops arrive there
}

void PiecesFill::Show(app::TextPieces pieces, const std::function<void(std::string&&)>& setText) {
  Drop();
  std::string first;
  const app::PiecesStep step = pieces(first, firstPieceBytes);
  setText(std::move(first));
  if (step != app::PiecesStep::More) return;
  pieces_ = std::move(pieces);
  setText_ = setText;
  timer_.start(0, this);
}

void PiecesFill::Finish() {
  if (!pieces_) return;
  app::TextPieces pieces = std::move(pieces_);
  const std::function<void(std::string &&)> setText = std::move(setText_);
  Drop();
  std::string rest;
  app::PiecesStep step = app::PiecesStep::More;
  while (step == app::PiecesStep::More) step = pieces(rest, std::numeric_limits<size_t>::max());
  Add(step, std::move(rest), setText);
}

void PiecesFill::FinishAsWork(const std::function<bool(std::function<void(app::LongWork&)>)>& runWork) {
  if (!pieces_) return;
  app::TextPieces pieces = std::move(pieces_);
  const std::function<void(std::string &&)> setText = std::move(setText_);
  Drop();
  std::string rest;
  app::PiecesStep step = app::PiecesStep::More;
  // The whole text is indexed there too, so that the box takes it without a pass over it.
  const std::string_view shown = view_->ContiguousText();
  const bool roomForEdits = view_->RoomForEdits();
  std::optional<textview::TextDocument::IndexedText> whole;
  const bool finished = runWork([&](app::LongWork& work) {
    while (step == app::PiecesStep::More && !work.Cancelled()) step = pieces(rest, pieceBytes);
    if (step != app::PiecesStep::Last || work.Cancelled()) return;
    std::string text;
    text.reserve(shown.size() + rest.size());
    text.append(shown).append(rest);
    std::string().swap(rest);
    whole = textview::TextDocument::IndexText(std::move(text), roomForEdits);
  });
  if (!finished || step == app::PiecesStep::More) {
    setText(std::string());
    return;
  }
  if (!whole) {
    Add(step, std::move(rest), setText);
    return;
  }
  const QSignalBlocker quiet(view_);  // one text set by the program, as Append keeps it
  view_->SetLongerIndexedText(std::move(*whole));
}

void PiecesFill::Drop() {
  pieces_ = nullptr;
  setText_ = nullptr;
  timer_.stop();
}

void PiecesFill::timerEvent(QTimerEvent* event) {
  if (event->timerId() != timer_.timerId()) {
    QObject::timerEvent(event);
    return;
  }
  std::string piece;
  app::PiecesStep step = app::PiecesStep::Last;
  app::TextPieces pieces = std::move(pieces_);
  if (!Guarded([&] { step = pieces(piece, pieceBytes); })) {
    const std::function<void(std::string &&)> setText = std::move(setText_);
    Drop();
    setText(std::string());
    return;
  }
  pieces_ = std::move(pieces);
  if (step == app::PiecesStep::More) {
    Append(piece);
    return;
  }
  const std::function<void(std::string &&)> setText = std::move(setText_);
  Drop();
  Add(step, std::move(piece), setText);
}

// The last piece is appended; a text that came afresh takes the place of the pieces shown.
void PiecesFill::Add(app::PiecesStep step, std::string&& piece, const std::function<void(std::string&&)>& setText) {
  if (step == app::PiecesStep::Afresh) {
    setText(std::move(piece));
  } else {
    Append(piece);
  }
}

// The pieces make one text set by the program: the view's text-changed signal (which counts the
// box's revisions) was raised when the first piece was set, and is not raised again for the rest.
void PiecesFill::Append(std::string_view piece) {
  const QSignalBlocker quiet(view_);
  view_->AppendText(piece);
}

bool PiecesFill::Guarded(const std::function<void()>& body) {
  if (!guard) {
    body();
    return true;
  }
  bool done = false;
  guard([&] {
    body();
    done = true;
  });
  return done;
}

bool PiecesFill::eventFilter(QObject* watched, QEvent* event) {
  if (pieces_) {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::ShortcutOverride:
      case QEvent::InputMethod:
      case QEvent::ContextMenu:
      case QEvent::DragEnter:
      case QEvent::Drop: {
        const std::function<void(std::string &&)> setText = setText_;
        if (!Guarded([this] { Finish(); })) {
          Drop();
          setText(std::string());
        }
        break;
      }
      default: break;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace qoxa::qt
