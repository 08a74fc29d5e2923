#pragma once
// The word cloud beside the results: each entry of the data cloud a rich-text word sized
// by its weight and coloured by its group; the query's own words on green. Pointing at a
// word tints its companions; clicking adds it to the query or removes a query word.
// Words are placed near their group's first word by a bounded random search and glide
// to their places in 20 steps of 50 ms.

#include "gui/cloud/datacloud.h"

#include <QColor>
#include <QGraphicsView>
#include <QHash>
#include <QSet>
#include <QTimer>

#include <functional>
#include <vector>

class QGraphicsScene;
class QGraphicsTextItem;

struct CloudItemState
{
    double x = 0.0;
    double y = 0.0;
    double opacity = 0.0;
    double sizeWeight = 1.0;
    QColor colour = QColor(0, 0, 0);

    // One step of progress p (of c) toward the target; p exactly 1 reaches it.
    void stepToward(const CloudItemState &target, double p, double c);
};

struct CloudItem
{
    QString text;
    int group = -1;
    QGraphicsTextItem *sceneItem = nullptr;
    bool queryWord = false;
    QString icon;
    CloudItemState target;
    CloudItemState shown;
};

class WordCloudWidget : public QGraphicsView
{
    Q_OBJECT
public:
    explicit WordCloudWidget(QWidget *parent = nullptr);
    ~WordCloudWidget() override;

    // The entries stay the caller's.
    void showCloud(const std::vector<DataCloudEntry *> &entries, const QSet<QString> &queryTexts);
    void showDirectSearchNotice();
    bool isUnavailable() const { return m_unavailable; }
    void resetUnavailable() { m_unavailable = false; }

    QString itemHtml(int position, bool hovered, const QString &background) const;
    void highlightItem(int k);
    int strongestPartner(int k) const;
    void layoutItems();

    // Where placement trials take their numbers from (the process's rand() by default).
    void setRandomSource(std::function<int()> source) { m_random = std::move(source); }
    const QList<CloudItem *> &items() const { return m_items; }
    int groupCount() const { return m_groupCount; }
    double progress() const { return m_progress; }
    double strength(int a, int b) const;
    QGraphicsTextItem *notice() const { return m_notice; }

signals:
    void keywordAddedToQuery(const QString &word);
    void keywordRemovedFromQuery(const QString &word);

public slots:
    void clearMap();
    void timeout();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void loadIcons();
    void applyBackground();
    void showNotice(const QString &text);
    void group();
    int itemAt(const QPoint &viewPos) const;
    void setSceneSize(const QSize &size);

    const QStringList m_backgrounds{"#feffec", "#fcffd0", "#f9feb3", "#f7fda4"};
    const QStringList m_textColours{"#7aa559", "#d39500", "#9b1600", "#d26551", "#996c00",
                                    "#0079ea", "#f00ee8", "#2be300", "#12e9e6", "#5f5f5f"};
    const QList<int> m_fontSizes{13, 16, 19, 22, 25};
    int m_groupCount = 0;
    QList<CloudItem *> m_items;
    // Strengths between words, by text, so they survive sorting and dropped words.
    QHash<QPair<QString, QString>, double> m_strength;
    QHash<QString, QString> m_icons;
    QGraphicsScene *m_scene;
    QTimer m_timer;
    double m_progress = 0.0;
    bool m_unavailable = false;
    QGraphicsTextItem *m_notice = nullptr;
    std::function<int()> m_random;
};
