/*
 * Turns the version resource of a program file into readable text. The provider asks the platform
 * layer for the size of the resource under the stream's path and makes a node only when that size
 * is not zero; the node keeps the stream and the size and offers one unnamed text item. Reading
 * that item fetches the whole resource into a buffer and walks it as nested blocks: the fixed
 * record at the root, then the string tables, each with a language heading and its key and value
 * lines.
 */
#include "formats/exe/exeplugin.h"

#include "formats/exe/versioninfoblock.h"
#include "platform/fileversion.h"
#include "vfs/textsink.h"

#include <unicode/uloc.h>

#include <cstring>
#include <new>

VFSProvider *ExePlugin::createProvider()
{
    return new (std::nothrow) ExeProvider(this);
}

VFSPlugin *createExePlugin()
{
    return new (std::nothrow) ExePlugin;
}

// Goes from the identifier to an ICU locale, and from there to a name in ICU's default locale,
// since the display locale is null. For 0x0409 the locale is en_US. An identifier ICU cannot map,
// or a name longer than 199 units, gives an empty string.
QString languageDisplayName(quint16 languageId)
{
    char locale[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    uloc_getLocaleForLCID(languageId, locale, sizeof locale - 1, &status);
    if (U_FAILURE(status) || !*locale)
        return QString();
    UChar name[200] = {};
    status = U_ZERO_ERROR;
    const int32_t n = uloc_getDisplayName(locale, nullptr, name, 199, &status);
    if (U_FAILURE(status) || n <= 0)
        return QString();
    return QString::fromUtf16(reinterpret_cast<const ushort *>(name), qMin(n, 199));
}

namespace {

quint32 le32(const uchar *p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

void putText(TextSink *sink, const QString &text)
{
    sink->putUtf16(text.utf16(), text.size());
}

} // namespace

int ExeProvider::recognise(SBStreamHolder &stream, VFSNode *parent, VFSNode *owner, const char *name,
                           VFSNode **node)
{
    *node = nullptr;
    if (stream.isNull() || !parent || !owner)
        return VFS_NOT_APPLICABLE;
    const quint32 size = plat::fileVersionInfoSize(stream->name());
    if (size == 0)
        return VFS_NOT_APPLICABLE;
    *node = new (std::nothrow) ExeNode(stream, this, parent, owner, name, size);
    return VFS_OK;
}

ExeNode::ExeNode(const SBStreamHolder &stream, VFSProvider *provider, VFSNode *parent, VFSNode *owner,
                 const char *name, quint32 versionSize)
    : VFSNode(provider, parent, owner, name), m_stream(stream), m_versionSize(versionSize)
{
    if (m_versionSize == 0 && !m_stream.isNull())
        m_versionSize = plat::fileVersionInfoSize(m_stream->name());
}

int ExeNode::nextItem(const char **name)
{
    if (name)
        *name = nullptr;
    if (m_versionSize == 0 || m_state != 0)
        return VFS_ITEM_NONE;
    m_state = 1;
    return VFS_ITEM_TEXT;
}

// Any call sets the state to 2, so nextItem offers nothing afterwards.
int ExeNode::selectItem(int kind, const char *)
{
    const bool current = kind == VFS_ITEM_TEXT && m_state > 0;
    m_state = 2;
    return current ? VFS_UNSUPPORTED : VFS_NOT_APPLICABLE;
}

int ExeNode::readText(TextSink *sink)
{
    if (!sink || m_stream.isNull())
        return VFS_NOT_APPLICABLE;
    const QString path = m_stream->name();
    if (m_versionSize == 0)
        m_versionSize = plat::fileVersionInfoSize(path);
    QByteArray buffer;
    if (m_versionSize == 0 || !plat::fileVersionInfo(path, m_versionSize, &buffer))
        return VFS_NOT_APPLICABLE;

    // The blocks only point into buffer, so it has to stay alive and unchanged until the walk is
    // over.
    const VersionInfoBlock root(buffer.constData(), buffer.size());
    if (const uchar *fixed = root.fixedInfo()) {
        // A version is two 32-bit words of two 16-bit parts, high part first: 0x000A0001 and
        // 0x00020003 print as 10.1.2.3.
        const quint32 fms = le32(fixed + 8), fls = le32(fixed + 12), pms = le32(fixed + 16),
                      pls = le32(fixed + 20);
        const QByteArray text = QStringLiteral("FileVersion:\t%1.%2.%3.%4\nProductVersion:\t%5.%6.%7.%8\n")
                                    .arg(fms >> 16)
                                    .arg(fms & 0xffff)
                                    .arg(fls >> 16)
                                    .arg(fls & 0xffff)
                                    .arg(pms >> 16)
                                    .arg(pms & 0xffff)
                                    .arg(pls >> 16)
                                    .arg(pls & 0xffff)
                                    .toUtf8();
        sink->putUtf8(text.constData(), text.size());
        sink->separator();
    }
    for (VersionInfoBlock info = root.firstChild(); info.isValid(); info = info.nextSibling()) {
        if (info.keyText() != QLatin1String("StringFileInfo"))
            continue;
        for (VersionInfoBlock table = info.firstChild(); table.isValid(); table = table.nextSibling()) {
            bool ok = false;
            // The table's key is hexadecimal with the language in the high 16 bits: 040904B0 gives
            // 0x0409. Below 0x10000 the language part is zero, which counts as neutral, as does a
            // key that is no number.
            const quint32 code = table.keyText().toUInt(&ok, 16);
            if (!ok || code < 0x10000)
                putText(sink, QStringLiteral("\nLanguage neutral.\n"));
            else
                putText(sink,
                        QStringLiteral("\nLanguage:\t%1\n").arg(languageDisplayName(quint16(code >> 16))));
            // The two-argument arg fills both places in one pass, so a percent sign in a key is
            // not taken as a place marker.
            for (VersionInfoBlock s = table.firstChild(); s.isValid(); s = s.nextSibling())
                putText(sink, QStringLiteral("%1:\t%2\n").arg(s.keyText(), s.valueText()));
        }
    }
    return VFS_OK;
}
