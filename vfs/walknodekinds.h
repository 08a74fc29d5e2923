#pragma once
// A few node classes of higher libraries get special treatment in the walk: mail items
// and attachments (mail/), and the archive and media nodes that read only what they
// need of a stream (formats/). The walk (indexing/) cannot see those libraries, so each
// of them (or the program) installs the test for its class here before the first walk.
// A kind without a test matches no node.

class VFSNode;

namespace walkkinds {

enum Kind {
    // The node of one mail item: its "Subject", "From", "To" and "Name" texts become
    // fields of their own, and the objects inside it carry its sender and subject.
    MailItem = 0,
    // The node of one mail attachment: what it holds is indexed like a plain file.
    MailAttachment = 1,
    // Archive and media nodes: walked whatever the size of the stream they came from.
    WholeStreamReader = 2,
};

using Test = bool (*)(VFSNode *node);

// Installs (or, with null, removes) the test of a kind; the tests must be installed
// before any walk runs.
void install(Kind kind, Test test);
bool is(Kind kind, VFSNode *node);

} // namespace walkkinds
