/*
 * Reads a skin folder into pictures and widget elements and hands the elements out by name.
 * loadSkin drives it: it drops the old skin, settles the folder, then reads the named pictures,
 * the shared fallback element and the folder's own elements, in that order. The steps meet in one
 * picture collection, where element files look names up first and add what they load. Picture
 * names from skin files pass pathInside before loadPicture opens them, while content images go
 * straight to loadPicture. A refused skin name leaves the folder empty, and the steps bound to
 * that folder then do nothing.
 */
#include "skin/skinloader.h"

#include "skin/skinini.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMessageBox>

namespace {

// Bigger pictures than this are refused: a skin picture is a few hundred pixels.
constexpr int kMaxPictureSide = 8192;
// Applies beside the side limit: 8192 x 2048 is exactly 16777216 pixels and passes, 8192 x 4096 is
// refused though both sides fit.
constexpr qint64 kMaxPicturePixels = qint64(4096) * 4096;

const char kImagesSection[] = "IMAGES";

// Coordinates of a skin file are bounded, so that sums of them never overflow.
constexpr int kMaxCoordinate = 1 << 20;

// Text that is no number gives 0, as toInt does on failure. Two bounded values sum to at most
// 2097152, far inside an int.
int coordinate(const QString &field)
{
    return qBound(-kMaxCoordinate, field.toInt(), kMaxCoordinate);
}

} // namespace

QSkinLoader::QSkinLoader() : m_skinsRoot(defaultSkinsRoot()) {}

QSkinLoader::~QSkinLoader()
{
    // Members are destroyed in reverse order of declaration, so without this call the pictures
    // would go before the elements that point into them.
    clear();
}

QString QSkinLoader::defaultSkinsRoot()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/skins/");
}

bool QSkinLoader::isPlainFolderName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains('/') && !name.contains('\\') && !name.contains(QChar(0));
}

// Compares cleaned paths first, then resolved links. With folder "/s/a/" the name "../b/x.png"
// becomes "/s/b/x.png" and is refused.
QString QSkinLoader::pathInside(const QString &folder, const QString &name)
{
    if (folder.isEmpty() || name.isEmpty() || name.contains(QChar(0)) || QDir::isAbsolutePath(name))
        return QString();
    const QString base = QDir::cleanPath(folder);
    const QString path = QDir::cleanPath(base + QLatin1Char('/') + name);
    // The added slash keeps a sibling out: "/s/ab/x.png" starts with "/s/a" but not with "/s/a/".
    if (!path.startsWith(base + QLatin1Char('/')))
        return QString();
    // A link inside the folder may still point out of it.
    const QString realBase = QFileInfo(base).canonicalFilePath();
    const QString real = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist, so a missing picture passes here
    // and fails later in loadPicture.
    if (!real.isEmpty() && !realBase.isEmpty() && !real.startsWith(realBase + QLatin1Char('/')))
        return QString();
    return path;
}

QString QSkinLoader::skinFolderFor(const QString &skinsRoot, const QString &skinName)
{
    if (!isPlainFolderName(skinName))
        return QString();
    // An empty root stays empty and makes the result relative: "blue" gives "blue/", while root
    // "skins" gives "skins/blue/".
    QString root = skinsRoot;
    if (!root.isEmpty() && !root.endsWith('/'))
        root += '/';
    return root + skinName + '/';
}

void QSkinLoader::setSkinsRoot(const QString &root)
{
    m_skinsRoot = root;
    if (!m_skinsRoot.isEmpty() && !m_skinsRoot.endsWith('/'))
        m_skinsRoot += '/';
}

bool QSkinLoader::setSkinName(const QString &skinName)
{
    m_skinFolder = skinFolderFor(m_skinsRoot, skinName);
    return !m_skinFolder.isEmpty();
}

void QSkinLoader::clear()
{
    // Elements first: they point into the pictures.
    m_skinElements.clear();
    m_skinImages.clear();
}

// The result tells only whether the name was accepted, not whether files were found. The shared
// fallback is read even for a refused name.
bool QSkinLoader::loadSkin(const QString &skinName)
{
    clear();
    const bool ok = setSkinName(skinName);
    loadSkinImages();
    // Must come before the skin's own elements: the first file of a name wins, so a
    // missingskin.skn in the skin folder cannot replace a shared one already loaded.
    loadSkinElement(m_skinsRoot, QStringLiteral("missingskin.skn"));
    loadSkinElements();
    return ok;
}

QPixmap QSkinLoader::loadPicture(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return QPixmap();
    QImageReader reader(&file);
    // Asked before decoding, so that a picture announcing too large a size costs no memory for its
    // pixels.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide ||
                           qint64(size.width()) * size.height() > kMaxPicturePixels))
        return QPixmap();
    const QImage image = reader.read();
    if (image.isNull() || image.width() > kMaxPictureSide || image.height() > kMaxPictureSide)
        return QPixmap();
    return QPixmap::fromImage(image);
}

void QSkinLoader::loadSkinImages()
{
    if (m_skinFolder.isEmpty())
        return;
    SkinIniFile ini;
    ini.load(m_skinFolder + QStringLiteral("images.ini"));
    const QString section = QLatin1String(kImagesSection);
    for (const QString &key : ini.keys(section)) {
        // A picture that does not load is kept as an empty one: it paints nothing.
        m_skinImages.add(key, new QPixmap(loadPicture(pathInside(m_skinFolder, ini.value(section, key)))));
    }
}

// The collection is searched by name alone, so a key of images.ini, or a picture stored by an
// earlier element file, is taken before a file of that name in the folder. A picture that does not
// load gives null and is not stored, so the next request tries again.
const QPixmap *QSkinLoader::skinImage(const QString &folder, const QString &name)
{
    if (QPixmap *known = m_skinImages.find(name))
        return known;
    const QPixmap picture = loadPicture(pathInside(folder, name));
    if (picture.isNull())
        return nullptr;
    return m_skinImages.add(name, new QPixmap(picture));
}

namespace {

TSkinZone *makeZone(const QString &name, const QRect &source, const QSize &size, const QPixmap *picture,
                    int mode)
{
    auto *z = new TSkinZone;
    z->name = name;
    z->source = source;
    z->size = QRect(QPoint(0, 0), size);
    if (picture)
        z->picture = *picture;
    z->mode = mode;
    return z;
}

} // namespace

void QSkinLoader::loadSkinElement(const QString &folder, const QString &fileName)
{
    SkinIniFile ini;
    // A missing file makes no element: without the shared missingskin widgets get none.
    if (!ini.load(folder + fileName))
        return;
    const QString name = QFileInfo(fileName).completeBaseName();
    if (m_skinElements.value(name))
        return; // the first file of a name wins

    auto *element = new TWidgetSkin;
    const QString byRect = QStringLiteral("ZONEINITBYRECT");
    const QString init = QStringLiteral("init");
    // An init line decides alone: the ZONES section is then not read, even if init is faulty.
    if (ini.contains(byRect, init)) {
        const QStringList f = splitSkinFields(ini.value(byRect, init));
        if (f.size() != 6) {
            reportSkinError(fileName);
        } else {
            // The fields are left, top, width and height of the middle part, the picture name, and
            // "true" for stretching.
            const QPixmap *picture = skinImage(folder, f[4]);
            const int L = coordinate(f[0]), T = coordinate(f[1]);
            const int R = L + coordinate(f[2]) - 1, B = T + coordinate(f[3]) - 1;
            const int W = picture ? picture->width() : 0;
            const int H = picture ? picture->height() : 0;
            const int mode = f[5].toLower() == QLatin1String("true") ? TSkinZone::Stretch : TSkinZone::Tile;
            // The middle rectangle cuts the picture into three columns and rows, ends included.
            // Left 10 and width 20 in a picture 50 wide give 0..9, 10..29 and 30..49. Without a
            // picture the last column would be 30..-1 and makes no zone.
            const int cols[3][2] = {{0, L - 1}, {L, R}, {R + 1, W - 1}};
            const int rows[3][2] = {{0, T - 1}, {T, B}, {B + 1, H - 1}};
            for (int r = 0; r < 3; ++r) {
                for (int c = 0; c < 3; ++c) {
                    const int c0 = cols[c][0], c1 = cols[c][1];
                    const int r0 = rows[r][0], r1 = rows[r][1];
                    // A strip of one pixel makes no zone.
                    if (c1 <= c0 || r1 <= r0)
                        continue;
                    const QRect source(QPoint(c0, r0), QPoint(c1, r1));
                    element->addZone(makeZone(QLatin1String(kNineZoneNames[3 * r + c]), source, source.size(),
                                              picture, mode));
                }
            }
        }
    } else {
        const QString zones = QStringLiteral("ZONES");
        for (const QString &key : ini.keys(zones)) {
            const QStringList f = splitSkinFields(ini.value(zones, key));
            // Source rectangle, target size, picture name and mode make eight fields; further ones
            // are ignored. A faulty line is reported and skipped, and the other zones still load.
            if (f.size() < 8) {
                reportSkinError(fileName);
                continue;
            }
            const QPixmap *picture = skinImage(folder, f[6]);
            const QString modeText = f[7].toUpper();
            const int mode = modeText == QLatin1String("SCALE")  ? TSkinZone::Stretch
                             : modeText == QLatin1String("TILE") ? TSkinZone::Tile
                                                                 : TSkinZone::Once;
            element->addZone(
                makeZone(key, QRect(coordinate(f[0]), coordinate(f[1]), coordinate(f[2]), coordinate(f[3])),
                         QSize(coordinate(f[4]), coordinate(f[5])), picture, mode));
        }
    }

    // Parameters and images are read whichever way the zones were given, and also after a zone
    // error.
    const QString params = QStringLiteral("PARAMETERS");
    for (const QString &key : ini.keys(params))
        element->setParameter(key, splitSkinFields(ini.value(params, key)));

    const QString images = QLatin1String(kImagesSection);
    for (const QString &key : ini.keys(images))
        element->addImage(key, skinImage(folder, ini.value(images, key)));

    if (!m_skinElements.insert(name, element))
        delete element;
}

void QSkinLoader::loadSkinElements()
{
    if (m_skinFolder.isEmpty())
        return;
    // Case-sensitive: "A.SKN" is not an element file on Linux.
    const QStringList files =
        QDir(m_skinFolder)
            .entryList({QStringLiteral("*.skn")}, QDir::Files | QDir::CaseSensitive, QDir::Name);
    for (const QString &file : files)
        loadSkinElement(m_skinFolder, file);
}

TWidgetSkin *QSkinLoader::skinElement(const QString &name) const
{
    if (TWidgetSkin *e = m_skinElements.value(name))
        return e;
    return m_skinElements.value(QStringLiteral("missingskin"));
}

// One "No" silences the reports for the life of the loader, as loading another skin does not set
// the flag again.
void QSkinLoader::reportSkinError(const QString &fileName)
{
    if (!m_showSkinErrors)
        return;
    if (!askShowSkinErrors(fileName))
        m_showSkinErrors = false;
}

bool QSkinLoader::askShowSkinErrors(const QString &fileName)
{
    const auto answer = QMessageBox::warning(m_dialogParent, tr("ERROR loading skin"),
                                             fileName + tr("\nDo you want to see this messages?"),
                                             QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    return answer != QMessageBox::No;
}

// Stops at the first picture that does not load and reports failure through the flag; pictures
// added before it stay in the collection.
void QSkinLoader::loadContentImages(const QString &path)
{
    if (!QFileInfo::exists(path)) {
        m_contentImagesLoaded = false;
        return;
    }
    m_contentImagesLoaded = true;
    SkinIniFile ini;
    ini.load(path);
    const QString section = QLatin1String(kImagesSection);
    for (const QString &key : ini.keys(section)) {
        // Paths are as written: relative to the working folder, not to the list.
        const QPixmap picture = loadPicture(ini.value(section, key));
        if (picture.isNull()) {
            m_contentImagesLoaded = false;
            return;
        }
        m_contentImages.add(key, new QPixmap(picture));
    }
}
