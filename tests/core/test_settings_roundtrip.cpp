// Values written through Qt's settings by this process and read back by a fresh one.

#include "core/commontypes.h"
#include "core/filefiltermask.h"
#include "core/settingsfiles.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// A variant in the stored form that names its type as given: how another writer, or
// an older one, may have named it. QSettings escapes the bytes for us as a byte array;
// then the marker is switched to a variant.
template <class T> QByteArray variantBlob(const char *typeName, const T &value)
{
    QByteArray blob;
    QDataStream out(&blob, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_4_0);
    out << quint32(127) << typeName << value;
    return blob;
}

QStringList readInFreshProcess(const QString &file)
{
    QProcess probe;
    probe.start(QCoreApplication::applicationDirPath() + "/trx_settings_probe", {file});
    if (!probe.waitForFinished(120000) || probe.exitCode() != 0) {
        ADD_FAILURE() << "probe failed: " << probe.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

} // namespace

TEST(SettingsRoundTrip, IdentifiersAndFiltersUnderEveryName)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("index.dat");
    const cmnt::IndexId a = QUuid("{00112233-4455-6677-8899-aabbccddeeff}");
    const cmnt::IndexId b = QUuid("{ffeeddcc-bbaa-9988-7766-554433221100}");
    const cmnt::IndexIdList both = {a, b};

    // Names as the type is registered, qualified and short, and its second names.
    const char *idNames[] = {"cmnt::IndexId", "IndexId", "cmnt::NodeId", "NodeId"};
    const char *listNames[] = {"cmnt::IndexIdList", "IndexIdList", "cmnt::NodeIdList", "NodeIdList"};
    {
        SettingsPtr s = indexSettingsFile(path);
        s->setValue("INDEX/id", cmnt::indexIdToVariant(a));
        s->setValue("INDEX/ids", QVariant::fromValue(both));
        s->setValue("INDEX/none", QVariant::fromValue(cmnt::IndexIdList()));
        for (const char *name : idNames)
            s->setValue(QString("NAMED/") + QString(name).replace("::", "_"), variantBlob(name, a));
        for (const char *name : listNames)
            s->setValue(QString("NAMED/") + QString(name).replace("::", "_"), variantBlob(name, both));
        // The stored name is what decides: an unknown one gives no value.
        s->setValue("NAMED/unknown", variantBlob("cmnt::Unknown", a));

        FileFilterMask custom(FileFilterMask::Custom);
        custom.setIncludeText("*.TXT,*.doc");
        custom.setExcludeText("~*");
        FileFilterMask named;
        named.setId("1Pictures");
        named.setIncludeText("*.jpg,*.png");
        FileFilterMask speed(FileFilterMask::MaximumSpeed);
        speed.setIncludeText("*.txt");
        FileFilterMask::saveAll(s, {custom, named, speed}, "1Pictures");
    }
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray ini = f.readAll();
        f.close();
        ini.replace("@ByteArray(", "@Variant(");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(ini);
    }

    const QStringList lines = readInFreshProcess(path);
    const QString idText = a.toString();
    const QString listText = a.toString() + "," + b.toString();
    EXPECT_TRUE(lines.contains("value INDEX/id cmnt::IndexId " + idText)) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("value INDEX/ids cmnt::IndexIdList " + listText));
    EXPECT_TRUE(lines.contains("value INDEX/none cmnt::IndexIdList "));
    EXPECT_TRUE(lines.contains("value INDEX_VERSION/version QString 1"));
    for (const char *name : idNames)
        EXPECT_TRUE(
            lines.contains("value NAMED/" + QString(name).replace("::", "_") + " cmnt::IndexId " + idText))
            << name;
    for (const char *name : listNames)
        EXPECT_TRUE(lines.contains("value NAMED/" + QString(name).replace("::", "_") + " cmnt::IndexIdList " +
                                   listText))
            << name;

    EXPECT_TRUE(lines.contains("value NAMED/unknown invalid "));

    const QStringList filters = lines.filter(QRegularExpression("^filter "));
    EXPECT_EQ(filters,
              (QStringList{"filter 0 *.txt,*.doc ~*", "filter 1Pictures *.jpg,*.png ", "filter 3 *.txt "}));
    EXPECT_TRUE(lines.contains("current 1Pictures"));
}
