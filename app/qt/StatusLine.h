#pragma once
// The status line in the band below the result box: on the left the notice of the last command
// (an error in red; a click on it is reported, to go to its place), then room for a command's
// progress, then the facts: the source text's size and lines, the last import, the current
// item's place in the source text.
#include <QLabel>
#include <QString>
#include <array>

#include "app/WindowServices.h"

class QHBoxLayout;

namespace qoxa::qt {

class StatusLine : public QWidget {
  Q_OBJECT

 public:
  explicit StatusLine(QWidget* parent);

  void SetPart(app::StatusPart part, const QString& text, app::StatusTone tone);
  QString Part(app::StatusPart part) const { return parts_[static_cast<size_t>(part)]; }
  app::StatusTone Tone(app::StatusPart part) const { return tones_[static_cast<size_t>(part)]; }
  // Where a long command puts its progress bar and cancel button (shown only while it has some).
  QWidget* ProgressArea() const { return progressArea_; }
  QHBoxLayout* ProgressLayout() const { return progressLayout_; }

 signals:
  // The notice was clicked.
  void NoticeClicked();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowNotice();
  void ShowFacts();

  std::array<QString, 4> parts_;
  std::array<app::StatusTone, 4> tones_{};
  QLabel* notice_ = nullptr;
  QWidget* progressArea_ = nullptr;
  QHBoxLayout* progressLayout_ = nullptr;
  QLabel* facts_ = nullptr;
};

}  // namespace qoxa::qt
