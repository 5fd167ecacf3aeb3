#pragma once
// The work of the import command that needs no window: the source text parsed by a tree
// document of its own and walked into the items of the tree view. It may run on any thread;
// the command hands its result to the window afterwards (MainCommands::ApplyImportedTree).
#include <cstdint>
#include <memory>
#include <string>

#include "app/TreeItems.h"
#include "app/text/Mode.h"
#include "platform/WorkProgress.h"

namespace qoxa::app {

// Parses `source` (the document takes it over) and walks whatever the document then holds,
// also after a parse error: the values stored before it. `pathMode` is the Mode whose name test
// the paths follow. nullptr when `progress` asked to cancel: nothing else has changed then.
// `itemLimit`: the walk stops after that many items (the first ones of the whole walk).
std::shared_ptr<const TreeItems> ComputeTreeItems(std::string source, Mode pathMode,
                                                  const platform::ProgressStep& progress = {},
                                                  MemberOrder order = MemberOrder::Library,
                                                  size_t itemLimit = SIZE_MAX);
// The same over a text the document shares with others (it never writes into it).
std::shared_ptr<const TreeItems> ComputeTreeItems(std::shared_ptr<const std::string> source, Mode pathMode,
                                                  const platform::ProgressStep& progress = {},
                                                  MemberOrder order = MemberOrder::Library,
                                                  size_t itemLimit = SIZE_MAX);
// The items of the document `items` hold, with each object's members in `order`; paths and labels
// stay those of the same values. nullptr when `progress` asked to cancel.
std::shared_ptr<const TreeItems> ReorderTreeItems(const TreeItems& items, MemberOrder order,
                                                  const platform::ProgressStep& progress = {});

}  // namespace qoxa::app
