/*
 * Turns update texts and settings into checked values and holds the one installer that may run at
 * exit. readDescription supplies the size and hash that stageInstaller compares with its own copy
 * of the download; it checks no signature, so verifyEd25519 has to come before it. The staged
 * path, size and hash stay in process-wide variables beside a flag. runPendingInstaller needs both
 * the path and the flag, and compares the bytes again before starting the file.
 */
#include "gui/update/updatecheck.h"

#include "core/settingsfiles.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/settingscheck.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

#include <openssl/evp.h>

#include <sys/stat.h>
#include <unistd.h>

// ---- versions and proxy

UpdateVersion UpdateVersion::fromText(const QString &text)
{
    QStringList parts = text.split(QLatin1Char('.'));
    UpdateVersion v;
    v.complete = parts.size() >= 4;
    while (parts.size() < 4)
        parts << QStringLiteral("0");
    v.major = parts[0].toInt();
    v.minor = parts[1].toInt();
    v.build = parts[2].toInt();
    v.revision = parts[3].toInt();
    return v;
}

bool UpdateVersion::isNewerThan(const UpdateVersion &o) const
{
    if (major != o.major)
        return major > o.major;
    if (minor != o.minor)
        return minor > o.minor;
    if (build != o.build)
        return build > o.build;
    return revision > o.revision;
}

bool UpdateVersion::operator==(const UpdateVersion &o) const
{
    return major == o.major && minor == o.minor && build == o.build && revision == o.revision;
}

QString UpdateVersion::toString() const
{
    return QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(build).arg(revision);
}

namespace {

bool hostPort(const QString &text, UpdateProxy *out)
{
    // Exactly one colon is accepted, so text with a scheme in front fails. out is written only
    // after the tests have passed, so a failure leaves it unchanged.
    const QStringList hp = text.split(QLatin1Char(':'));
    if (hp.size() != 2 || hp[0].isEmpty())
        return false;
    bool ok = false;
    const int port = hp[1].toInt(&ok);
    if (!ok || port < 1 || port > 65535)
        return false;
    out->host = hp[0];
    out->port = port;
    return true;
}

} // namespace

UpdateProxy parseProxySetting(int enabled, const QString &server)
{
    UpdateProxy proxy;
    if (enabled < 1 || server.isEmpty())
        return proxy;
    if (!server.contains(QLatin1Char('='))) {
        hostPort(server, &proxy);
        return proxy;
    }
    for (const QString &entry : server.split(QLatin1Char(';'))) {
        // "https=" does not contain "http=", so "https=a:443;http=b:80" gives host b and port 80.
        // An http entry that hostPort refuses is passed over and the search goes on.
        if (!entry.contains(QLatin1String("http=")))
            continue;
        const QStringList kv = entry.split(QLatin1Char('='));
        if (kv.size() == 2 && hostPort(kv[1], &proxy))
            return proxy;
    }
    return UpdateProxy();
}

UpdateProxy userProxySetting()
{
    const QString key = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings");
    std::shared_ptr<plat::RegistryBackend> registry = plat::registry();
    // A number is kept as "REG_DWORD:n"; a bare number is taken as well.
    QString enabled = registry->value(plat::Hive::CurrentUser, key, QStringLiteral("ProxyEnable")).toString();
    if (enabled.startsWith(QLatin1String("REG_DWORD:")))
        enabled = enabled.mid(10);
    const QString server = registry->value(plat::Hive::CurrentUser, key, QStringLiteral("ProxyServer")).toString();
    return parseProxySetting(enabled.trimmed().toInt(), server);
}

namespace update {

const char kDefaultPublicKey[] = "AOcawF+XiPLZH7bL6/xsYlj0i9jz2sOfFfyo6tRfofk=";

QByteArray publicKey()
{
    SettingsPtr config = configSettings();
    const QByteArray text =
        config->value(QStringLiteral("UPDATE/public_key"), QString::fromLatin1(kDefaultPublicKey))
            .toString()
            .toLatin1();
    // The length is tested after decoding; the empty key returned for a wrong length makes
    // verifyEd25519 refuse every signature.
    const QByteArray key = QByteArray::fromBase64(text);
    return key.size() == 32 ? key : QByteArray();
}

bool verifyEd25519(const QByteArray &data, const QByteArray &signature, const QByteArray &key)
{
    // The calls below are given fixed lengths of 32 and 64, so shorter arrays would be read past
    // their end.
    if (key.size() != 32 || signature.size() != 64)
        return false;
    EVP_PKEY *pkey = EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(key.constData()), 32);
    if (!pkey)
        return false;
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    // Ed25519 hashes internally, so no digest is named and the data goes in with one call. Failure
    // can be 0 or negative, hence the comparison with 1.
    bool ok =
        ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, pkey) == 1 &&
        EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char *>(signature.constData()), 64,
                         reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size())) == 1;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(pkey);
    return ok;
}

Description readDescription(const QString &path)
{
    QSettings ini(plat::checkedSettingsPath(path), QSettings::IniFormat);
    Description d;
    d.version = UpdateVersion::fromText(ini.value(QStringLiteral("UPDATE/version")).toString());
    bool ok = false;
    d.size = ini.value(QStringLiteral("UPDATE/update_size")).toLongLong(&ok);
    // toLongLong gives 0 on failure, which could pass for a real size; -1 is refused by
    // fileMatches.
    if (!ok)
        d.size = -1;
    d.sha256 = QByteArray::fromHex(ini.value(QStringLiteral("UPDATE/sha256")).toByteArray());
    d.installer = QUrl(ini.value(QStringLiteral("UPDATE/update")).toString());
    return d;
}

namespace {

bool g_installOnExit = false;
QString g_pendingPath;
QByteArray g_pendingHash;
qint64 g_pendingSize = -1;

} // namespace

bool fileMatches(const QString &path, qint64 size, const QByteArray &sha256)
{
    QFile file(path);
    if (size < 0 || sha256.size() != 32 || !file.open(QIODevice::ReadOnly) || file.size() != size)
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return hash.addData(&file) && hash.result() == sha256;
}

QString privateInstallerFolder()
{
    const QString dir = QDir(dataDirPath()).absoluteFilePath(QStringLiteral("update/installer"));
    if (!QDir().mkpath(dir))
        return QString();
    const QByteArray native = QFile::encodeName(dir);
    ::chmod(native.constData(), 0700);
    // lstat does not follow links, so a symbolic link in the folder's place is refused. The mode
    // is read back because the chmod result is not looked at: 0755 & 077 leaves 055, which is
    // refused.
    struct stat st = {};
    // Only a real folder of ours that nobody else may write into.
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0)
        return QString();
    return dir;
}

bool stageInstaller(const QString &downloaded, qint64 size, const QByteArray &sha256, QString *error)
{
    // Cleared first, so that a failure on the way leaves nothing pending, not even an installer
    // staged earlier.
    g_pendingPath.clear();
    const QString dir = privateInstallerFolder();
    if (dir.isEmpty()) {
        *error = QStringLiteral("Cannot create a private folder for the installer.");
        return false;
    }
    const QString target = dir + QStringLiteral("/setup");
    // QFile::copy does not overwrite an existing file, so an older copy must go first.
    QFile::remove(target);
    if (!QFile::copy(downloaded, target)) {
        *error = QStringLiteral("Cannot copy the installer.");
        return false;
    }
    // The copy is checked, not the download, because the copy is the file that gets started.
    if (!fileMatches(target, size, sha256)) {
        QFile::remove(target);
        *error = QStringLiteral("The update failed verification.");
        return false;
    }
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    g_pendingPath = target;
    g_pendingHash = sha256;
    g_pendingSize = size;
    return true;
}

bool installOnExit()
{
    return g_installOnExit && !g_pendingPath.isEmpty();
}

void setInstallOnExit(bool on)
{
    g_installOnExit = on;
}

bool runPendingInstaller()
{
    if (!installOnExit())
        return false;
    // The flag is dropped before the check, so a second call starts nothing, whatever becomes of
    // this one.
    g_installOnExit = false;
    if (!fileMatches(g_pendingPath, g_pendingSize, g_pendingHash))
        return false;
    return plat::startDetached(g_pendingPath, QStringList());
}

} // namespace update
