#pragma once
// A skin element: the look of one widget in one state (zones cut from pictures,
// parameters, named pictures), and the two collections that own a loaded skin.

#include <QMap>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QtAlgorithms>

#include <memory>

// One zone of an element. The picture belongs to the skin's image collection; the zone
// keeps a shared copy of its handle, so a zone never points at a freed picture.
struct TSkinZone
{
    enum Mode { Once = 0, Stretch = 1, Tile = 2 };

    QRect source; // inclusive pixels of the picture
    QRect size;   // at (0, 0): the nominal size used for borders and minimum size
    QString name;
    QPixmap picture; // null: no picture, paints nothing
    int mode = Once;
    Qt::Alignment alignment = Qt::AlignTop | Qt::AlignLeft;

    bool hasPicture() const { return !picture.isNull(); }
};

// Zone names that painting uses, in cell order (row by row).
extern const char *const kNineZoneNames[9];

class TWidgetSkin
{
public:
    TWidgetSkin();
    virtual ~TWidgetSkin();
    TWidgetSkin(const TWidgetSkin &) = delete;
    TWidgetSkin &operator=(const TWidgetSkin &) = delete;

    // Takes ownership; false (and the zone deleted) for a null zone or a taken name.
    bool addZone(TSkinZone *zone);
    const TSkinZone *zone(const QString &name) const;
    QStringList zoneNames() const { return m_zones.keys(); }

    // Pictures stay owned by the image collection; none may be stored as well.
    void addImage(const QString &name, const QPixmap *picture);
    const QPixmap *image(const QString &name) const;
    bool hasImage(const QString &name) const { return m_images.contains(name); }

    void setParameter(const QString &name, const QStringList &fields);
    QStringList parameter(const QString &name) const;
    bool hasParameter(const QString &name) const { return m_parameters.contains(name); }

    // Expires when the element is deleted: widgets that borrow the element keep this
    // beside their pointer and drop the pointer once it has expired.
    std::weak_ptr<const void> lifeToken() const { return m_life; }

private:
    QMap<QString, TSkinZone *> m_zones;
    QMap<QString, QStringList> m_parameters;
    QMap<QString, const QPixmap *> m_images;
    std::shared_ptr<const void> m_life;
};

// Objects by name, owned: what the two collections below share.
template <class T> class OwnedByName
{
public:
    OwnedByName() = default;
    virtual ~OwnedByName() { clear(); }
    OwnedByName(const OwnedByName &) = delete;
    OwnedByName &operator=(const OwnedByName &) = delete;

    T *find(const QString &name) const { return m_items.value(name, nullptr); }
    void remove(const QString &name) { delete m_items.take(name); }
    void clear()
    {
        const auto items = m_items;
        m_items.clear();
        qDeleteAll(items);
    }
    int count() const { return m_items.size(); }
    QStringList names() const { return m_items.keys(); }

protected:
    QMap<QString, T *> m_items;
};

// Pictures by name, owning.
class QImageCollection : public OwnedByName<QPixmap>
{
public:
    // Takes ownership, replacing (and deleting) an earlier picture of the name.
    QPixmap *add(const QString &name, QPixmap *picture);
};

// Elements by name, owning.
class QSkinCollection : public OwnedByName<TWidgetSkin>
{
public:
    // Takes ownership; none when the name is taken (the caller keeps and deletes it).
    TWidgetSkin *insert(const QString &name, TWidgetSkin *element);
    TWidgetSkin *value(const QString &name) const { return find(name); }
};
