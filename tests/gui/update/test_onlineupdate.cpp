// The online update against a loopback HTTP server: versions and proxy texts, the signed
// description, the download, and the installer that runs only when every check held.
#include "gui/common/registrations.h"
#include "gui/update/qkxonlineupdate.h"
#include "gui/update/updatecheck.h"

#include "core/settingsfiles.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "tests/gui/guifixtures.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <openssl/evp.h>

#include <memory>

namespace {

TEST(UpdateVersion, TextsAndComparisons)
{
    // A version is complete once four places were given. "1.x.3.4.9" reads x as 0 and drops the
    // fifth number; "1..3.4" counts the empty place as 0 and is still complete; "1.2" is filled up
    // with zeros for display but stays incomplete.
    const struct
    {
        const char *text;
        const char *asText;
        bool complete;
    } texts[] = {{"1.2.10.0", "1.2.10.0", true},
                 {"1.2", "1.2.0.0", false},
                 {"1.x.3.4.9", "1.0.3.4", true},
                 {"", "0.0.0.0", false},
                 {"1..3.4", "1.0.3.4", true}};
    for (const auto &t : texts) {
        const UpdateVersion v = UpdateVersion::fromText(t.text);
        EXPECT_EQ(v.toString(), t.asText) << t.text;
        EXPECT_EQ(v.complete, t.complete) << t.text;
    }
    const struct
    {
        const char *offered;
        const char *installed;
        bool newer;
    } pairs[] = {{"1.2.10.0", "1.2.9.5", true},
                 {"1.2.9.5", "1.2.9.5", false},
                 {"1.2.9.4", "1.2.9.5", false},
                 {"2.0.0.0", "1.9.9.9", true},
                 {"1.3.0.0", "1.2.99.99", true}};
    for (const auto &p : pairs)
        EXPECT_EQ(UpdateVersion::fromText(p.offered).isNewerThan(UpdateVersion::fromText(p.installed)),
                  p.newer)
            << p.offered << " vs " << p.installed;
    // The fifth number is dropped on reading, so it cannot make two versions differ.
    EXPECT_TRUE(UpdateVersion::fromText("1.2.3.4") == UpdateVersion::fromText("1.2.3.4.5"));
}

TEST(UpdateProxy, SettingTexts)
{
    // An empty host with port 0 means no proxy. A disabled setting wins over its text. In a list
    // the "http=" entry counts wherever it stands, its prefix must be lower case, and an entry
    // with a bad port is passed over for the next one. Ports run from 1 to 65535, so 65536 gives
    // no proxy.
    const struct
    {
        int enabled;
        const char *server;
        const char *host;
        int port;
    } cases[] = {{1, "proxy:8080", "proxy", 8080},
                 {0, "proxy:8080", "", 0},
                 {1, "", "", 0},
                 {1, "http=web:3128;https=secure:443", "web", 3128},
                 {1, "https=secure:443;http=web:3128", "web", 3128},
                 {1, "https=secure:443", "", 0},
                 {1, "proxy:0", "", 0},
                 {1, "proxy:65536", "", 0},
                 {1, "proxy:65535", "proxy", 65535},
                 {1, ":8080", "", 0},
                 {1, "a:b:c", "", 0},
                 {1, "HTTP=web:3128", "", 0},
                 {1, "http=bad:0;http=good:81", "good", 81}};
    for (const auto &c : cases) {
        const UpdateProxy p = parseProxySetting(c.enabled, c.server);
        EXPECT_EQ(p.host, c.host) << c.server;
        EXPECT_EQ(p.port, c.port) << c.server;
    }
}

// A one-request-per-connection HTTP server on 127.0.0.1; unknown paths get 404.
class LoopbackServer : public QTcpServer
{
public:
    // Keyed by the second word of the request line, which is a path for a direct request and a
    // whole address for one sent through a proxy.
    QMap<QString, QByteArray> files;
    // Targets in order of arrival, including those answered with 404, so a test can show what was
    // fetched and what was not.
    QStringList requested;
    // Counts bytes handed to the socket, which may be more than the peer has received.
    qint64 endlessSent = 0;

    LoopbackServer()
    {
        // Port 0 lets the system choose a free port, so test programs running side by side do not
        // collide; url() reads the chosen one.
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // Peeking leaves the bytes in place. A request that arrives in pieces is
                    // looked at again on the next readyRead and is consumed only once its closing
                    // blank line is there.
                    const QByteArray head = s->peek(8192);
                    if (!head.contains("\r\n\r\n"))
                        return;
                    s->readAll();
                    // "GET /release/setup HTTP/1.1" gives "/release/setup"; value(1) yields an
                    // empty path for a malformed line instead of reading out of range.
                    const QString path = QString::fromLatin1(head.split(' ').value(1));
                    requested << path;
                    if (path == QLatin1String("/silent"))
                        return; // holds the connection open and sends nothing
                    if (path.endsWith(QLatin1String("/endless"))) {
                        // Sends 64 KiB at a time for as long as the peer listens.
                        s->write("HTTP/1.0 200 OK\r\nConnection: close\r\n\r\n");
                        // The timer is a child of the socket, so it ends when the socket is
                        // deleted after the disconnect.
                        auto *pump = new QTimer(s);
                        connect(pump, &QTimer::timeout, s, [this, s] {
                            // Stops queueing at 1 MiB of unsent data; otherwise a peer that stays
                            // connected without reading would make the buffer grow without limit.
                            if (s->state() == QAbstractSocket::ConnectedState &&
                                s->bytesToWrite() < (1 << 20)) {
                                s->write(QByteArray(1 << 16, 'x'));
                                endlessSent += 1 << 16;
                            }
                        });
                        pump->start(1);
                        return;
                    }
                    QByteArray reply;
                    if (files.contains(path)) {
                        const QByteArray body = files.value(path);
                        reply = "HTTP/1.0 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
                                "\r\nConnection: close\r\n\r\n" + body;
                    } else {
                        reply = "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
                    }
                    s->write(reply);
                    // The close waits until the queued reply has been written, so the body is not
                    // cut short.
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
    }
};

// A fresh Ed25519 pair for each object, which owns the key and frees it, so objects are used in
// place and not copied.
struct KeyPair
{
    EVP_PKEY *key = nullptr;
    KeyPair() { key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"); }
    ~KeyPair() { EVP_PKEY_free(key); }
    QByteArray publicKey() const
    {
        // The raw public key is 32 bytes without any wrapping; the fixture stores it in the
        // settings as Base64.
        QByteArray raw(32, '\0');
        size_t len = 32;
        EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char *>(raw.data()), &len);
        return raw;
    }
    QByteArray sign(const QByteArray &data) const
    {
        QByteArray sig(64, '\0');
        size_t len = 64;
        EVP_MD_CTX *ctx = EVP_MD_CTX_new();
        // No digest is named because Ed25519 does its own hashing. For the same reason the data
        // goes through the one-shot EVP_DigestSign and not through update and final calls.
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key);
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char *>(sig.data()), &len,
                       reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()));
        EVP_MD_CTX_free(ctx);
        return sig;
    }
};

TEST(UpdateSignature, Ed25519)
{
    // The second pair is just as valid but did not sign the data, so it tests the match between
    // key and signature rather than the key's form.
    KeyPair keys, other;
    const QByteArray data = "[UPDATE]\nversion=1.2.3.4\n";
    const QByteArray sig = keys.sign(data);
    EXPECT_TRUE(update::verifyEd25519(data, sig, keys.publicKey()));
    EXPECT_FALSE(update::verifyEd25519(data + " ", sig, keys.publicKey()));
    EXPECT_FALSE(update::verifyEd25519(data, sig, other.publicKey()));
    // A signature one byte short, an empty one and an empty key must be refused by their length.
    EXPECT_FALSE(update::verifyEd25519(data, sig.left(63), keys.publicKey()));
    EXPECT_FALSE(update::verifyEd25519(data, QByteArray(), keys.publicKey()));
    EXPECT_FALSE(update::verifyEd25519(data, sig, QByteArray()));
}

// Joins the loopback server, a key pair and a temporary folder to the settings the update dialog
// reads. A test publishes a release, opens a dialog and follows its state; a marker file shows
// whether the installer really ran.
class OnlineUpdateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // One update test at a time writes and reads the shared config.ini.
        configLock_ = std::make_unique<UpdateConfigLock>();
        // Held before the first write to the shared settings. A failed assertion here skips the
        // test body, but TearDown still runs.
        ASSERT_TRUE(configLock_->held());
        ASSERT_TRUE(server_.isListening());
        ASSERT_TRUE(dir_.isValid());
        marker_ = dir_.path() + "/installed";
        // The "installer" is a shell script that writes the marker file, so the marker's existence
        // proves that it was run.
        installer_ = "#!/bin/sh\necho ran > '" + marker_.toUtf8() + "'\n";
        // A leftover file would fail the check that a download cut short leaves nothing behind.
        QFile::remove(QKXOnlineUpdate::updateFolder() + "/setup.exe");
        // The flag belongs to the process and not to a dialog, so a value from an earlier test
        // would carry over.
        update::setInstallOnExit(false);
        SettingsPtr config = configSettings();
        config->setValue("UPDATE/update", server_.url("/release/update.ini"));
        config->setValue("UPDATE/update_manual", "https://example.org/download");
        config->setValue("UPDATE/public_key", QString::fromLatin1(keys_.publicKey().toBase64()));
        config->sync();
    }
    void TearDown() override
    {
        update::setInstallOnExit(false);
        SettingsPtr config = configSettings();
        // The time-out is set by one test alone but removed here too, in case that test stopped at
        // a failed assertion before its own clean-up.
        for (const char *key :
             {"UPDATE/update", "UPDATE/update_manual", "UPDATE/public_key", "UPDATE/timeout_get_info"})
            config->remove(key);
        config->sync();
        // Released last, once the settings are back on disk without the test's entries.
        configLock_.reset();
    }
    // Serves a release whose description names the installer's size and hash; served
    // are the given installer bytes.
    void publish(const QByteArray &signedInstaller, const QByteArray &servedInstaller, const QString &version,
                 bool withSignature = true, const QString &installerPath = "/release/setup")
    {
        // The signature is made over these exact bytes, so version, size, hash and download
        // address are all covered by it. Size and hash describe signedInstaller even when other
        // bytes are served.
        const QByteArray description =
            "[UPDATE]\nversion=" + version.toLatin1() +
            "\nupdate_size=" + QByteArray::number(signedInstaller.size()) +
            "\nsha256=" + QCryptographicHash::hash(signedInstaller, QCryptographicHash::Sha256).toHex() +
            "\nupdate=" + server_.url(installerPath).toLatin1() + "\n";
        server_.files["/release/update.ini"] = description;
        // Without a signature nothing is stored and the request gets 404. An entry from an earlier
        // publish would stay, so a test that reuses the server clears the files first.
        if (withSignature)
            server_.files["/release/update.ini.sig"] = keys_.sign(description).toBase64();
        server_.files["/release/setup"] = servedInstaller;
    }
    // A release under a host only a proxy can reach (the loopback server answers the
    // request line that carries the whole address); answers the description's address.
    QString publishBehindAProxy()
    {
        // The description and its signature are then offered under the whole address as well. The
        // installer is not needed, as these tests stop before the download.
        publish(installer_, installer_, newer());
        // Names under ".invalid" are reserved and do not resolve, so a dialog that gets this
        // description can only have used the proxy.
        const QString address = "http://updates.invalid:8099/release/update.ini";
        server_.files[address] = server_.files.value("/release/update.ini");
        server_.files[address + ".sig"] = server_.files.value("/release/update.ini.sig");
        configSettings()->setValue("UPDATE/update", address);
        configSettings()->sync();
        return address;
    }
    static QString newer()
    {
        UpdateVersion v = UpdateVersion::fromText(fileVersionString());
        v.revision += 1;
        return v.toString();
    }
    bool markerAppears()
    {
        // The installer is a process of its own, so its marker is polled for: 100 rounds of 50 ms,
        // about 5 seconds at most.
        for (int i = 0; i < 100 && !QFile::exists(marker_); ++i)
            QTest::qWait(50);
        return QFile::exists(marker_);
    }

    std::unique_ptr<UpdateConfigLock> configLock_;
    LoopbackServer server_;
    KeyPair keys_;
    QTemporaryDir dir_;
    QString marker_;
    QByteArray installer_;
};

TEST_F(OnlineUpdateTest, AValidSignatureInstallsAfterTheEventLoop)
{
    publish(installer_, installer_, newer());
    bool started = false;
    QKXOnlineUpdate dialog(false, &started);
    ASSERT_TRUE(started);
    // The states as these tests meet them: 1 an error, 2 the description being fetched, 3 nothing
    // newer, 4 a newer release with a valid signature, 5 the installer being downloaded, 6 the
    // installer checked and ready.
    QTRY_COMPARE_WITH_TIMEOUT(dialog.state(), 4, 10000);
    // Fetched from the port the address names.
    EXPECT_NE(server_.serverPort(), 80);
    // One request for the description and one for its signature, in that order; the installer is
    // not touched before the user asks for it.
    EXPECT_EQ(server_.requested, QStringList({"/release/update.ini", "/release/update.ini.sig"}));

    dialog.startUpdateButton()->click();
    EXPECT_EQ(dialog.state(), 5);
    EXPECT_TRUE(dialog.installButton()->isVisible() || !dialog.isVisible());
    // Install stays off while the download runs, so an unchecked file cannot be chosen.
    EXPECT_FALSE(dialog.installButton()->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(dialog.state(), 6, 10000);

    // A second Update with the matching installer in place does not fetch it again.
    dialog.startUpdateButton()->click();
    // Compared without waiting: with the file already there the dialog is back in state 6 before
    // click returns.
    EXPECT_EQ(dialog.state(), 6);
    EXPECT_EQ(server_.requested.count("/release/setup"), 1);

    EXPECT_FALSE(update::installOnExit());
    // Install only sets the flag and accepts the dialog. The missing marker below shows that
    // nothing runs while the event loop is still going.
    dialog.installButton()->click();
    EXPECT_TRUE(update::installOnExit());
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_FALSE(QFile::exists(marker_));
    // What the start-up code does once the loop has ended.
    ASSERT_TRUE(update::runPendingInstaller());
    EXPECT_TRUE(markerAppears());
    // Starting the installer uses up the flag, so one confirmation gives one run.
    EXPECT_FALSE(update::installOnExit());
}

TEST_F(OnlineUpdateTest, AnInstallerChangedAfterTheCheckDoesNotRun)
{
    publish(installer_, installer_, newer());
    // The pointer that reports the start may be null when the caller does not need it.
    QKXOnlineUpdate dialog(false, nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(dialog.state(), 4, 10000);
    dialog.startUpdateButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(dialog.state(), 6, 10000);
    dialog.installButton()->click();
    ASSERT_TRUE(update::installOnExit());
    // What will run is a copy in the private folder, not the downloaded file, so that copy is the
    // one to change.
    const QString staged = update::privateInstallerFolder() + "/setup";
    // In Qt's permission bits 0x0077 covers the group and all others, so zero means that the owner
    // alone has access.
    EXPECT_EQ(QFileInfo(update::privateInstallerFolder()).permissions() & 0x0077, 0);
    QFile file(staged);
    // Appending keeps the original text, which would still write the marker if run, while size and
    // hash no longer match the signed ones.
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("touch /tmp/should-not-run\n");
    file.close();
    EXPECT_FALSE(update::runPendingInstaller());
    // Gives an installer started by mistake time to write its marker; checking at once could miss
    // it.
    QTest::qWait(200);
    EXPECT_FALSE(QFile::exists(marker_));
}

TEST_F(OnlineUpdateTest, TamperedInstallerWrongKeyOrMissingSignatureInstallNothing)
{
    const QByteArray tampered = installer_ + "rm -rf \"$HOME\"\n";
    // checkState is where the first check ends. A tampered installer still has a correctly signed
    // description, so it reaches 4 and fails after the download; a wrong key or a missing
    // signature already fails at the description with 1.
    struct
    {
        const char *name;
        bool tamper;
        bool wrongKey;
        bool withSignature;
        int checkState;
    } cases[] = {{"tampered installer", true, false, true, 4},
                 {"wrong key", false, true, true, 1},
                 {"missing signature", false, false, false, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The signature served for the previous case would otherwise still be there for the case
        // that must not have one.
        server_.files.clear();
        QFile::remove(QKXOnlineUpdate::updateFolder() + "/setup.exe");
        publish(installer_, c.tamper ? tampered : installer_, newer(), c.withSignature);
        if (c.wrongKey) {
            // The release stays signed with keys_ while the settings now name another key. This
            // has to happen before the dialog is made.
            KeyPair other;
            configSettings()->setValue("UPDATE/public_key",
                                       QString::fromLatin1(other.publicKey().toBase64()));
        }
        QKXOnlineUpdate dialog(false, nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(dialog.state(), c.checkState, 10000);
        if (c.checkState == 4) {
            dialog.startUpdateButton()->click();
            QTRY_COMPARE_WITH_TIMEOUT(dialog.state(), 1, 10000);
            EXPECT_EQ(dialog.errorText(), "Error getting update.");
        }
        // Clicking must have no effect after a failure, and the two checks below hold whether the
        // button is disabled or merely ignored.
        dialog.installButton()->click();
        EXPECT_FALSE(update::installOnExit());
        EXPECT_FALSE(update::runPendingInstaller());
        // The next case starts again from the right key.
        configSettings()->setValue("UPDATE/public_key", QString::fromLatin1(keys_.publicKey().toBase64()));
    }
    QTest::qWait(200);
    EXPECT_FALSE(QFile::exists(marker_));
}

// A broken server that never stops sending: the download ends once more than the signed
// size has come, and nothing of it stays on disk.
TEST_F(OnlineUpdateTest, AnInstallerLargerThanItsSignedSizeIsCutOff)
{
    // The signed size is that of the small script, but the address leads to the endless reply.
    // That reply carries no Content-Length, so the excess shows only by counting the bytes
    // received.
    publish(installer_, installer_, newer(), true, "/release/endless");
    QKXOnlineUpdate dialog(false, nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(dialog.state(), 4, 10000);
    dialog.startUpdateButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(dialog.state(), 1, 20000);
    EXPECT_EQ(dialog.errorText(), "Error getting update.");
    EXPECT_FALSE(QFile::exists(QKXOnlineUpdate::updateFolder() + "/setup.exe"));
    // More than the signed size was sent, so the download did not simply end for lack of data.
    EXPECT_GT(server_.endlessSent, installer_.size());
}

TEST_F(OnlineUpdateTest, TheDescriptionComesThroughTheProxyOfTheEnvironment)
{
    const QString address = publishBehindAProxy();
    const QByteArray saved = qgetenv("http_proxy");
    // The loopback server plays the proxy. The variable has to be set before the dialog is made.
    qputenv("http_proxy", QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()).toLatin1());
    {
        // The inner scope destroys the dialog before the variable is put back.
        QKXOnlineUpdate dialog(false, nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(dialog.state(), 4, 10000);
    }
    if (saved.isEmpty())
        qunsetenv("http_proxy");
    else
        qputenv("http_proxy", saved);
    // A request through a proxy names the whole address, so these entries show the way it took as
    // well as the order.
    EXPECT_EQ(server_.requested, QStringList({address, address + ".sig"}));
}

TEST_F(OnlineUpdateTest, TheDescriptionComesThroughTheProxyOfTheUsersSettings)
{
    const QString address = publishBehindAProxy();
    // No proxy in the environment: only the user's Internet settings name it.
    const QByteArray saved = qgetenv("http_proxy");
    // Unset so that a proxy from the test machine's environment cannot answer in place of the one
    // in the settings.
    qunsetenv("http_proxy");
    const QString key = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
    const QString port = QString::number(server_.serverPort());
    // The two forms of the setting: one address for all protocols, and a list from which the
    // "http" entry must be taken although "ftp" comes first.
    for (const QString &server : {"127.0.0.1:" + port, "ftp=127.0.0.1:21;http=127.0.0.1:" + port}) {
        // A new registry in memory for each round, so the first form of the setting cannot linger
        // into the second and the machine's own settings are left alone.
        auto registry = std::make_shared<plat::MemoryRegistry>();
        registry->setValue(plat::Hive::CurrentUser, key, "ProxyEnable", "REG_DWORD:1");
        registry->setValue(plat::Hive::CurrentUser, key, "ProxyServer", server);
        plat::setRegistry(registry);
        // Both rounds ask for the same two addresses, so the first round's requests would spoil
        // the second comparison.
        server_.requested.clear();
        {
            QKXOnlineUpdate dialog(false, nullptr);
            QTRY_COMPARE_WITH_TIMEOUT(dialog.state(), 4, 10000);
            EXPECT_EQ(dialog.findChild<QLabel *>("label_7")->text(), "Downloading update for Kexora Home...");
        }
        EXPECT_EQ(server_.requested, QStringList({address, address + ".sig"})) << server.toStdString();
    }
    plat::setRegistry(nullptr);
    // The variable is already unset at this point, so only a former value needs restoring.
    if (!saved.isEmpty())
        qputenv("http_proxy", saved);
}

TEST_F(OnlineUpdateTest, NoNewerReleaseOrAShortVersion)
{
    // The same version: an interactive dialog says so, a silent one closes unseen.
    publish(installer_, installer_, fileVersionString());
    {
        QKXOnlineUpdate dialog(false, nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(dialog.state(), 3, 10000);
        EXPECT_FALSE(dialog.startUpdateButton()->isEnabled());
    }
    {
        QKXOnlineUpdate dialog(true, nullptr);
        // The dialog has to be visible first, or the wait for it to disappear would succeed at
        // once.
        dialog.show();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 10000);
        EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
    }
    // Two numbers are a corrupt description, not a version padded with zeros.
    publish(installer_, installer_, "99.1");
    // This description is properly signed, so the refusal comes from its incomplete version.
    QKXOnlineUpdate dialog(false, nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(dialog.state(), 1, 10000);
    EXPECT_EQ(dialog.errorText(), "Update info corrupt or not avaliable.");
}

TEST_F(OnlineUpdateTest, ARequestWithoutDataForTheTimeOutEndsAsAnHttpError)
{
    SettingsPtr config = configSettings();
    // This path accepts the request and never answers, so only the time-out can end it.
    config->setValue("UPDATE/update", server_.url("/silent"));
    config->setValue("UPDATE/timeout_get_info", 300);
    config->sync();
    QKXOnlineUpdate dialog(false, nullptr);
    // Read straight after construction: the request is already under way.
    EXPECT_EQ(dialog.state(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(dialog.state(), 1, 10000);
    EXPECT_TRUE(dialog.errorText().startsWith("HTTP error: ")) << dialog.errorText().toStdString();
    // After an error the dialog offers the manual download address from the settings as a link.
    EXPECT_EQ(dialog.findChild<QLabel *>("labelManualUpdateUrl")->text(),
              "<a href=\"https://example.org/download\">https://example.org/download</a>");
    config->remove("UPDATE/timeout_get_info");
    config->sync();
}

} // namespace
