/*
 * Turns data cloud entries into words in a graphics scene and animates them. showCloud builds the
 * items, puts query words first, groups each word with its strongest companion and has layoutItems
 * search for free places. Layout sets each item's target state and resets m_progress; timer ticks
 * then move the shown state toward the target and delete words that found no room. Mouse handlers
 * look up the word under the pointer, to tint its companions or to emit a query change. Strengths
 * are keyed by text, since positions in m_items shift with sorting and deletion.
 */
#include "gui/cloud/wordcloudwidget.h"

#include <QApplication>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

const double kStep = 0.05;
const char kHovered[] = "#f7fda4";
const char kQueryBackground[] = "#8dbe67";
const int kTrials = 100;

// Rounds to the nearest whole channel value, as QColor is rebuilt from integers at each step.
int channelToward(int value, int target, double f)
{
    return int(std::lround(value + f * (target - value)));
}

} // namespace

// Moves a fraction of the remaining way chosen so that the whole path is covered evenly. At
// progress p a share 1 - p is left, so c / (1 - p) of it equals c of the whole: with c = 0.05 that
// is a twentieth of the rest at p = 0, a tenth at p = 0.5 and, within rounding, the full rest at p
// = 0.95. This holds while the target stays the same and p grows by c after each call.
void CloudItemState::stepToward(const CloudItemState &t, double p, double c)
{
    // At p = 1 the fraction below would be zero divided by zero.
    if (p == 1.0) {
        *this = t;
        return;
    }
    // The minimum caps the fraction at 1, so a last step shorter than c lands on the target and
    // does not overshoot it.
    const double f = std::min(c, 1.0 - p) / (1.0 - p);
    x += f * (t.x - x);
    y += f * (t.y - y);
    opacity += f * (t.opacity - opacity);
    sizeWeight += f * (t.sizeWeight - sizeWeight);
    colour = QColor(
        channelToward(colour.red(), t.colour.red(), f), channelToward(colour.green(), t.colour.green(), f),
        channelToward(colour.blue(), t.colour.blue(), f), channelToward(colour.alpha(), t.colour.alpha(), f));
}

WordCloudWidget::WordCloudWidget(QWidget *parent)
    : QGraphicsView(parent), m_random([] { return std::rand(); })
{
    loadIcons();
    m_timer.setParent(this);
    m_timer.setInterval(50);
    connect(&m_timer, &QTimer::timeout, this, &WordCloudWidget::timeout);
    m_timer.start();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scene = new QGraphicsScene(this);
    // The scene must exist before this call and applyBackground, which both write to it.
    setSceneSize(size());
    applyBackground();
    setScene(m_scene);
    // Without tracking, move events would arrive only while a button is held, and pointing at a
    // word would do nothing.
    setMouseTracking(true);
}

WordCloudWidget::~WordCloudWidget()
{
    m_timer.stop();
    clearMap();
}

void WordCloudWidget::setSceneSize(const QSize &s)
{
    // The floor of 10 keeps the scene rectangle non-empty when the widget has no size yet.
    m_scene->setSceneRect(0, 0, std::max(10, s.width()), std::max(10, s.height()));
}

void WordCloudWidget::applyBackground()
{
    m_scene->setBackgroundBrush(QApplication::palette().color(QPalette::Window));
}

// Reads lines made of an icon file name, a blank and words separated by semicolons: "a.png rain;
// snow" gives both rain and snow the icon a.png. A line without a blank is skipped, and a word
// listed twice keeps its last icon. The path is relative to the working directory; if the file
// can't be opened, words simply have no icons.
void WordCloudWidget::loadIcons()
{
    QFile f(QStringLiteral("wordcloud/zorvel_icons.txt"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&f);
    static const QRegularExpression blank(QStringLiteral("\\s"));
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const int at = line.indexOf(blank);
        if (at < 0)
            continue;
        const QString file = line.left(at).trimmed();
        for (const QString &word : line.mid(at).trimmed().split(QLatin1Char(';'), Qt::SkipEmptyParts))
            m_icons.insert(word.trimmed(), file);
    }
}

// Positions refer to the current order of m_items. A position out of range and a pair without a
// link both give 0.
double WordCloudWidget::strength(int a, int b) const
{
    if (a < 0 || b < 0 || a >= m_items.size() || b >= m_items.size())
        return 0.0;
    return m_strength.value(qMakePair(m_items.at(a)->text, m_items.at(b)->text));
}

void WordCloudWidget::clearMap()
{
    for (CloudItem *item : m_items) {
        if (item->sceneItem) {
            // Removing an item from the scene hands its ownership back, so the delete that follows
            // is ours to do.
            m_scene->removeItem(item->sceneItem);
            delete item->sceneItem;
        }
    }
    qDeleteAll(m_items);
    m_items.clear();
    m_strength.clear();
    if (m_notice) {
        m_scene->removeItem(m_notice);
        delete m_notice;
        m_notice = nullptr;
    }
}

// Rebuilds the cloud, while words already on show carry on from their present state. An empty list
// just clears it. After a direct search notice, resetUnavailable must come first, because
// layoutItems creates no words while m_unavailable is set.
void WordCloudWidget::showCloud(const std::vector<DataCloudEntry *> &entries, const QSet<QString> &queryTexts)
{
    // The shown states have to be copied before clearMap deletes the items that hold them.
    QHash<QString, CloudItemState> remembered;
    for (const CloudItem *item : m_items)
        remembered.insert(item->text, item->shown);
    clearMap();
    if (entries.empty())
        return;
    for (const DataCloudEntry *entry : entries) {
        auto *item = new CloudItem;
        item->text = entry->text;
        item->queryWord = queryTexts.contains(entry->text);
        item->target.sizeWeight = entry->weight;
        const auto old = remembered.constFind(entry->text);
        if (old != remembered.constEnd()) {
            // The word keeps its size and starts where it was.
            item->target = old.value();
            item->shown = old.value();
        } else {
            item->shown.sizeWeight = entry->weight;
        }
        item->icon = m_icons.value(entry->text);
        m_items.append(item);
        m_strength.insert(qMakePair(entry->text, entry->text), 1.0);
        for (const CloudLink &link : entry->links) {
            if (link.position < 0 || link.position >= int(entries.size()))
                continue;
            const QString other = entries[size_t(link.position)]->text;
            // link.position counts in the entry list, not in m_items, so it is resolved to a text
            // here, before the sort. Storing both directions makes the lookup symmetric even if
            // just one entry carries the link.
            m_strength.insert(qMakePair(entry->text, other), link.strength);
            m_strength.insert(qMakePair(other, entry->text), link.strength);
        }
    }
    // Query words come first so that they open the groups and get their places early; the stable
    // sort leaves the entries' order otherwise unchanged.
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const CloudItem *a, const CloudItem *b) { return a->queryWord && !b->queryWord; });
    group();
    layoutItems();
}

// Builds the word's rich text from its shown state, so size and colour follow the animation. The
// query background overrides both the hover colour and the given tint.
QString WordCloudWidget::itemHtml(int position, bool hovered, const QString &background) const
{
    const CloudItem *item = m_items.at(position);
    const QString icon = item->icon.isEmpty()
                             ? QString()
                             : QStringLiteral("<img src='wordcloud/%1' width=16 height=16 border=0 />")
                                   .arg(item->icon.toHtmlEscaped());
    double smallest = item->shown.sizeWeight, largest = item->shown.sizeWeight;
    for (const CloudItem *i : m_items) {
        smallest = std::min(smallest, i->shown.sizeWeight);
        largest = std::max(largest, i->shown.sizeWeight);
    }
    // Five font sizes span four steps. With weights from 1 to 9 the step is 2: weight 4 gives
    // floor(1.5) = 1, so 16 px, and weight 9 gives 4, so 25 px. If the weights are all equal the
    // step is 0 and the largest size is used.
    const double step = (largest - smallest) / (m_fontSizes.size() - 1);
    int size = m_fontSizes.last();
    if (step > 0) {
        // Steps count from the smallest weight, so clustered weights spread over all sizes.
        const int k = std::clamp(int(std::floor((item->shown.sizeWeight - smallest) / step)), 0,
                                 int(m_fontSizes.size()) - 1);
        size = m_fontSizes.at(k);
    }
    QString bg = background;
    if (hovered)
        bg = QLatin1String(kHovered);
    if (item->queryWord)
        bg = QLatin1String(kQueryBackground);
    const QString style = bg.isEmpty() ? QString() : QStringLiteral("background-color: %1;").arg(bg);
    const QString colour =
        item->queryWord ? QStringLiteral("#ffffff") : item->shown.colour.name(QColor::HexRgb);
    const QString decoration =
        hovered ? (item->queryWord ? QStringLiteral("line-through") : QStringLiteral("underline"))
                : QStringLiteral("none");
    const QString text = item->text.toHtmlEscaped();
    // The arguments go in with a single call, so a percent sign and digit inside a word are not
    // taken for a placeholder.
    return QStringLiteral("%1<a style='text-decoration:none;text-decoration:%2;color:%3;font-size:%4px;%5' "
                          "href='%6'>%7</a>")
        .arg(icon, decoration, colour, QString::number(size), style, text, text);
}

// Redraws the words plain first, which removes the previous highlight; an index out of range, such
// as -1, therefore just clears it.
void WordCloudWidget::highlightItem(int k)
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i)->sceneItem)
            m_items.at(i)->sceneItem->setHtml(itemHtml(i, false, QString()));
    }
    if (k < 0 || k >= m_items.size() || !m_items.at(k)->sceneItem)
        return;
    m_items.at(k)->sceneItem->setHtml(itemHtml(k, true, QString()));
    for (int j = 0; j < m_items.size(); ++j) {
        if (j == k || !m_items.at(j)->sceneItem)
            continue;
        // Rounds 3 * strength - 1 to the nearest step: 0.2 gives tint 0, 0.5 gives 1 and 0.9 gives
        // 2. Below one sixth the result is negative and the word stays plain.
        const int a = int(std::floor(3.0 * strength(k, j) - 1.0 + 0.5));
        if (a >= 0 && a <= 2)
            m_items.at(j)->sceneItem->setHtml(itemHtml(j, false, m_backgrounds.at(a)));
    }
}

int WordCloudWidget::itemAt(const QPoint &viewPos) const
{
    // The class name is needed because this method hides the base one; an unqualified call would
    // recurse.
    QGraphicsItem *under = QGraphicsView::itemAt(viewPos);
    if (!under)
        return -1;
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i)->sceneItem == under)
            return i;
    }
    return -1;
}

void WordCloudWidget::mouseMoveEvent(QMouseEvent *event)
{
    QGraphicsView::mouseMoveEvent(event);
    const int i = itemAt(event->pos());
    if (i >= 0) {
        highlightItem(i);
        viewport()->setCursor(Qt::PointingHandCursor);
    } else {
        viewport()->unsetCursor();
        highlightItem(-1);
    }
}

void WordCloudWidget::mouseReleaseEvent(QMouseEvent *event)
{
    QGraphicsView::mouseReleaseEvent(event);
    const int i = itemAt(event->pos());
    if (i < 0)
        return;
    const CloudItem *item = m_items.at(i);
    // The query is not changed here; the signal reports the click, and queryWord keeps its value
    // until showCloud builds new items.
    if (item->queryWord)
        emit keywordRemovedFromQuery(item->text);
    else
        emit keywordAddedToQuery(item->text);
}

void WordCloudWidget::showDirectSearchNotice()
{
    clearMap();
    // Must be set before showNotice, since layoutItems positions the notice only in this state. It
    // also makes timer ticks return at once.
    m_unavailable = true;
    showNotice(tr("The data cloud is unavailable during direct searching."));
}

void WordCloudWidget::showNotice(const QString &text)
{
    m_notice = m_scene->addText(text);
    QFont font(QStringLiteral("Tahoma"), 8, QFont::Black, false);
    m_notice->setFont(font);
    layoutItems();
}

// Returns -1 when there is no other word. Ties go to the later position, so a word without links
// still gets a partner, the last other word.
int WordCloudWidget::strongestPartner(int k) const
{
    if (m_items.size() < 2)
        return -1;
    int best = k == 0 ? 1 : 0;
    for (int i = 0; i < m_items.size(); ++i) {
        if (i != k && strength(k, best) <= strength(k, i))
            best = i;
    }
    return best;
}

// Goes through the words in order: each joins its partner's group if that is already set, else
// opens a new one. Four words without links have the partners 3, 3, 3 and 2 and so get the groups
// 0, 1, 2 and 2. It relies on fresh items, whose group is -1.
void WordCloudWidget::group()
{
    m_groupCount = 0;
    for (int k = 0; k < m_items.size(); ++k) {
        const int p = strongestPartner(k);
        if (p != -1 && m_items.at(p)->group != -1)
            m_items[k]->group = m_items.at(p)->group;
        else
            m_items[k]->group = m_groupCount++;
    }
}

// Recreates the scene items, searches a place for each word group by group, and restarts the
// glide. Groups must have been assigned before, as they index the anchors.
void WordCloudWidget::layoutItems()
{
    const QRectF area = m_scene->sceneRect();
    if (m_unavailable) {
        if (m_notice)
            m_notice->setPos(10, area.height() * 0.5);
        return;
    }
    // One anchor per group; (0, 0) means that none is set yet.
    std::vector<QPoint> anchors(size_t(std::max(0, m_groupCount)), QPoint(0, 0));
    if (m_items.isEmpty())
        return;
    for (int i = 0; i < m_items.size(); ++i) {
        CloudItem *item = m_items[i];
        if (item->sceneItem) {
            m_scene->removeItem(item->sceneItem);
            delete item->sceneItem;
        }
        auto *text = new QGraphicsTextItem;
        m_scene->addItem(text);
        text->setHtml(itemHtml(i, false, QString()));
        text->setTextInteractionFlags(Qt::NoTextInteraction);
        text->setAcceptHoverEvents(true);
        text->setAcceptedMouseButtons(Qt::LeftButton);
        text->setVisible(true);
        // Unplaced words wait above the scene, where they don't take space from the candidates
        // tested below.
        text->setPos(0, -100);
        item->sceneItem = text;
    }
    for (int g = 0; g < m_groupCount; ++g) {
        for (CloudItem *item : m_items) {
            if (item->group != g)
                continue;
            QGraphicsTextItem *text = item->sceneItem;
            const double w = text->boundingRect().width(), h = text->boundingRect().height();
            // Drawing the corner from these ranges keeps the word inside the scene; a word too
            // large for it starts at 0. The random source must not return negative numbers.
            const int xRange = int(area.width() - w), yRange = int(area.height() - h);
            double best = 1e9;
            QPoint spot(-1, -1);
            bool found = false;
            QPoint &anchor = anchors[size_t(g)];
            // Of the trials that overlap no other word, the one nearest the anchor wins, or
            // nearest the scene's centre while the group has no anchor. The distance runs from the
            // candidate's centre.
            for (int t = 0; t < kTrials; ++t) {
                const int x = xRange > 0 ? m_random() % xRange : 0;
                const int y = yRange > 0 ? m_random() % yRange : 0;
                const QRectF candidate(x, y, w, h);
                bool free = true;
                for (const CloudItem *other : m_items) {
                    if (other == item || !other->sceneItem)
                        continue;
                    if (candidate.intersects(
                            QRectF(other->sceneItem->pos(), other->sceneItem->boundingRect().size()))) {
                        free = false;
                        break;
                    }
                }
                if (!free)
                    continue;
                const int cx = int(x + w * 0.5), cy = int(y + h * 0.5);
                int dx, dy;
                if (anchor != QPoint(0, 0)) {
                    dx = cx - anchor.x();
                    dy = cy - anchor.y();
                } else {
                    dx = int(cx - area.width() * 0.5);
                    dy = int(cy - area.height() * 0.5);
                }
                const double distance = std::sqrt(double(dx) * dx + double(dy) * dy);
                if (distance < best) {
                    best = distance;
                    spot = QPoint(x, y);
                    found = true;
                }
            }
            if (!found) {
                text->setPos(0, -100);
                // A target opacity of 0 marks the word for deletion at the next tick; it stays
                // away until showCloud is called again.
                item->target.opacity = 0;
                item->target.x = 0;
                item->target.y = -100;
            } else {
                // The item goes to its final place at once because later words are tested against
                // it; the next tick puts it back on its way from the shown position.
                text->setPos(spot);
                item->target.x = spot.x();
                item->target.y = spot.y();
                item->target.opacity = 1;
                item->target.colour = QColor(m_textColours.at(g % m_textColours.size()));
                // A word that was not on show before fades in on the spot instead of gliding in
                // from the corner.
                if ((item->shown.x == 0 && item->shown.y == 0) || item->shown.y < 0) {
                    item->shown = item->target;
                    item->shown.opacity = 0;
                }
                text->setOpacity(item->shown.opacity);
            }
            if (anchor == QPoint(0, 0))
                anchor = QPoint(int(text->pos().x()), int(text->pos().y()));
        }
    }
    m_progress = 0.0;
}

void WordCloudWidget::timeout()
{
    if (m_progress < 0 || m_progress > 1 || m_unavailable)
        return;
    for (int i = 0; i < m_items.size(); ++i) {
        CloudItem *item = m_items[i];
        item->shown.stepToward(item->target, m_progress, kStep);
        if (item->sceneItem) {
            item->sceneItem->setPos(item->shown.x, item->shown.y);
            item->sceneItem->setOpacity(item->shown.opacity);
            // Size and colour live in the HTML, so it has to be rebuilt as they change.
            item->sceneItem->setHtml(itemHtml(i, false, QString()));
        }
    }
    m_progress += kStep;
    // Sweeping comes after the step: new words start at opacity 0 and would be deleted if it ran
    // first. Going backwards keeps removeAt from shifting positions still to be visited.
    for (int i = m_items.size() - 1; i >= 0; --i) {
        CloudItem *item = m_items.at(i);
        if (item->target.opacity == 0 || item->shown.opacity == 0) {
            if (item->sceneItem) {
                m_scene->removeItem(item->sceneItem);
                delete item->sceneItem;
            }
            delete item;
            m_items.removeAt(i);
        }
    }
}

void WordCloudWidget::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    const QSize s = size();
    if (s.width() == 0 || s.height() == 0 || QSizeF(s) == m_scene->sceneRect().size())
        return;
    for (CloudItem *item : m_items) {
        if (item->sceneItem) {
            m_scene->removeItem(item->sceneItem);
            delete item->sceneItem;
            // layoutItems deletes whatever scene item is still set, so a pointer left here would
            // be deleted twice.
            item->sceneItem = nullptr;
        }
    }
    // The new size must be in place before layoutItems, which reads the scene rectangle. Groups
    // and shown states are kept, so the words glide from their old places.
    setSceneSize(s);
    applyBackground();
    layoutItems();
}
