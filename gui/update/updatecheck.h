#pragma once
// The pieces of the online update that need no dialog: release versions, the proxy
// setting's text, the Ed25519 check of the signed update description, and the verified
// installer that the program starts after its event loop.

#include <QByteArray>
#include <QString>
#include <QUrl>

// A release version: four numbers; complete is false when the text had fewer than four.
struct UpdateVersion
{
    qint32 major = 0;
    qint32 minor = 0;
    qint32 build = 0;
    qint32 revision = 0;
    bool complete = false;

    static UpdateVersion fromText(const QString &text);
    bool isNewerThan(const UpdateVersion &other) const;
    bool operator==(const UpdateVersion &other) const;
    QString toString() const;
};

// A proxy read from "enabled" and "server" values; port 0 means no proxy.
struct UpdateProxy
{
    QString host;
    int port = 0;
};
// "host:port", or a ";" list of "protocol=host:port" entries of which the first http one
// counts; no proxy unless enabled is at least 1 and the text is usable.
UpdateProxy parseProxySetting(int enabled, const QString &server);
// The proxy of the user's Internet settings ("ProxyEnable" and "ProxyServer" of the
// user's registry key "Software\Microsoft\Windows\CurrentVersion\Internet Settings").
UpdateProxy userProxySetting();

namespace update {

// What a signed update description offers: its "UPDATE" values.
struct Description
{
    UpdateVersion version;
    qint64 size = -1; // -1 when the size is not a number
    QByteArray sha256;
    QUrl installer;
};
// Reads a description file whose bytes were checked already.
Description readDescription(const QString &path);

// The built-in public key (32 raw bytes, base64) that release descriptions are signed with.
extern const char kDefaultPublicKey[];
// "UPDATE/public_key" of the program settings, the built-in key by default; empty when
// the setting is not a 32-byte key.
QByteArray publicKey();
// Whether signature (64 bytes) is a valid Ed25519 signature of data under the raw key.
bool verifyEd25519(const QByteArray &data, const QByteArray &signature, const QByteArray &publicKey);

// Whether the file has the given size and SHA-256 (32 raw bytes).
bool fileMatches(const QString &path, qint64 size, const QByteArray &sha256);
// The private folder (0700, ours) that holds the checked installer; empty on failure.
QString privateInstallerFolder();
// Copies the downloaded installer into the private folder and checks that copy against
// the signed size and SHA-256. On success the copy is the pending installer.
bool stageInstaller(const QString &downloaded, qint64 size, const QByteArray &sha256, QString *error);

// The process-wide install flag: set once the installer is staged and the user chose
// Install; read by the start-up code after the event loop.
bool installOnExit();
void setInstallOnExit(bool on);
// After the event loop: when the flag is set, checks the staged installer's bytes once
// more and starts it detached by its absolute path with no arguments. False when
// nothing was started.
bool runPendingInstaller();

} // namespace update
