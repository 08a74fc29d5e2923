#pragma once
// A loaded skin: the image list "images.ini", the element files "*.skn" of one skin
// folder and the shared "missingskin.skn" beside the skin folders. The home panel owns
// one and hands its elements to its widgets by name.

#include "skin/skinelement.h"

#include <QCoreApplication>
#include <QPointer>
#include <QString>
#include <QWidget>

class QSkinLoader
{
    Q_DECLARE_TR_FUNCTIONS(QSkinLoader)

public:
    QSkinLoader();
    virtual ~QSkinLoader();
    QSkinLoader(const QSkinLoader &) = delete;
    QSkinLoader &operator=(const QSkinLoader &) = delete;

    // The folder that holds the skin folders and "missingskin.skn": "skins/" beside
    // the running program.
    static QString defaultSkinsRoot();
    // The skin folder of a name, with its trailing "/", or an empty text when the name
    // could leave the skins folder (empty, ".", "..", a separator or a NUL in it).
    static QString skinFolderFor(const QString &skinsRoot, const QString &skinName);
    // True for a name that stays one folder below where it is joined: not empty, not "."
    // or "..", without a separator or a NUL. Skin names and language codes are such names.
    static bool isPlainFolderName(const QString &name);
    // folder + name when that stays inside folder (no absolute name, no way out through
    // ".." or a link), else an empty text. For the picture names of skin files.
    static QString pathInside(const QString &folder, const QString &name);

    // The skins root, kept with a trailing "/".
    void setSkinsRoot(const QString &root);
    QString skinsRoot() const { return m_skinsRoot; }
    // Chooses the current skin folder; false (and no folder) for a name that is refused.
    bool setSkinName(const QString &skinName);
    QString skinFolder() const { return m_skinFolder; }

    // Empties the elements, then the pictures (deleting both). The owner first emits
    // before_all_skins_clear() so that its panels drop their zone pointers; widgets that
    // still hold an element find it expired and paint nothing.
    void clear();
    // clear(), then loadSkinImages, the shared "missingskin.skn", loadSkinElements.
    bool loadSkin(const QString &skinName);

    void loadSkinImages();
    void loadSkinElement(const QString &folder, const QString &fileName);
    void loadSkinElements();
    // The element of the name, else "missingskin", else none.
    TWidgetSkin *skinElement(const QString &name) const;
    // Resolves an image name used inside an element file of the folder.
    const QPixmap *skinImage(const QString &folder, const QString &name);
    void reportSkinError(const QString &fileName);
    void loadContentImages(const QString &path);

    QSkinCollection &elements() { return m_skinElements; }
    QImageCollection &images() { return m_skinImages; }
    QImageCollection &contentImages() { return m_contentImages; }
    bool contentImagesLoaded() const { return m_contentImagesLoaded; }
    bool showSkinErrors() const { return m_showSkinErrors; }

    // The parent of the error box.
    void setDialogParent(QWidget *parent) { m_dialogParent = parent; }

    // Loads a picture from exactly this path (no guessed suffixes, no huge images);
    // a null picture when it cannot be read.
    static QPixmap loadPicture(const QString &path);

protected:
    // Shows the error box for a faulty file; true when the user wants further boxes.
    virtual bool askShowSkinErrors(const QString &fileName);

private:
    QString m_skinsRoot;
    QString m_skinFolder;
    QSkinCollection m_skinElements;
    QImageCollection m_skinImages;
    QImageCollection m_contentImages;
    bool m_contentImagesLoaded = false;
    bool m_showSkinErrors = true;
    QPointer<QWidget> m_dialogParent;
};
