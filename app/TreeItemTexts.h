#pragma once
// The texts of a tree item, written the same way whether the items are walked in order (the
// import, find, the command-line tool) or one item is asked for (the tree view, a selection).
//
// Labels: the root shows its node text; an element "[i] " and a member "name: " before it. The
// node text is the document's value text, a string's between the full-width quotation marks
// “ and ”. Paths: "" for the root; "[i]" for an element; a member name dotted (P.name, or name
// alone at the root) when it passes the name test of the import's Mode, else "['name']" (in the
// jy Mode the name escaped as a script string literal).
#include <cstddef>
#include <string>
#include <string_view>

#include "app/text/Mode.h"

namespace qoxa::tree {
class JsonDoc;
}

namespace qoxa::app {

// Appends the node text of `node` ("" for a node that does not exist).
void AppendNodeText(const tree::JsonDoc& document, int node, std::string& out);
void AppendElementLabel(size_t index, std::string& out);          // "[i] "
void AppendMemberLabel(std::string_view name, std::string& out);  // "name: "

// Appends the step of element `index` or of member `name` to `path` (the path of its container);
// a member as the dialect of `mode` writes it. `keepsEscapes`: the document keeps \u escapes in
// the name as written (JsonDoc::NameKeepsEscapes); a jy path then writes them as escapes, so the
// engine's name (which holds their units) matches.
void AppendElementStep(size_t index, std::string& path);
void AppendMemberStep(std::string_view name, Mode mode, std::string& path, bool keepsEscapes = false);

// Whether a member name may be written dotted (a.name) or needs brackets (a['name']): ASCII
// letters, with `lettersOnly` false also digits and the underscore (a leading digit too).
bool PassesNameTest(std::string_view name, bool lettersOnly);

}  // namespace qoxa::app
