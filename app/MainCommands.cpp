#include "app/MainCommands.h"

#include "app/SourceSpans.h"
#include "formatengine/JsonCodec.h"

namespace qoxa::app {

MainCommands::MainCommands(WindowServices& window) : window_(window) {
  codec_ = std::make_shared<const format::JsonCodec>();
}

MainCommands::~MainCommands() {
  pathTable_ = ItemPaths();
  codec_.reset();
}

Mode MainCommands::CheckedMode() const {
  if (window_.IsChecked(RadioButton::Zy)) return Mode::Zy;
  if (window_.IsChecked(RadioButton::Hx)) return Mode::Hx;
  if (window_.IsChecked(RadioButton::E2ee)) return Mode::E2ee;
  return Mode::Jy;
}

}  // namespace qoxa::app
