/*
 * Expands the references in one pass from left to right, copying plain text as it goes. Inserted
 * values are not searched again, so a "%" inside a value stays as it is.
 */
#include "platform/environment.h"

#include <QByteArray>
#include <QFile>

namespace plat {

QString expandEnvironment(const QString &text)
{
    QString out;
    int pos = 0;
    while (pos < text.size()) {
        const int open = text.indexOf(QLatin1Char('%'), pos);
        if (open < 0) {
            out += text.midRef(pos);
            break;
        }
        const int close = text.indexOf(QLatin1Char('%'), open + 1);
        if (close < 0) {
            out += text.midRef(pos);
            break;
        }
        out += text.midRef(pos, open - pos);
        const QString name = text.mid(open + 1, close - open - 1);
        const QByteArray key = name.toLocal8Bit();
        if (!name.isEmpty() && qEnvironmentVariableIsSet(key.constData())) {
            out += QFile::decodeName(qgetenv(key.constData()));
            pos = close + 1;
        } else {
            // Not a known variable: keep the first "%" and look again from the second.
            out += text.midRef(open, close - open);
            // The second "%" may open a real reference. With A unset, "%A%HOME%" first yields
            // "%A", then the search resumes at index 2 and finds "%HOME%".
            pos = close;
        }
        if (out.size() >= kExpandLimit)
            return {};
    }
    if (out.size() >= kExpandLimit)
        return {};
    return out;
}

} // namespace plat
