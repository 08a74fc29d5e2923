/*
 * Maps a component's display name to a version string by exact comparison. Qt, ICU, Exiv2 and
 * MediaInfo are asked at run time, so the answer follows the library in use; Qt WebEngine, CLucene
 * and Poppler give a constant from their headers. An unknown name gives an empty string, and so
 * does MediaInfo when it cannot be loaded.
 */
#include "gui/about/componentversions.h"

#include "formats/avinfo/mediainfolib.h"

#include <CLucene/clucene-config.h>
#include <exiv2/version.hpp>
#include <poppler/poppler-config.h>
#include <unicode/uversion.h>

#include <QtGlobal>

#ifdef TRX_HAVE_WEBENGINE
#include <QtWebEngineWidgets/qtwebenginewidgetsversion.h>
#endif

namespace trxgui {

namespace {

QString icuVersion()
{
    UVersionInfo info;
    u_getVersion(info);
    char text[U_MAX_VERSION_STRING_LENGTH] = {};
    u_versionToString(info, text);
    return QString::fromLatin1(text);
}

// MediaInfo is loaded at run time: without it there is nothing to report.
QString mediaInfoVersion()
{
    const mediainfo::Library *lib = mediainfo::library();
    if (!lib)
        return QString();
    void *handle = lib->create();
    if (!handle)
        return QString();
    const wchar_t *answer = lib->option(handle, L"Info_Version", L"");
    // Copied before the handle is destroyed, as the answer may belong to it.
    QString text = answer ? QString::fromWCharArray(answer) : QString();
    mediainfo::destroy(lib, handle);
    // "MediaInfoLib - v22.12": the number after the last "v".
    const int v = text.lastIndexOf(QLatin1String(" - v"));
    // In "MediaInfoLib - v22.12" the match is at 12, so mid(16) leaves "22.12". An answer without
    // the marker is kept from its start, cut to 40 characters.
    if (v >= 0)
        text = text.mid(v + 4);
    return text.left(40).trimmed();
}

} // namespace

QString componentVersion(const QString &componentName)
{
    if (componentName == QLatin1String("Qt 5"))
        return QString::fromLatin1(qVersion());
#ifdef TRX_HAVE_WEBENGINE
    if (componentName == QLatin1String("Qt WebEngine"))
        return QStringLiteral(QTWEBENGINEWIDGETS_VERSION_STR);
#endif
    if (componentName == QLatin1String("CLucene"))
        return QStringLiteral(_CL_VERSION);
    if (componentName == QLatin1String("ICU"))
        return icuVersion();
    if (componentName == QLatin1String("Poppler"))
        return QStringLiteral(POPPLER_VERSION);
    if (componentName == QLatin1String("Exiv2"))
        return QString::fromStdString(Exiv2::versionString());
    if (componentName == QLatin1String("MediaInfo"))
        return mediaInfoVersion();
    return QString();
}

} // namespace trxgui
