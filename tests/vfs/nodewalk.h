#pragma once
// Walks a node as the indexing walk does and records one line per step: "path mime" for
// a child, "path stream rc" for a stream and "path text name=text" for a text item
// (U+200B shown as "|"). Lines are sorted; a walk that does not end fails the test.

#include "vfs/vfsplugin.h"

#include <QStringList>

namespace nodewalk {

QStringList walk(VFSNode *node, int budget = 1000);
// The text of the node's current text item.
QString readText(VFSNode *node);

} // namespace nodewalk
