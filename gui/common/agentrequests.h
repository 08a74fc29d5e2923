#pragma once
// The search program's requests to the agent from the index dialogs and the home
// panel's index actions. Each request holds the shared sender for the one call. A
// request the agent did not receive is told to the user: otherwise a new index would
// never be built and a change would look done while it was lost.

#include "core/commontypes.h"

#include <QByteArray>
#include <QString>

class QWidget;

namespace agentreq {

// Whether the agent runs: its started mutex exists.
bool isAgentStarted();

bool startIndexing(const cmnt::IndexIdList &ids);
bool stopIndexing(const cmnt::IndexIdList &ids);
bool releaseIndex(const cmnt::IndexIdList &ids);
bool changeIndex(const cmnt::IndexIdList &ids);
bool indexCleared(const cmnt::IndexIdList &ids);
bool heavyFilesChanged(const cmnt::IndexId &id, const QByteArray &payload);

// A warning box titled "Warning": the agent did not receive the request, with what
// follows from that.
void reportUnsent(QWidget *parent, const QString &consequence);

} // namespace agentreq
