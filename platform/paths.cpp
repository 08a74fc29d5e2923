/*
 * Finds the program's file, the file behind a code address and the user's standard folders, and
 * converts path bytes to QString and back. decodePath() uses utf8SequenceLength() to separate
 * well-formed text from stray bytes, and encodePath() reverses its escapes. The two must agree on
 * the escape range U+DC80 to U+DCFF.
 */
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringView>

#include <dlfcn.h>
#include <unistd.h>
#include <vector>

namespace plat {

QString programPath()
{
    // readlink does not say when it truncated; grow until the answer fits.
    std::vector<char> buf(260);
    // A result that fills the buffer exactly may be cut short, so it counts as too long: a
    // 300-byte path fills 260 bytes, then fits in 520. Past 65536 bytes the search gives up.
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0)
            return {};
        if (static_cast<size_t>(n) < buf.size())
            return QFile::decodeName(QByteArray(buf.data(), static_cast<int>(n)));
        if (buf.size() > (1u << 16))
            return {};
        buf.resize(buf.size() + 260);
    }
}

QString programDir()
{
    const QString path = programPath();
    return path.isEmpty() ? QString() : QFileInfo(path).absolutePath();
}

QString modulePathOf(const void *address)
{
    // A null address stands for the program itself.
    if (!address)
        return programPath();
    Dl_info info{};
    if (!::dladdr(address, &info) || !info.dli_fname || !*info.dli_fname)
        return {};
    const QString name = QFile::decodeName(info.dli_fname);
    // The main program is reported under the name it was started by.
    return QFileInfo(name).absoluteFilePath();
}

QString specialFolder(int csidl)
{
    QStandardPaths::StandardLocation location;
    switch (csidl) {
    case LocalAppData:
        location = QStandardPaths::GenericDataLocation;
        break;
    case AppData:
        location = QStandardPaths::GenericConfigLocation;
        break;
    case Desktop:
        location = QStandardPaths::DesktopLocation;
        break;
    case Personal:
        location = QStandardPaths::DocumentsLocation;
        break;
    default:
        return {};
    }
    // QStandardPaths only names the folder; it may not exist yet.
    return QStandardPaths::writableLocation(location);
}

// Needs n >= 1, since p[0] is read before n is looked at.
int utf8SequenceLength(const unsigned char *p, int n)
{
    const unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    int len;
    // These bounds apply to the second byte only. For E0 80 80 lo is 0xA0, so the 0x80 is refused;
    // later bytes may be anything from 0x80 to 0xBF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0)
            lo = 0xA0; // no overlong forms
        else if (c == 0xED)
            hi = 0x9F; // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0)
            lo = 0x90;
        else if (c == 0xF4)
            hi = 0x8F; // nothing above U+10FFFF
    } else {
        return 0;
    }
    // The length test must come first, as it keeps p[1] and the loop inside the n bytes.
    if (n < len || p[1] < lo || p[1] > hi)
        return 0;
    for (int i = 2; i < len; ++i)
        if (p[i] < 0x80 || p[i] > 0xBF)
            return 0;
    return len;
}

QString decodePath(const QByteArray &bytes)
{
    QString out;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const int n = bytes.size();
    int runStart = 0;
    // Good bytes gather in a run that is decoded in one go. For "a", FF, "b" the run "a" is
    // flushed, FF becomes U+DCFF, and "b" is flushed after the loop.
    for (int i = 0; i < n;) {
        const int len = utf8SequenceLength(p + i, n - i);
        if (len > 0) {
            i += len;
            continue;
        }
        out += QString::fromUtf8(bytes.constData() + runStart, i - runStart);
        // p[i] is at least 0x80 here, because any smaller byte has length 1. Just one byte is
        // escaped before trying again, so a cut-off E2 82 becomes two escapes.
        out += QChar(ushort(0xDC00 + p[i]));
        runStart = ++i;
    }
    out += QString::fromUtf8(bytes.constData() + runStart, n - runStart);
    return out;
}

QByteArray encodePath(const QString &path)
{
    QByteArray out;
    const int n = path.size();
    int runStart = 0;
    for (int i = 0; i < n; ++i) {
        const ushort u = path.at(i).unicode();
        // Only a lone low surrogate in the escape range stands for a byte.
        if (u < 0xDC80 || u > 0xDCFF || (i > 0 && path.at(i - 1).isHighSurrogate()))
            continue;
        // The run before the escape is ordinary text and is written first, to keep the order.
        // U+DCFF then gives back the byte FF.
        out += QStringView(path).mid(runStart, i - runStart).toUtf8();
        out += char(u - 0xDC00);
        runStart = i + 1;
    }
    out += QStringView(path).mid(runStart).toUtf8();
    return out;
}

} // namespace plat
