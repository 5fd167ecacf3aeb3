#pragma once
// The order in which the tree lists an object's members.
namespace qoxa::app {

enum class MemberOrder {
  Library,  // as the tree document lists them (its member tables' order): the default
  Source,   // as the source text writes them
};

}  // namespace qoxa::app
