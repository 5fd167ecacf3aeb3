/*
 * Makes the shared JSON codec at start-up; at shutdown empties the path table first, then releases
 * the codec.
 */
#include "app/MainCommands.h"

#include "app/Dialect.h"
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

Mode MainCommands::CheckedMode() const { return CheckedModeOf(window_).value_or(Mode::Jy); }

}  // namespace qoxa::app
