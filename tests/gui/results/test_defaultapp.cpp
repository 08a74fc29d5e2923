// The desktop's default application names the result pages' "Open" entry.
#include "gui/results/defaultapp.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(path.left(path.lastIndexOf('/')));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Points the XDG folders at a temporary tree for the test's life.
struct XdgScope
{
    XdgScope()
    {
        for (const char *v : {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS"})
            saved << qgetenv(v);
        qputenv("XDG_CONFIG_HOME", (dir.path() + "/config").toUtf8());
        qputenv("XDG_CONFIG_DIRS", (dir.path() + "/etcxdg").toUtf8());
        qputenv("XDG_DATA_HOME", (dir.path() + "/data").toUtf8());
        // The system folder stays last: the MIME database lives there.
        qputenv("XDG_DATA_DIRS", (dir.path() + "/share:/usr/share").toUtf8());
    }
    ~XdgScope()
    {
        const char *names[] = {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS"};
        for (int i = 0; i < 4; ++i)
            qputenv(names[i], saved.at(i));
    }
    QTemporaryDir dir;
    QList<QByteArray> saved;
};

} // namespace

TEST(DefaultApp, UserListThenSystemListThenCache)
{
    XdgScope x;
    const QString root = x.dir.path();
    writeFile(root + "/share/applications/writer.desktop", "[Desktop Entry]\nType=Application\nName=Writer\n");
    writeFile(root + "/share/applications/viewer.desktop",
              "[Desktop Action x]\nName=Not this\n[Desktop Entry]\nName=Text Viewer\nName[de]=Betrachter\n");
    writeFile(root + "/data/applications/mine.desktop", "[Desktop Entry]\nName=My Editor\n");
    writeFile(root + "/share/applications/mimeinfo.cache",
              "[MIME Cache]\ntext/plain=viewer.desktop;\napplication/pdf=viewer.desktop;\n");
    writeFile(root + "/etcxdg/mimeapps.list", "[Default Applications]\napplication/rtf=writer.desktop\n");

    EXPECT_EQ(trxgui::defaultApplicationName("text/plain"), "Text Viewer") << "from the cache";
    EXPECT_EQ(trxgui::defaultApplicationName("application/rtf"), "Writer") << "from the system list";
    EXPECT_EQ(trxgui::defaultApplicationName("application/x-trovarex-none"), "");
    EXPECT_EQ(trxgui::defaultApplicationName(""), "");

    // The user's own choice comes first; an entry that names a missing file is passed over.
    writeFile(root + "/config/mimeapps.list",
              "[Added Associations]\ntext/plain=writer.desktop;\n"
              "[Default Applications]\ntext/plain=mine.desktop;viewer.desktop;\napplication/pdf=gone.desktop\n");
    EXPECT_EQ(trxgui::defaultApplicationName("text/plain"), "My Editor");
    EXPECT_EQ(trxgui::defaultApplicationName("application/pdf"), "Text Viewer");

    // Names that would leave the applications folder are refused.
    writeFile(root + "/config/mimeapps.list", "[Default Applications]\ntext/plain=../../data/applications/mine.desktop\n");
    EXPECT_EQ(trxgui::defaultApplicationName("text/plain"), "Text Viewer");

    // The label goes by the lower-cased suffix.
    EXPECT_EQ(trxgui::openWithLabel("/home/u/Report.TXT"), "Open with Text Viewer");
    EXPECT_EQ(trxgui::openWithLabel("/home/u/archive.zip#7zip:/inner.PDF"), "Open with Text Viewer");
    EXPECT_EQ(trxgui::openWithLabel("/home/u/noext"), "");
}
