/*
 * Stores zones, parameters and pictures by name and settles who deletes them. An element owns its
 * zones but only borrows its pictures, while each collection owns what it holds.
 */
#include "skin/skinelement.h"

const char *const kNineZoneNames[9] = {"up-left", "up",        "up-right", "left",      "center",
                                       "right",   "down-left", "down",     "down-right"};

// The number is never read. The element holds the only strong reference, so tokens expire with it.
TWidgetSkin::TWidgetSkin() : m_life(std::make_shared<int>(0)) {}

TWidgetSkin::~TWidgetSkin()
{
    qDeleteAll(m_zones);
}

bool TWidgetSkin::addZone(TSkinZone *zone)
{
    if (!zone)
        return false;
    if (m_zones.contains(zone->name)) {
        delete zone;
        return false;
    }
    m_zones.insert(zone->name, zone);
    return true;
}

const TSkinZone *TWidgetSkin::zone(const QString &name) const
{
    return m_zones.value(name, nullptr);
}

void TWidgetSkin::addImage(const QString &name, const QPixmap *picture)
{
    m_images.insert(name, picture);
}

const QPixmap *TWidgetSkin::image(const QString &name) const
{
    // Null means either unknown or stored as null; hasImage() tells them apart.
    return m_images.value(name, nullptr);
}

void TWidgetSkin::setParameter(const QString &name, const QStringList &fields)
{
    m_parameters.insert(name, fields);
}

QStringList TWidgetSkin::parameter(const QString &name) const
{
    return m_parameters.value(name);
}

QPixmap *QImageCollection::add(const QString &name, QPixmap *picture)
{
    QPixmap *old = m_items.value(name, nullptr);
    // Adding the same pointer again must not delete it.
    if (old && old != picture)
        delete old;
    m_items.insert(name, picture);
    return picture;
}

TWidgetSkin *QSkinCollection::insert(const QString &name, TWidgetSkin *element)
{
    if (m_items.contains(name))
        return nullptr;
    m_items.insert(name, element);
    return element;
}
