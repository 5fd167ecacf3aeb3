/*
 * Lays out the status line as a notice label that takes the leftover width, a hidden progress
 * area, and right-aligned facts. SetPart keeps each part's text and tone in arrays indexed by the
 * part, then redraws the notice or the joined facts. An event filter on the notice re-cuts its
 * text on resize and reports left clicks.
 */
#include "app/qt/StatusLine.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <algorithm>

namespace qoxa::qt {

using app::StatusPart;
using app::StatusTone;

StatusLine::StatusLine(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 0, 2, 0);
  layout->setSpacing(12);
  notice_ = new QLabel(this);
  notice_->setObjectName(QStringLiteral("状态提示"));
  notice_->setTextFormat(Qt::PlainText);
  // The filter lets ShowNotice re-cut the text whenever the label's width changes.
  notice_->installEventFilter(this);
  // The notice takes the room the facts leave and is cut to it (see ShowNotice).
  notice_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  progressArea_ = new QWidget(this);
  progressArea_->setObjectName(QStringLiteral("进度区"));
  progressLayout_ = new QHBoxLayout(progressArea_);
  progressLayout_->setContentsMargins(0, 0, 0, 0);
  progressArea_->hide();
  facts_ = new QLabel(this);
  facts_->setObjectName(QStringLiteral("状态信息"));
  facts_->setTextFormat(Qt::PlainText);
  facts_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Stretch 1: only the notice grows and shrinks with the window.
  layout->addWidget(notice_, 1);
  layout->addWidget(progressArea_);
  layout->addWidget(facts_);
}

void StatusLine::SetPart(StatusPart part, const QString& text, StatusTone tone) {
  parts_[static_cast<size_t>(part)] = text;
  tones_[static_cast<size_t>(part)] = tone;
  if (part != StatusPart::Notice) {
    ShowFacts();
    return;
  }
  ShowNotice();
  // Starts from the widget's palette on every call, so a plain notice drops an earlier error's
  // red.
  QPalette colours = palette();
  if (tone == StatusTone::Error) colours.setColor(QPalette::WindowText, QColor(255, 0, 0));
  notice_->setPalette(colours);
  notice_->setCursor(tone == StatusTone::Error ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// A notice longer than its room is cut with an ellipsis; the whole text is in its tooltip.
void StatusLine::ShowNotice() {
  const QString& text = parts_[static_cast<size_t>(StatusPart::Notice)];
  const QString shown = notice_->fontMetrics().elidedText(text, Qt::ElideRight, notice_->width());
  notice_->setText(shown);
  notice_->setToolTip(shown == text ? QString() : text);
}

void StatusLine::ShowFacts() {
  QStringList shown;
  // Empty parts are skipped, so no stray separator appears.
  for (StatusPart part : {StatusPart::Source, StatusPart::Import, StatusPart::Item}) {
    if (!Part(part).isEmpty()) shown << Part(part);
  }
  facts_->setText(shown.join(QStringLiteral("    ")));
}

bool StatusLine::eventFilter(QObject* watched, QEvent* event) {
  if (watched == notice_ && event->type() == QEvent::Resize) ShowNotice();
  if (watched == notice_ && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && !Part(StatusPart::Notice).isEmpty()) {
    emit NoticeClicked();
    // Consumed; resize events fall through to the base filter.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace qoxa::qt
