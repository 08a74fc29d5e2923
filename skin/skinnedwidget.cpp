/*
 * Paints widgets from skin elements and shapes them to what was painted. Setting the element of
 * the current state, or changing the state, runs refresh, which rebuilds the cached zones, paints
 * them into a transparent image to derive the mask, and then applies the layout parameters.
 * Elements are borrowed: a life token stored beside the pointer tells whether the element still
 * exists, and it is checked before the pointer or its zones are used. The panel overrides the
 * rebuild, parameter and paint steps to lay nine zones out as a grid of borders around a centre.
 */
#include "skin/skinnedwidget.h"

#include <QApplication>
#include <QImage>
#include <QLayout>
#include <QMoveEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QVector>

namespace {

// Reads a parameter of exactly `count` decimal fields.
bool intFields(const TWidgetSkin *e, const char *name, int count, int *out)
{
    const QStringList f = e->parameter(QLatin1String(name));
    if (f.size() != count)
        return false;
    // A field that is not a number reads as 0 and still counts as present.
    for (int i = 0; i < count; ++i)
        out[i] = f[i].toInt();
    return true;
}

// The region of pixels whose alpha is above 0: rows with equal runs share one band.
QRegion opaqueRegion(const QImage &img, bool *fullyCovered)
{
    QRegion region;
    // prev holds the runs of the open band, which starts at bandTop. Runs are half-open: alpha at
    // pixels 2 to 4 gives {2, 5}, a rect 3 wide.
    QVector<QPair<int, int>> prev, runs;
    int bandTop = 0;
    bool full = true;
    const int w = img.width(), h = img.height();
    auto flush = [&](int bottom) {
        for (const auto &r : prev)
            region += QRect(r.first, bandTop, r.second - r.first, bottom - bandTop);
    };
    for (int y = 0; y < h; ++y) {
        runs.clear();
        // The cast needs a 32-bit format, which updateMask's image has.
        const QRgb *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        int x = 0;
        while (x < w) {
            while (x < w && qAlpha(line[x]) == 0)
                ++x;
            if (x >= w)
                break;
            const int start = x;
            while (x < w && qAlpha(line[x]) != 0)
                ++x;
            runs.append({start, x});
        }
        if (!(runs.size() == 1 && runs[0].first == 0 && runs[0].second == w))
            full = false;
        // A row with other runs closes the band above it, so ten equal rows add one rect per run,
        // not ten.
        if (runs != prev) {
            flush(y);
            prev = runs;
            bandTop = y;
        }
    }
    flush(h);
    *fullyCovered = full;
    return region;
}

} // namespace

// ---------------------------------------------------------------- QSkinnedWidget

QSkinnedWidget::QSkinnedWidget(QWidget *parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

QSkinnedWidget::~QSkinnedWidget() = default;

TWidgetSkin *QSkinnedWidget::stateSkin(int state) const
{
    const auto it = m_elements.constFind(state);
    if (it == m_elements.constEnd() || it->life.expired())
        return nullptr;
    return it->element;
}

void QSkinnedWidget::setStateSkin(TWidgetSkin *element, int state)
{
    // The token is taken together with the pointer, because stateSkin can later tell a deleted
    // element by nothing else. A null element removes the entry.
    if (element)
        m_elements.insert(state, Borrowed{element, element->lifeToken()});
    else
        m_elements.remove(state);
    if (state == m_state)
        refresh();
}

void QSkinnedWidget::setState(int state)
{
    if (state == m_state)
        return;
    m_state = state;
    refresh();
}

void QSkinnedWidget::refresh()
{
    m_dirty = true;
    TWidgetSkin *element = currentSkin();
    // The zones come before the mask, since updateMask calls paintZones, which draws from the
    // cache.
    rebuildZoneCache();
    updateMask();
    applyParameters(element);
    updateGeometry();
    update();
}

void QSkinnedWidget::rebuildIfDirty() const
{
    // Const callers such as sizeHint need the cache, but the rebuild is a virtual non-const slot,
    // hence the cast.
    if (m_dirty)
        const_cast<QSkinnedWidget *>(this)->rebuildZoneCache();
}

void QSkinnedWidget::rebuildZoneCache()
{
    // The base class has no zones, so it asks for no minimum and just clears the flag.
    m_minimumSize = QSize(0, 0);
    m_dirty = false;
}

void QSkinnedWidget::applyParameters(TWidgetSkin *element)
{
    if (!element)
        return;
    int v[4];
    // A parameter that is missing or has another number of fields leaves its property as it was.
    // The single width and height come after minimum_size and so override it.
    if (intFields(element, "minimum_size", 2, v))
        setMinimumSize(v[0], v[1]);
    if (intFields(element, "minimum_width", 1, v))
        setMinimumWidth(v[0]);
    if (intFields(element, "minimum_height", 1, v))
        setMinimumHeight(v[0]);
    if (intFields(element, "content_margins", 4, v))
        setContentsMargins(v[0], v[1], v[2], v[3]);
    if (layout() && intFields(element, "margin", 1, v))
        layout()->setContentsMargins(v[0], v[0], v[0], v[0]);
    if (layout() && intFields(element, "spacing", 1, v))
        layout()->setSpacing(v[0]);
    if (intFields(element, "size_hint", 2, v))
        m_sizeHint = QSize(v[0], v[1]);
}

void QSkinnedWidget::paintZones(QPainter *) {}

void QSkinnedWidget::updateMask()
{
    const QSize s = size();
    // An empty size has no pixels to derive a shape from.
    if (s.isEmpty()) {
        clearMask();
        return;
    }
    rebuildIfDirty();
    QImage img(s, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        paintZones(&p);
    }
    bool full = false;
    const QRegion region = opaqueRegion(img, &full);
    // Nothing painted, or everything painted: no mask, the whole widget shows.
    if (full || region.isEmpty())
        clearMask();
    else
        setMask(region);
}

QSize QSkinnedWidget::sizeHint() const
{
    QSize s = m_sizeHint;
    // The skin's size hint counts only with both sides at least 1: 120 by 0 falls back to the
    // computed minimum.
    if (s.width() < 1 || s.height() < 1) {
        rebuildIfDirty();
        s = m_minimumSize;
    }
    return s.expandedTo(QApplication::globalStrut());
}

QSize QSkinnedWidget::minimumSizeHint() const
{
    rebuildIfDirty();
    return m_minimumSize.expandedTo(QApplication::globalStrut());
}

void QSkinnedWidget::paintEvent(QPaintEvent *)
{
    rebuildIfDirty();
    QPainter p(this);
    p.setBackgroundMode(Qt::TransparentMode);
    paintZones(&p);
}

void QSkinnedWidget::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    emit evtMove(event->oldPos(), event->pos());
}

void QSkinnedWidget::resizeEvent(QResizeEvent *event)
{
    // size() is already the new size here, so the mask is cut for the new extent.
    updateMask();
    QWidget::resizeEvent(event);
    emit evtResize(event->oldSize(), event->size());
}

// ---------------------------------------------------------------- QSkinnedPanel

QSkinnedPanel::QSkinnedPanel(QObject *skinOwner, QWidget *parent, Qt::WindowFlags flags)
    : QSkinnedWidget(parent, flags), m_skinOwner(skinOwner)
{
    // The owner is any QObject, so its signal is looked up by name first; connecting to a signal
    // it lacks would fail with a runtime warning.
    if (skinOwner && skinOwner->metaObject()->indexOfSignal("before_all_skins_clear()") >= 0)
        connect(skinOwner, SIGNAL(before_all_skins_clear()), this, SLOT(clear_skinzone_cache()));
}

QSkinnedPanel::~QSkinnedPanel() = default;

void QSkinnedPanel::rebuildZoneCache()
{
    TWidgetSkin *element = currentSkin();
    if (!element) {
        for (auto &z : m_zones)
            z = nullptr;
        m_cacheLife.reset();
        m_minimumSize = QSize(0, 0);
        m_dirty = false;
        return;
    }
    // The pointers refer to zones held by the element, so its token is stored with them for
    // cacheAlive to test.
    for (int i = 0; i < 9; ++i)
        m_zones[i] = element->zone(QLatin1String(kNineZoneNames[i]));
    m_cacheLife = element->lifeToken();

    auto w = [this](int i) { return m_zones[i] ? m_zones[i]->size.width() : 0; };
    auto h = [this](int i) { return m_zones[i] ? m_zones[i]->size.height() : 0; };
    // The values are cell indexes, 3 * row + column, the same order in which paintZones reads
    // m_zones.
    enum { UL, U, UR, L, C, R, DL, D, DR };
    // The corners set a border's thickness, and the edge zone counts only when both corners give
    // 0. Corners 8 and 12 wide make a left border of 12, whatever the width of L.
    m_borderLeft = qMax(w(UL), w(DL));
    if (m_borderLeft == 0)
        m_borderLeft = w(L);
    m_borderRight = qMax(w(UR), w(DR));
    if (m_borderRight == 0)
        m_borderRight = w(R);
    m_borderTop = qMax(h(UL), h(UR));
    if (m_borderTop == 0)
        m_borderTop = h(U);
    m_borderBottom = qMax(h(DL), h(DR));
    if (m_borderBottom == 0)
        m_borderBottom = h(D);

    // The borders must fit, but a minimum size already set on the widget is kept as the floor.
    m_minimumSize =
        QSize(m_borderLeft + m_borderRight, m_borderTop + m_borderBottom).expandedTo(minimumSize());
    m_dirty = false;
}

void QSkinnedPanel::applyParameters(TWidgetSkin *element)
{
    QSkinnedWidget::applyParameters(element);
    if (!element)
        return;
    // One field switches the cell outlines on and names their colour; any other count switches
    // them off.
    const QStringList f = element->parameter(QStringLiteral("debug_zone_draw"));
    if (f.size() == 1) {
        m_outline = true;
        m_outlineColor = QColor(f[0]);
    } else {
        m_outline = false;
        m_outlineColor = QColor(Qt::black);
    }
}

bool QSkinnedPanel::cacheAlive()
{
    // A panel with no zones has no pointer that could dangle, so it passes without a look at the
    // token.
    bool any = false;
    for (const auto *z : m_zones)
        any = any || z;
    if (any && m_cacheLife.expired()) {
        clearZoneCache();
        return false;
    }
    return true;
}

void QSkinnedPanel::paintZone(QPainter *painter, const TSkinZone &zone, const QRect &cell)
{
    // The clip stays set after the return, so the outline that paintZones adds is confined to the
    // cell as well.
    painter->setClipRect(cell);
    painter->setClipping(true);
    const QRect &src = zone.source;
    // An empty source must stop here: the tile loops step by its size and would never end with a
    // step of 0.
    if (!zone.hasPicture() || src.width() < 1 || src.height() < 1)
        return;
    switch (zone.mode) {
    case TSkinZone::Stretch:
        painter->drawPixmap(cell, zone.picture, src);
        break;
    // Tiling starts at the cell's top left corner and the clip cuts the last tiles: 10 wide tiles
    // in a 25 wide cell go to offsets 0, 10 and 20.
    case TSkinZone::Tile:
        // 64-bit steps: a huge source from a skin file cannot wrap the loop around.
        for (qint64 y = cell.top(); y <= cell.bottom(); y += src.height())
            for (qint64 x = cell.left(); x <= cell.right(); x += src.width())
                painter->drawPixmap(QRect(QPoint(int(x), int(y)), src.size()), zone.picture, src);
        break;
    default:
        painter->drawPixmap(QRect(cell.topLeft(), src.size()), zone.picture, src);
        break;
    }
}

void QSkinnedPanel::paintZones(QPainter *painter)
{
    if (!cacheAlive())
        return;
    const int W = width(), H = height();
    const int L = m_borderLeft, R = m_borderRight, T = m_borderTop, B = m_borderBottom;
    // Starts and ends are inclusive pixels. With W = 100, L = 10 and R = 20 the columns are 0 to
    // 9, 10 to 79 and 80 to 99.
    const int colStart[3] = {0, L, W - R};
    const int colEnd[3] = {L - 1, W - R - 1, W - 1};
    const int rowStart[3] = {0, T, H - B};
    const int rowEnd[3] = {T - 1, H - B - 1, H - 1};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            const TSkinZone *zone = m_zones[3 * r + c];
            const QRect cell(QPoint(colStart[c], rowStart[r]), QPoint(colEnd[c], rowEnd[r]));
            // A border of 0, or a widget narrower than its two borders, gives a cell width below
            // 1, which is skipped.
            if (!zone || cell.width() < 1 || cell.height() < 1)
                continue;
            paintZone(painter, *zone, cell);
            if (m_outline) {
                painter->setPen(m_outlineColor);
                painter->setBrush(Qt::NoBrush);
                // A one pixel pen draws a rect one pixel wider and higher than its size, hence the
                // -1.
                painter->drawRect(cell.adjusted(0, 0, -1, -1));
            }
        }
    }
}

void QSkinnedPanel::clearZoneCache()
{
    // The borders and m_dirty stay as they are, so the panel keeps its size hints but paints no
    // zones until the next rebuild.
    for (auto &z : m_zones)
        z = nullptr;
}

void QSkinnedPanel::clear_skinzone_cache()
{
    clearZoneCache();
    // Passing the signal on lets panels that have this panel as their skin owner drop their
    // pointers too.
    emit before_all_skins_clear();
}
