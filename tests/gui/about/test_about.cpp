// The about box: the build line, the components of THIRD-PARTY.md with their run-time
// versions, links that leave the program, and the main window's Help entry.
#include "gui/about/componentversions.h"
#include "gui/about/qaboutdialog.h"
#include "gui/common/registrations.h"
#include "gui/shell/qkxhomemainwindow.h"
#include "gui/web/webview.h"

#include "core/settingsfiles.h"
#include "core/thirdparty.h"
#include "search/corecomponents.h"
#include "tests/gui/guifixtures.h"
#include "tests/gui/modalanswer.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDateTime>
#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <unicode/uversion.h>

#include <memory>

namespace {

// Stands in for the web browser: keeps the addresses it is asked to open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

TEST(AboutBox, BuildLineShowsTheFourNumbersOfTheProgramVersion)
{
    QAboutDialog about;
    const QString version = fileVersionString();
    ASSERT_FALSE(version.isEmpty());
    EXPECT_EQ(about.buildLabel()->text(), "Build " + version);
    EXPECT_TRUE(
        QRegularExpression(R"(^Build \d+\.\d+\.\d+\.\d+$)").match(about.buildLabel()->text()).hasMatch())
        << about.buildLabel()->text().toStdString();
    EXPECT_EQ(about.windowTitle(), "Kexora");
    EXPECT_EQ(about.findChild<QLabel *>("lbCopyrights")->text(),
              "The following components are used in Trovarex:");
    EXPECT_FALSE(about.findChild<QLabel *>("label")->pixmap(Qt::ReturnByValue).isNull());
}

TEST(AboutBox, ListsEveryComponentOfTheDocumentInOrderWithVersionAndLicence)
{
    const QList<trx::ThirdPartyComponent> components = trx::thirdPartyComponents();
    ASSERT_GE(components.size(), 5);
    QAboutDialog about;
    const QString plain = about.copyrights()->toPlainText();
    const QStringList lines = plain.split(QChar('\n'));
    ASSERT_EQ(lines.size(), components.size()) << plain.toStdString();
    for (int i = 0; i < components.size(); ++i) {
        const trx::ThirdPartyComponent &c = components[i];
        const QString line = lines[i];
        EXPECT_TRUE(line.startsWith("- " + c.name)) << line.toStdString();
        EXPECT_TRUE(line.endsWith("(" + c.licence + ")")) << line.toStdString();
        const QString version = trxgui::componentVersion(c.name);
        if (!version.isEmpty()) {
            EXPECT_TRUE(line.startsWith("- " + c.name + " " + version + ",")) << line.toStdString();
        }
        // The link text is the address itself, a web page.
        const QString url = QAboutDialog::projectPage(c).toString();
        EXPECT_TRUE(url.startsWith("https://")) << url.toStdString();
        EXPECT_TRUE(line.contains(", " + url + " (")) << line.toStdString();
    }
}

TEST(AboutBox, VersionsAreWhatTheLibrariesReport)
{
    EXPECT_EQ(trxgui::componentVersion("Qt 5"), QString::fromLatin1(qVersion()));
    UVersionInfo info;
    u_getVersion(info);
    char icu[U_MAX_VERSION_STRING_LENGTH] = {};
    u_versionToString(info, icu);
    EXPECT_EQ(trxgui::componentVersion("ICU"), QString::fromLatin1(icu));
    const QRegularExpression number(R"(^\d+(\.\d+)+$)");
    for (const char *name : {"CLucene", "Poppler", "Exiv2"}) {
        EXPECT_TRUE(number.match(trxgui::componentVersion(name)).hasMatch())
            << name << ": " << trxgui::componentVersion(name).toStdString();
    }
    // The web page's browser has its version where the build has the browser.
    const QString webEngine = trxgui::componentVersion("Qt WebEngine");
    EXPECT_EQ(webEngine.isEmpty(), !webEngineBuiltIn());
    if (webEngineBuiltIn()) {
        EXPECT_TRUE(number.match(webEngine).hasMatch()) << webEngine.toStdString();
    }
    // MediaInfo is loaded at run time; where it is installed its own answer is a number.
    const QString mediainfo = trxgui::componentVersion("MediaInfo");
    if (!mediainfo.isEmpty()) {
        EXPECT_TRUE(number.match(mediainfo).hasMatch()) << mediainfo.toStdString();
    }
    EXPECT_TRUE(trxgui::componentVersion("no such library").isEmpty());
}

TEST(AboutBox, NamesAndLicencesAreEscaped)
{
    const QString html = QAboutDialog::componentList({{"A<b>", "pkg", "X & <i>Y</i>", "use"}});
    EXPECT_TRUE(html.contains("A&lt;b&gt;")) << html.toStdString();
    EXPECT_TRUE(html.contains("(X &amp; &lt;i&gt;Y&lt;/i&gt;)")) << html.toStdString();
    // Unknown components link to their Debian package page.
    EXPECT_TRUE(html.contains("https://packages.debian.org/bookworm/pkg")) << html.toStdString();
}

TEST(AboutBox, ALinkOpensOutsideAndTheBoxStaysOpenAndUnchanged)
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("https", &catcher, "open");
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    QAboutDialog about;
    about.show();
    const QString before = about.copyrights()->toHtml();
    const QUrl first = QAboutDialog::projectPage(trx::thirdPartyComponents().first());
    emit about.copyrights()->anchorClicked(first);
    // Anything but a web page is not handed on.
    emit about.copyrights()->anchorClicked(QUrl("file:///etc/passwd"));
    QDesktopServices::unsetUrlHandler("https");
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened.first(), first);
    EXPECT_TRUE(about.isVisible());
    EXPECT_EQ(about.result(), 0);
    EXPECT_EQ(about.copyrights()->toHtml(), before);
    EXPECT_TRUE(about.copyrights()->source().isEmpty());

    about.okButton()->click();
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(about.result(), int(QDialog::Accepted));
}

TEST(AboutBox, TheHelpMenuOpensItModallyOverTheMainWindow)
{
    firstStartSettings();
    // No start-up update offer: one was made just now.
    userSettings()->setValue("UPDATE/last_manual_update", QDateTime::currentDateTime());
    userSettings()->sync();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto components = std::make_unique<CoreComponents>(CoreComponents::FullMode, QByteArray(), dir.path());
    auto window = std::make_unique<QKXHomeMainWindow>(components.get());
    // The window's start step runs before a user can reach the menu; left pending, it
    // would run inside the box's event loop.
    QSignalSpy started(window.get(), &QKXHomeMainWindow::started);
    ASSERT_TRUE(started.wait(10000));
    QAction *about = window->aboutAction();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->text(), "&About Trovarex");
    bool inHelpMenu = false;
    for (QAction *menu : window->menuBar()->actions())
        if (menu->menu() && menu->menu()->actions().contains(about))
            inHelpMenu = menu->text() == "&Help";
    EXPECT_TRUE(inHelpMenu);

    // Watched until it shows: a single look at the modal widget misses a box that comes
    // up later, and the box then waits for ever.
    QString seen;
    QWidget *parent = nullptr;
    QStringList others;
    ModalAnswer answer([&](QDialog *dialog) {
        auto *box = qobject_cast<QAboutDialog *>(dialog);
        if (!box) {
            others << dialog->metaObject()->className();
            dialog->reject();
            return;
        }
        seen = box->buildLabel()->text();
        parent = box->parentWidget();
        box->okButton()->click();
    });
    about->trigger();
    EXPECT_EQ(seen, "Build " + fileVersionString());
    EXPECT_EQ(parent, window.get());
    EXPECT_TRUE(others.isEmpty()) << others.join(' ').toStdString();
    EXPECT_TRUE(answer.boxes.isEmpty()) << answer.boxes.join('\n').toStdString();
    window.reset();
    components.reset();
}

} // namespace

#include "test_about.moc"
