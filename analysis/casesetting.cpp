/*
 * Reads one user option under the settings' lock and keeps the answer in a function-local static,
 * so missing settings or a non-integer value mean off until the process ends.
 */
#include "analysis/casesetting.h"

#include "core/settingsfiles.h"

#include <QMutexLocker>

bool caseSensitiveSearchEnabled()
{
    static const bool enabled = [] {
        SettingsPtr settings = userSettings();
        if (!settings)
            return false;
        QMutexLocker lock(&settings->mutex());
        bool ok = false;
        const int value = settings->value("PLUGINS/CaseSensitiveSearchEnabled").toInt(&ok);
        return ok && value == 1;
    }();
    return enabled;
}
