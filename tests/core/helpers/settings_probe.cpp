// Reads a settings file in a fresh process and prints every value, one per line:
//   value <key> <type name> <text>
//   filter <id> <include> <exclude>
//   current <identifier>
// Identifiers print as UUID text, lists of them joined with ",".

#include "core/commontypes.h"
#include "core/filefiltermask.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStringList>
#include <QTextStream>

#include <clocale>

namespace {

QString text(const QVariant &v)
{
    if (v.userType() == qMetaTypeId<cmnt::IndexId>())
        return v.value<cmnt::IndexId>().toString();
    if (v.userType() == qMetaTypeId<cmnt::IndexIdList>()) {
        QStringList out;
        for (const cmnt::IndexId &id : v.value<cmnt::IndexIdList>())
            out << id.toString();
        return out.join(',');
    }
    return v.toString();
}

} // namespace

int main(int argc, char **argv)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2)
        return 2;
    QSettings settings(args.at(1), QSettings::IniFormat);
    QTextStream out(stdout);
    for (const QString &key : settings.allKeys()) {
        if (key.startsWith(filterkeys::group + '/'))
            continue;
        const QVariant v = settings.value(key);
        out << "value " << key << ' ' << (v.isValid() ? QMetaType::typeName(v.userType()) : "invalid") << ' '
            << text(v) << '\n';
    }
    for (const FileFilterMask &f : FileFilterMask::loadAll(settings))
        out << "filter " << f.id() << ' ' << f.includeText() << ' ' << f.excludeText() << '\n';
    out << "current " << settings.value(filterkeys::currentFilter).toString() << '\n';
    return settings.status() == QSettings::NoError ? 0 : 1;
}
