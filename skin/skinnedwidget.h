#pragma once
// The base of every skinned widget (one element per state, layout parameters, a mask
// shaped to what it paints) and the panel that paints the nine zones of its element.

#include "skin/skinelement.h"

#include <QColor>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <memory>

class QPainter;

class QSkinnedWidget : public QWidget
{
    Q_OBJECT

public:
    enum State { StateNormal = 0, StatePressed = 1, StateChecked = 2, StateDisabled = 3 };

    explicit QSkinnedWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~QSkinnedWidget() override;

    int state() const { return m_state; }
    // The element of a state, or none (also once the element has been deleted).
    TWidgetSkin *stateSkin(int state) const;
    TWidgetSkin *currentSkin() const { return stateSkin(m_state); }

    // Sets a state's element; refreshes when that state is the current one.
    void setStateSkin(TWidgetSkin *element, int state);
    void setNormalSkin(TWidgetSkin *element) { setStateSkin(element, StateNormal); }
    void setPressedSkin(TWidgetSkin *element) { setStateSkin(element, StatePressed); }
    void setCheckedSkin(TWidgetSkin *element) { setStateSkin(element, StateChecked); }
    void setDisabledSkin(TWidgetSkin *element) { setStateSkin(element, StateDisabled); }

    // Shapes the widget to the pixels that paintZones covers.
    void updateMask();

    // For the owner's use; the widget never reads it.
    QObject *associatedObject() const { return m_associated; }
    void setAssociatedObject(QObject *o) { m_associated = o; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The size that rebuildZoneCache computed, and the "size_hint" size.
    QSize skinMinimumSize() const { return m_minimumSize; }
    QSize skinSizeHint() const { return m_sizeHint; }
    bool isDirty() const { return m_dirty; }

public slots:
    virtual void setState(int state);
    virtual void rebuildZoneCache();
    virtual void applyParameters(TWidgetSkin *element);
    virtual void paintZones(QPainter *painter);

signals:
    void evtMove(QPoint oldPos, QPoint newPos);
    void evtResize(QSize oldSize, QSize newSize);

protected:
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    // Set dirty, rebuild, shape, apply the parameters, relayout, repaint.
    void refresh();
    void rebuildIfDirty() const;

    bool m_dirty = true;
    QSize m_minimumSize{-1, -1};
    QSize m_sizeHint{0, 0};

private:
    struct Borrowed
    {
        TWidgetSkin *element = nullptr;
        std::weak_ptr<const void> life;
    };

    int m_state = StateNormal;
    QMap<int, Borrowed> m_elements;
    QPointer<QObject> m_associated;
};

// A panel's size hints come from its element (borders, "size_hint"), not from its
// layout: give the layout the minimum-size constraint so that the panel's minimum size
// covers its children.
class QSkinnedPanel : public QSkinnedWidget
{
    Q_OBJECT

public:
    // Panels of a skin owner drop their zone pointers when it announces an unload.
    explicit QSkinnedPanel(QObject *skinOwner = nullptr, QWidget *parent = nullptr,
                           Qt::WindowFlags flags = Qt::WindowFlags());
    ~QSkinnedPanel() override;

    QObject *skinOwner() const { return m_skinOwner; }

    // The zone cache: zones in cell order (none where missing) and the borders.
    const TSkinZone *cachedZone(int cell) const { return m_zones[cell]; }
    int borderLeft() const { return m_borderLeft; }
    int borderRight() const { return m_borderRight; }
    int borderTop() const { return m_borderTop; }
    int borderBottom() const { return m_borderBottom; }
    bool outlineEnabled() const { return m_outline; }
    QColor outlineColor() const { return m_outlineColor; }

    // Draws one zone into a cell (clipped to it); used by panels and tests alike.
    static void paintZone(QPainter *painter, const TSkinZone &zone, const QRect &cell);

public slots:
    void rebuildZoneCache() override;
    void applyParameters(TWidgetSkin *element) override;
    void paintZones(QPainter *painter) override;
    virtual void clearZoneCache();
    void clear_skinzone_cache();

signals:
    void before_all_skins_clear();

private:
    // Drops the zone pointers when the element they were cut from is gone.
    bool cacheAlive();

    QPointer<QObject> m_skinOwner;
    const TSkinZone *m_zones[9] = {};
    std::weak_ptr<const void> m_cacheLife;
    int m_borderLeft = 0, m_borderRight = 0, m_borderTop = 0, m_borderBottom = 0;
    bool m_outline = false;
    QColor m_outlineColor;
};
