#pragma once
// Option and key texts that several parts share.

#include <QString>

// The agent's command-line options.
namespace agentopt {
inline const QString startFromZorvel = QStringLiteral("-start-from-zorvel");
inline const QString autostartMode = QStringLiteral("-autostart-mode");
inline const QString wait = QStringLiteral("-wait");
inline const QString noUpdateIndex = QStringLiteral("-no-update-index");
inline const QString priority = QStringLiteral("-priority");
inline const QString crashReport = QStringLiteral("-crash-report");
} // namespace agentopt
