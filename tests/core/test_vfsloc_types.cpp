/*
 * Checks that Qt's meta-type system treats the namespaced and the short spelling of the location
 * types as one type, so that variants, queued signals and settings files work with either. A
 * sample list goes through a data stream and an INI file, and the results are compared as hex
 * dumps. The settings test starts this same program again to read the file without earlier
 * registrations; the two processes share a path passed in the environment and a result file beside
 * the INI file.
 */
#include "core/vfsloc.h"
#include "tests/common/testutil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QSemaphore>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

using vfs::VFSLoc;
using vfs::VFSLocCPtr;
using vfs::VFSLocElement;

namespace {

// The locations stored in the settings files: a local path, a removable medium, a
// content hop, characters that need care, null and empty strings.
vfs::VFSLocQList sample()
{
    VFSLoc local;
    local.setPath("file", "/home/u/Docs and \xd0\x96");
    VFSLoc stick;
    stick << VFSLocElement("file", QByteArray()) << VFSLocElement("", "3735928559", "STICK")
          << VFSLocElement(QByteArray(), "a%b:c/d");
    VFSLoc hop = local;
    hop << VFSLocElement("7zip", "dir/x.txt", "x.txt");
    return {local, stick, hop, VFSLoc()};
}

// Renders a list as hex text, ending each location with a newline. An empty list gives an empty
// string, so a variant that lost its value cannot match sample(), which has four entries.
QString dump(const vfs::VFSLocQList &list)
{
    QString out;
    for (const VFSLoc &l : list)
        out += testutil::toHex(l.toByteArray()) + '\n';
    return out;
}

const char *const kChildEnv = "TRX_LOC_SETTINGS_CHILD";

TEST(VFSLocTypes, BothNamesNameOneType)
{
    struct Case
    {
        const char *full, *second;
        int id;
        bool streams;
    } cases[] = {
        {"vfs::VFSLoc", "VFSLoc", qMetaTypeId<vfs::VFSLoc>(), true},
        {"vfs::VFSLocCPtr", "VFSLocCPtr", qMetaTypeId<vfs::VFSLocCPtr>(), false},
        {"vfs::VFSLocQVector", "VFSLocQVector", qMetaTypeId<vfs::VFSLocQVector>(), true},
        {"vfs::VFSLocQList", "VFSLocQList", qMetaTypeId<vfs::VFSLocQList>(), true},
        {"vfs::VFSTypedRefQVector", "VFSTypedRefQVector", qMetaTypeId<vfs::VFSTypedRefQVector>(), false},
        {"vfs::VFSTypedRefQList", "VFSTypedRefQList", qMetaTypeId<vfs::VFSTypedRefQList>(), false},
        {"vfs::VFSShortcutQList", "VFSShortcutQList", qMetaTypeId<vfs::VFSShortcutQList>(), false},
    };
    for (const Case &c : cases) {
        // Filling the table has already called qMetaTypeId for these types, so the lookups by name
        // come after registration. An unknown name would give 0.
        EXPECT_EQ(QMetaType::type(c.full), c.id) << c.full;
        EXPECT_EQ(QMetaType::type(c.second), c.id) << c.second;
        // An id has a single name to write out, and it must be the full one, because that name
        // goes into streamed variants.
        EXPECT_STREQ(QMetaType::typeName(c.id), c.full);
    }
    // A variant of a location list goes through a data stream as the settings do.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << QVariant::fromValue(sample());
    }
    QVariant back;
    QDataStream in(bytes);
    in >> back;
    EXPECT_EQ(dump(back.value<vfs::VFSLocQList>()), dump(sample()));
}

class Sender : public QObject
{
    Q_OBJECT
signals:
    void located(const vfs::VFSLocCPtr &loc);
};

class Taker : public QObject
{
    Q_OBJECT
public:
    QString key;
    // Released after key is set, so the test thread may read key once it has acquired.
    QSemaphore done;
public slots:
    void take(const VFSLocCPtr &loc)
    {
        key = loc->key();
        done.release();
    }
};

TEST(VFSLocTypes, QueuedSignalCarriesAHolderUnderTheShortName)
{
    QThread worker;
    Taker taker;
    taker.moveToThread(&worker);
    Sender sender;
    // SIGNAL and SLOT pass the argument types as text, here in two spellings, so the connection
    // succeeds only if Qt takes both for one type.
    ASSERT_TRUE(QObject::connect(&sender, SIGNAL(located(vfs::VFSLocCPtr)), &taker, SLOT(take(VFSLocCPtr)),
                                 Qt::QueuedConnection));
    worker.start();
    VFSLoc *l = new VFSLoc;
    l->setPath("file", "/srv/Data");
    // The temporary holder is gone after this statement; the slot gets the copy that Qt keeps in
    // the queued event.
    emit sender.located(vfs::VFSLocCPtr(l));
    const bool delivered = taker.done.tryAcquire(1, 30000);
    worker.quit();
    worker.wait();
    // Checked only after the thread has ended, because returning earlier would destroy a running
    // QThread, which aborts the program.
    ASSERT_TRUE(delivered);
    EXPECT_EQ(taker.key.toStdString(), "file//srv/Data/");
}

// Writes the sample list into an INI file through Qt's settings, adds a copy of the value
// stored under the type's short name, and has a fresh process read both back.
TEST(VFSLocTypes, SettingsHoldAListForAFreshProcessUnderBothNames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("index.ini");
    {
        QSettings ini(path, QSettings::IniFormat);
        ini.setValue("INDEX/locs", QVariant::fromValue(sample()));
        ini.sync();
        ASSERT_EQ(ini.status(), QSettings::NoError);
    }
    // The variant names its type as a counted string: "\0\0\0\x11" "vfs::VFSLocQList\0".
    QByteArray text = testutil::readFile(path);
    // The INI file spells these bytes as escapes: 16 characters of name plus the closing zero make
    // 17, which is hex 11.
    const QByteArray full = "\\x11vfs::VFSLocQList\\0";
    const int at = text.indexOf(full);
    ASSERT_GE(at, 0) << text.toStdString();
    const int lineStart = text.lastIndexOf('\n', at) + 1;
    const int lineEnd = text.indexOf('\n', at);
    QByteArray shortLine = text.mid(lineStart, lineEnd - lineStart);
    shortLine.replace("locs=", "short=");
    shortLine.replace(full, "\\fVFSLocQList\\0"); // 12 bytes, counted as \f
    // Placed directly below the original line, the copy stays in the same INI group and is read as
    // INDEX/short.
    text.insert(lineEnd + 1, shortLine + '\n');
    ASSERT_TRUE(testutil::writeFile(path, text));

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildEnv, path);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=VFSLocTypesChild.DISABLED_ReadSettings"});
    ASSERT_TRUE(child.waitForFinished(60000));
    // A filter that matches no test also exits with 0, so the comparison of the .seen file below
    // is what proves that the child ran.
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();

    const QByteArray seen = testutil::readFile(path + ".seen");
    const QByteArray expected = (dump(sample()) + dump(sample())).toUtf8();
    EXPECT_EQ(seen.toStdString(), expected.toStdString());
}

// Run only as the child of the test above.
TEST(VFSLocTypesChild, DISABLED_ReadSettings)
{
    const QString path = QString::fromLocal8Bit(qgetenv(kChildEnv));
    ASSERT_FALSE(path.isEmpty());
    QSettings ini(path, QSettings::IniFormat);
    QByteArray seen;
    for (const char *key : {"INDEX/locs", "INDEX/short"}) {
        // On the first pass nothing in this test has called qMetaTypeId yet, so the type must
        // already be registered when the process starts.
        const QVariant v = ini.value(key);
        EXPECT_EQ(v.userType(), qMetaTypeId<vfs::VFSLocQList>()) << key;
        seen += dump(v.value<vfs::VFSLocQList>()).toUtf8();
    }
    ASSERT_TRUE(testutil::writeFile(path + ".seen", seen));
}

} // namespace

#include "test_vfsloc_types.moc"
