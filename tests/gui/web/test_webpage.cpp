/*
 * Checks the web bar, the web page and the info channels without needing a host beyond the
 * loopback address. The bar is driven by a recording browser whose events the tests emit by hand,
 * while the history test loads pages from a local server and waits for completed loads. The
 * channel tests read XML snippets and compare the addresses built from them. The last test joins
 * both sides: channels with unwanted addresses go through a whole home panel and must leave page,
 * bar and browser untouched.
 */
#include "gui/homepanel/qkxhomemainwindowskinnedpart.h"
#include "gui/web/infochannel.h"
#include "gui/web/webpage.h"
#include "gui/web/webview.h"

#include "core/settingsfiles.h"
#include "skin/skinnedbutton.h"
#include "tests/common/testutil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QComboBox>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <functional>
#include <memory>

#include <unistd.h>

namespace {

// Answers every GET with a small page naming its path.
class LoopbackServer : public QTcpServer
{
public:
    LoopbackServer()
    {
        // Port 0 takes whatever port is free; url() puts the chosen one into the addresses.
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                connect(s, &QTcpSocket::readyRead, s, [s] {
                    const QByteArray request = s->readAll();
                    const QByteArray path = request.split(' ').value(1);
                    // Title and heading carry the requested path, so the pages can be told apart.
                    const QByteArray body = "<html><head><title>" + path + "</title></head><body><h1>Page " + path +
                                            "</h1><a href='/two'>two</a></body></html>";
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " +
                             QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    // The connection closes once the queued reply is written, which matches the
                    // "Connection: close" header.
                    s->disconnectFromHost();
                });
            }
        });
    }
    QUrl url(const QString &path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path)); }
};

// A browser that records what the web bar asks of it.
class FakeWebView : public WebView
{
public:
    // Without a widget the bar can be tested with no browser window; the controller works through
    // the calls and signals alone.
    QWidget *widget() override { return nullptr; }
    // The overrides record and emit nothing. A test that wants the bar to change has to emit the
    // browser's events itself.
    void navigate(const QUrl &url) override { calls << "navigate " + url.toString(); }
    void goBack() override { calls << "back"; }
    void goForward() override { calls << "forward"; }
    void refresh() override { calls << "refresh"; }
    void stop() override { calls << "stop"; }
    void print() override { calls << "print"; }
    QStringList calls;
};

// The address field and the five buttons of a web bar.
struct WebBar
{
    // The controller gets the buttons in the order forward, back, print, refresh, stop, which
    // states() and clickAll() follow too.
    WebBar()
        : edit(nullptr), forward(QString(), QString(), 0, nullptr), back(QString(), QString(), 0, nullptr),
          print(QString(), QString(), 0, nullptr), refresh(QString(), QString(), 0, nullptr),
          stop(QString(), QString(), 0, nullptr),
          controller(&edit, &forward, &back, &print, &refresh, &stop)
    {
    }
    // Enabled states of forward, back, print, refresh, stop as "FBPRS", "-" for disabled.
    QString states() const
    {
        // "-BPR-" for example means that back, print and refresh are enabled while forward and
        // stop are not.
        QString out;
        const std::pair<const QSkinnedButton *, char> buttons[] = {
            {&forward, 'F'}, {&back, 'B'}, {&print, 'P'}, {&refresh, 'R'}, {&stop, 'S'}};
        for (const auto &b : buttons)
            out += b.first->isEnabledState() ? QChar::fromLatin1(b.second) : QChar('-');
        return out;
    }
    void clickAll()
    {
        // Emits the signal directly and so bypasses the button's own disabled state. The
        // controller hears the click even from a disabled button and has to decide by itself.
        for (QSkinnedButton *b : {&forward, &back, &print, &refresh, &stop})
            emit b->click(false, b);
    }
    QSkinnedTextEdit edit;
    QSkinnedButton forward, back, print, refresh, stop;
    // Declared after the field and the buttons it points to, so it is built after them and
    // destroyed before them.
    QKXWebBrowserController controller;
};

} // namespace

TEST(WebBar, ButtonsFollowTheBrowserEventsAndDoNothingWhileDetached)
{
    WebBar bar;
    EXPECT_EQ(bar.states(), "-----");
    EXPECT_EQ(bar.edit.text(), "");
    bar.clickAll(); // nothing attached: ignored

    FakeWebView view;
    bar.controller.attach(&view);
    // Attaching enables print and refresh at once, before a page has been loaded; back and forward
    // wait for the browser to report them.
    EXPECT_EQ(bar.states(), "--PR-");

    // Each event, then the states it leaves.
    const struct
    {
        std::function<void()> event;
        const char *states;
    } steps[] = {
        {[&] { emit view.beforeNavigate("http://a.example/"); }, "---RS"},
        {[&] { emit view.commandStateChange(WebView::CommandBack, true); }, "-B-RS"},
        {[&] { emit view.commandStateChange(3, true); }, "-B-RS"}, // other commands change nothing
        {[&] { emit view.commandStateChange(-1, false); }, "-B-RS"},
        {[&] { emit view.commandStateChange(WebView::CommandForward, true); }, "FB-RS"},
        {[&] { emit view.navigateComplete("http://a.example/some/long/address"); }, "FBPR-"},
        {[&] { emit view.commandStateChange(WebView::CommandBack, false); }, "F-PR-"},
    };
    // The rows build on each other. Starting a navigation swaps print for stop, and completing it
    // swaps them back: "FB-RS" becomes "FBPR-". Back and forward change only through their own
    // command events, and the commands 3 and -1 leave everything as it was.
    for (size_t i = 0; i < sizeof steps / sizeof *steps; ++i) {
        steps[i].event();
        EXPECT_EQ(bar.states(), steps[i].states) << i;
    }
    EXPECT_EQ(bar.edit.text(), "http://a.example/some/long/address");
    // With the cursor at 0 a long address shows its beginning, where the host stands, and not its
    // tail.
    EXPECT_EQ(bar.edit.edit()->cursorPosition(), 0);

    // The bar stands at "F-PR-", yet all five calls arrive: while a browser is attached, the
    // controller passes on whatever click signal it gets.
    bar.clickAll();
    EXPECT_EQ(view.calls, QStringList({"forward", "back", "print", "refresh", "stop"}));

    // Detached, the browser's events no longer reach the bar.
    bar.controller.detach();
    // Detaching disables the buttons and, as checked below, leaves the address field empty.
    EXPECT_EQ(bar.states(), "-----");
    emit view.navigateComplete("http://b.example/");
    emit view.commandStateChange(WebView::CommandBack, true);
    EXPECT_EQ(bar.states(), "-----");
    EXPECT_EQ(bar.edit.text(), "");
    // Drops the five calls recorded before, so anything in the list now would come from the clicks
    // after detaching.
    view.calls.clear();
    bar.clickAll();
    EXPECT_TRUE(view.calls.isEmpty());
}

TEST(WebPage, OnlyWebAddressesAndFilesOfTheContentFolderAreShown)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString content = root.path() + "/content";
    ASSERT_TRUE(QDir().mkpath(content + "/default/en"));
    QFile inside(content + "/default/en/start.html");
    ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
    inside.close();
    // This file exists, so its refusals below are due to where it lies and not to its absence.
    QFile outside(root.path() + "/secret.html");
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.close();
    // By its text the link's path lies inside the content folder. Only following the link shows
    // that the file is outside.
    ASSERT_TRUE(QFile::link(root.path() + "/secret.html", content + "/link.html"));

    // Web addresses need the scheme http or https, in either case, and a host. A file address must
    // name no other host, must exist and must lie in the content folder after resolving:
    // "/content/default/../../secret.html" climbs two levels and ends beside the folder, so it is
    // refused.
    const struct
    {
        QString address;
        bool allowed;
    } cases[] = {
        {"http://127.0.0.1:8080/a?b=c", true},
        {"https://s.example/", true},
        {"HTTPS://s.example/", true},
        {"javascript:alert(document.cookie)", false},
        {"JavaScript:alert(1)", false},
        {"data:text/html,<script>alert(1)</script>", false},
        {"ftp://s.example/", false},
        {"about:blank", false},
        {"http:///path-without-host", false},
        {"", false},
        {"file://" + content + "/default/en/start.html", true},
        {"file://" + content + "/default/en/missing.html", false},
        {"file://" + content + "/default/../../secret.html", false},
        {"file://" + content + "/link.html", false}, // a link inside that leads out
        {"file://" + root.path() + "/secret.html", false},
        {"file:///etc/passwd", false},
        {"file://otherhost" + content + "/default/en/start.html", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QKXContentPageWeb::isAllowedAddress(QUrl(c.address), content), c.allowed) << c.address.toStdString();
    // The same file was allowed above; with no content folder set, it is refused.
    EXPECT_FALSE(QKXContentPageWeb::isAllowedAddress(QUrl("file://" + content + "/default/en/start.html"), QString()));

    // A refused address reaches neither the browser nor the web bar.
    WebBar bar;
    QKXContentPageWeb page(&bar.controller);
    page.setContentFolder(content);
    EXPECT_FALSE(page.navigate(QUrl("javascript:alert(1)")));
    EXPECT_EQ(bar.states(), "-----");
    EXPECT_EQ(page.address(), QUrl());
    // Still null: the address was refused before a browser was attached to the bar.
    EXPECT_EQ(bar.controller.browser(), nullptr);
}

TEST(WebPage, BackAndForwardFollowTheHistoryOfLocalPages)
{
    if (!webEngineBuiltIn())
        GTEST_SKIP() << "built without Qt WebEngine";
    LoopbackServer server;
    ASSERT_TRUE(server.isListening());
    WebBar bar;
    QKXContentPageWeb page(&bar.controller);
    QWidget *widget = page.activate(0);
    ASSERT_NE(widget, nullptr);
    widget->resize(640, 480);
    widget->show();
    // An attached bar would show "--PR-", so activating the page does not yet connect the two; the
    // first accepted address does.
    EXPECT_EQ(bar.states(), "-----");

    const QString one = server.url("/one").toString();
    const QString two = server.url("/two").toString();
    QStringList completed;
    // Each finished load adds one entry, so the steps below wait for the list to grow by one
    // instead of waiting a fixed time.
    QObject::connect(page.browser(), &WebView::navigateComplete, [&](const QString &a) { completed << a; });

    // The address shows at once; refresh and print are enabled before the page arrives.
    ASSERT_TRUE(page.navigate(QUrl(one)));
    EXPECT_EQ(bar.edit.text(), one);
    EXPECT_TRUE(bar.refresh.isEnabledState());
    ASSERT_TRUE(testutil::waitUntil([&] { return completed.size() == 1; }, 20000));
    EXPECT_EQ(completed.last(), one);
    // One page is no history, so neither back nor forward is on.
    EXPECT_EQ(bar.states(), "--PR-");

    ASSERT_TRUE(page.navigate(QUrl(two)));
    // The load and the new state of the back button are reported by separate signals, so the wait
    // asks for both before the states are compared.
    ASSERT_TRUE(testutil::waitUntil([&] { return completed.size() == 2 && bar.back.isEnabledState(); }, 20000));
    EXPECT_EQ(bar.edit.text(), two);
    EXPECT_EQ(bar.states(), "-BPR-");

    // The history is "/one", "/two". Going back lands on its first entry, which turns back off and
    // forward on.
    emit bar.back.click(false, &bar.back);
    ASSERT_TRUE(testutil::waitUntil([&] { return completed.size() == 3 && bar.forward.isEnabledState(); }, 20000));
    EXPECT_EQ(bar.edit.text(), one);
    EXPECT_EQ(bar.states(), "F-PR-");

    emit bar.forward.click(false, &bar.forward);
    ASSERT_TRUE(testutil::waitUntil([&] { return completed.size() == 4 && bar.back.isEnabledState(); }, 20000));
    EXPECT_EQ(bar.edit.text(), two);
    EXPECT_EQ(bar.states(), "-BPR-");

    emit bar.refresh.click(false, &bar.refresh);
    // A refresh loads again without adding to the history, so there is one more completed load and
    // the states stay the same.
    ASSERT_TRUE(testutil::waitUntil([&] { return completed.size() == 5; }, 20000));
    EXPECT_EQ(bar.edit.text(), two);
    EXPECT_EQ(bar.states(), "-BPR-");
}

TEST(WebPage, AsRootWithTheSandboxOnThePageOnlyNamesTheAddress)
{
    // The case exists only for root in a build that has the engine, so it is skipped elsewhere.
    if (!webEngineBuiltIn() || geteuid() != 0)
        GTEST_SKIP() << "needs WebEngine and the superuser";
    // Chromium would end the whole process here, so the plain view stands in.
    const QByteArray sandbox = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    // The variable is absent just while the view is created, which is when the kind of view is
    // chosen, and it is set again before any later test.
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    std::unique_ptr<WebView> view(createWebView(nullptr));
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", sandbox);
    auto *plain = qobject_cast<PlainWebView *>(view.get());
    ASSERT_TRUE(plain);
    QStringList completed;
    QObject::connect(plain, &WebView::navigateComplete, [&](const QString &a) { completed << a; });
    // Nothing has to listen on that port: the plain view loads nothing and reports completion
    // before navigate returns, so the list is checked without waiting. The blank in the path comes
    // out as %20.
    plain->navigate(QUrl("http://127.0.0.1:1/a b"));
    EXPECT_EQ(completed, QStringList({"http://127.0.0.1:1/a%20b"}));
    EXPECT_TRUE(static_cast<QLabel *>(plain->widget())->text().endsWith("http://127.0.0.1:1/a%20b"));
}

TEST(InfoChannel, SearchAddressesEncodeTheQueryInEveryMode)
{
    // Outer blanks are dropped and each inner run of blanks becomes one "+". "&" and "#" are
    // escaped because they would split or end the query, and "Ä" is written as its two UTF-8
    // bytes, %C3%84.
    const QString query = QString::fromUtf8("  Tom & Jerry   #1 Ärger ");
    const QString prepared = "Tom+%26+Jerry+%231+%C3%84rger";
    // "!1" appends a comma, the query and ".html"; "!2" appends "?name=value" pairs even after an
    // address that contains another one; "!3" appends the query alone; "!4" replaces each
    // occurrence of the searchparam text. Without a mode the pairs are built as for "!2". The
    // query takes the place of the value given for its own parameter, so "ignored" disappears,
    // while the other values are escaped with %20 for a blank.
    const struct
    {
        const char *item;
        QString address;
    } cases[] = {
        {"<ITEM url='http://s.example/' searchurl='http://s.example/find' searchparamconcat='!1'/>",
         "http://s.example/find," + prepared + ".html"},
        {"<ITEM url='http://s.example/' searchurl='http://r.example/go?to=http://s.example/s' searchparam='q' "
         "searchparamconcat='!2'><SEARCHURLPARAM name='q'/><SEARCHURLPARAM name='lang' value='en'/></ITEM>",
         "http://r.example/go?to=http://s.example/s?q=" + prepared + "&lang=en"},
        {"<ITEM url='http://s.example/' searchurl='http://s.example/search/' searchparamconcat='!3'/>",
         "http://s.example/search/" + prepared},
        {"<ITEM url='http://s.example/' searchurl=' http://s.example/s?q=QQ&amp;again=QQ ' searchparam='QQ' "
         "searchparamconcat='!4'/>",
         "http://s.example/s?q=" + prepared + "&again=" + prepared},
        {"<ITEM url='http://s.example/' searchurl='http://s.example/s' searchparam='q'>"
         "<SEARCHURLPARAM name='q' value='ignored'/><SEARCHURLPARAM name='src' value='a b&amp;c#d'/></ITEM>",
         "http://s.example/s?q=" + prepared + "&src=a%20b%26c%23d"},
    };
    QKXHomeMainWindowSkinnedPartConfig config;
    // None of these items has URL children, so their own attributes serve this language.
    config.language = "en";
    for (const auto &c : cases) {
        QDomDocument doc;
        ASSERT_TRUE(doc.setContent(QString::fromUtf8(c.item))) << c.item;
        QKXInfoChannelCategory channel(&config);
        channel.readFromXml(doc.documentElement());
        const QUrl url = channel.searchUrl(query);
        // Compared in fully encoded form, so a character escaped twice or not at all shows up.
        EXPECT_EQ(url.toString(QUrl::FullyEncoded), c.address) << c.item;
        // An unescaped "#" from the query would start a fragment and cut off the rest of the
        // search.
        EXPECT_TRUE(url.fragment().isEmpty()) << c.item;
        // An empty query leads to the channel's plain address and not to an empty search.
        EXPECT_EQ(channel.searchUrl("").toString(), "http://s.example/") << c.item;
    }
}

TEST(InfoChannel, EntriesAndNamesAreTakenPerLanguage)
{
    QDomDocument doc;
    // "ru" replaces both addresses but inherits the parameter q and the separator "_", so " a  b "
    // gives "/s?q=a_b". "de" inherits the search address and changes the mode to "!3", so the same
    // query is put straight after it: "/sa_b".
    ASSERT_TRUE(doc.setContent(QStringLiteral(
        "<ITEM id='w' name='Web' icon='web' searchurl='http://s.example/s' searchparam='q' searchparamsep='_'>"
        "<SEARCHURLPARAM name='q'/>"
        "<NAME lang='ru' name='Veb'/><NAME name='No language'/>"
        "<URL lang='ru' url='http://ru.example/' searchurl='http://ru.example/s'/>"
        "<URL lang='de' url='http://de.example/' searchparamconcat='!3'/>"
        "</ITEM>")));
    QKXHomeMainWindowSkinnedPartConfig config;
    QKXInfoChannelCategory channel(&config);
    channel.readFromXml(doc.documentElement());
    const struct
    {
        const char *language;
        const char *name;
        // The address expected for an empty query; the next field holds the one for " a  b ".
        const char *empty;
        const char *search;
    } cases[] = {
        // The item's own attributes and query items are the defaults of each URL child.
        {"ru", "Veb", "http://ru.example/", "http://ru.example/s?q=a_b"},
        {"de", "Web", "http://de.example/", "http://s.example/sa_b"},
        // No entry for the language and none under "default": no address.
        {"en", "Web", "", ""},
        // A NAME without "lang" names the empty code, not the default.
        {"", "No language", "", ""},
    };
    for (const auto &c : cases) {
        // The channel was read once, before this loop. It looks the language up in the shared
        // config at each call, so a change takes effect without reading the XML again.
        config.language = c.language;
        EXPECT_EQ(channel.name(), c.name) << c.language;
        EXPECT_EQ(channel.icon(), "web") << c.language;
        EXPECT_EQ(channel.searchUrl("").toString(), c.empty) << c.language;
        EXPECT_EQ(channel.searchUrl(" a  b ").toString(QUrl::FullyEncoded), c.search) << c.language;
    }
}

TEST(InfoChannel, ContentXmlNeedsContentWithTheToolbarFirst)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // In turn: no file, XML that is not closed, a wrong root, and a toolbar that is not the first
    // element. Root and toolbar may be in lower case and a comment may come first, but an entry
    // must be spelt "ITEM", so "b" is left out. An empty toolbar is a valid file without channels.
    const struct
    {
        const char *xml; // null: no file
        bool read;
        QStringList ids;
    } cases[] = {
        {nullptr, false, {}},
        {"<CONTENT><TOOLBAR><ITEM id='a'/>", false, {}},
        {"<OTHER><TOOLBAR><ITEM id='a'/></TOOLBAR></OTHER>", false, {}},
        {"<CONTENT><MENU/><TOOLBAR><ITEM id='a'/></TOOLBAR></CONTENT>", false, {}},
        {"<content><!-- c --><toolbar><ITEM id='a'/><item id='b'/><ITEM id='c'/></toolbar></content>", true,
         {"a", "c"}},
        {"<CONTENT><TOOLBAR/></CONTENT>", true, {}},
    };
    QKXHomeMainWindowSkinnedPartConfig config;
    int n = 0;
    for (const auto &c : cases) {
        // A new name for each case, so the case without XML really meets a missing file and not
        // one left by another case.
        const QString path = dir.path() + QStringLiteral("/content%1.xml").arg(n++);
        if (c.xml) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.xml);
        }
        QList<QKXInfoChannelCategory *> channels;
        EXPECT_EQ(QKXInfoChannelCategory::readContentXml(path, &config, &channels), c.read) << path.toStdString();
        QStringList ids;
        for (QKXInfoChannelCategory *ch : channels)
            ids << ch->id();
        // The channels belong to the caller, so they are deleted here, after their ids have been
        // copied.
        qDeleteAll(channels);
        EXPECT_EQ(ids, c.ids) << path.toStdString();
    }
    // A file far larger than any channel list is not read.
    QFile big(dir.path() + "/big.xml");
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write("<CONTENT><TOOLBAR><ITEM id='a'/></TOOLBAR></CONTENT>");
    // Blanks after the root element are allowed in XML, so the file is still well formed and its
    // size of over 5 MiB is the reason for the refusal.
    big.write(QByteArray(5 * 1024 * 1024, ' '));
    big.close();
    QList<QKXInfoChannelCategory *> channels;
    EXPECT_FALSE(QKXInfoChannelCategory::readContentXml(big.fileName(), &config, &channels));
    EXPECT_TRUE(channels.isEmpty());
}

TEST(WebPage, TheHomePanelStartsWithDisabledWebButtonsAndRefusesAScriptChannel)
{
    QFile::remove(dataDirPath() + "/user.ini");
    userSettings()->clear();
    QKXHomeMainWindowSkinnedPart::setSkinsRoot(testutil::binDir() + "/skins");
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    ASSERT_TRUE(QDir(work.path()).mkpath("content"));
    QFile xml(work.path() + "/content/content.xml");
    ASSERT_TRUE(xml.open(QIODevice::WriteOnly));
    // The first channel carries a script both as its address and as its search address, the second
    // a file that lies outside the content folder.
    xml.write("<CONTENT><TOOLBAR>"
              "<ITEM id='bad' name='Bad' url='javascript:alert(1)' searchurl='javascript:alert(\"QQ\")' "
              "searchparam='QQ' searchparamconcat='!4'/>"
              "<ITEM id='local' name='Local' url='file:///etc/passwd'/>"
              "</TOOLBAR></CONTENT>");
    xml.close();
    QKXHomeMainWindowSkinnedPartConfig config;
    config.skins = QStringList{"default"};
    config.language = "en";
    const QString previous = QDir::currentPath();
    // The panel finds "content/content.xml" relative to the current folder, so the folder is
    // switched just for the construction and then put back for the other tests.
    QDir::setCurrent(work.path());
    auto panel = std::make_unique<QKXHomeMainWindowSkinnedPart>(&config, nullptr);
    QDir::setCurrent(previous);

    // The web page is at index 2 of the content pages; the cast gives null if another kind of page
    // is there.
    auto *web = qobject_cast<QKXContentPageWeb *>(panel->contentPages().value(2));
    ASSERT_TRUE(web);
    QKXWebBrowserController *controller = web->controller();
    ASSERT_TRUE(controller);
    // A missing button counts as a failure, so the check cannot pass merely because the buttons
    // were not made.
    auto disabled = [controller] {
        for (QSkinnedButton *b : {controller->forwardButton(), controller->backButton(), controller->printButton(),
                                  controller->refreshButton(), controller->stopButton()})
            if (!b || b->isEnabledState())
                return false;
        return true;
    };
    EXPECT_TRUE(disabled());
    // Two of the four items are not from the XML; the channels follow them as items 2 and 3.
    ASSERT_EQ(panel->toolItems().size(), 4);
    for (int i : {2, 3}) {
        // An empty query takes the channel's address and "x" its search address, so both script
        // texts of the first channel are tried.
        for (const char *query : {"", "x"}) {
            panel->comboSearch()->setEditText(query);
            // Calls the slot directly, as if the button had been pressed, so no mouse events are
            // needed.
            panel->m_listToolButtons_clicked(true, panel->toolItems().at(i)->button());
            // Address, buttons, address field and browser are all checked, since a refusal that
            // came too late could already have changed one of them.
            EXPECT_EQ(web->address(), QUrl()) << i << query;
            EXPECT_TRUE(disabled()) << i << query;
            EXPECT_EQ(controller->addressEdit()->text(), "") << i << query;
            EXPECT_EQ(controller->browser(), nullptr) << i << query;
        }
    }
    // The panel goes first, so that anything it may write to the settings on its way out is
    // cleared as well.
    panel.reset();
    userSettings()->clear();
    userSettings()->sync();
}
