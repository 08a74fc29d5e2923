#pragma once
// The side panel's vertical tab widget whose tabs are pictures only, and the two small
// event filters that turn presses on a widget into signals.

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>

// Reports every mouse-button press on the watched widget; never consumes it.
class ClickNotifier : public QObject
{
    Q_OBJECT

public:
    ClickNotifier() = default;

signals:
    void clicked(QPoint pos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Reports the tab under a press on a tab bar (negative: no tab there).
class TabClickNotifier : public QObject
{
    Q_OBJECT

public:
    explicit TabClickNotifier(QTabBar *bar);
    ~TabClickNotifier() override;

signals:
    void clicked(int index);

public slots:
    void onClicked(QPoint pos);

private:
    QPointer<QTabBar> m_bar;
    ClickNotifier *m_notifier;
};

class LeftPanelTabBar : public QTabBar
{
    Q_OBJECT

public:
    explicit LeftPanelTabBar(QWidget *parent = nullptr);
    ~LeftPanelTabBar() override;

    void setIconCellSize(const QSize &size);
    void setTabCellSize(const QSize &size);
    QSize iconCellSize() const { return QSize(m_iconWidth, m_iconHeight); }
    QSize tabCellSize() const { return QSize(m_tabWidth, m_tabHeight); }

    void addTabPictures(const QPixmap &normal, const QPixmap &hover, const QPixmap &selected);
    // The tab under a point of the picture column, else -1.
    int tabAtPoint(const QPoint &pos) const;
    bool isHovered(int index) const;

protected:
    QSize tabSizeHint(int index) const override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    struct TabPictures
    {
        QPixmap normal, hover, selected;
        bool hovered = false;
    };
    QList<TabPictures *> m_pictures;
    int m_iconWidth = -1, m_iconHeight = -1;
    int m_tabWidth = -1, m_tabHeight = -1;
};

class ExpandableTabWidget : public QTabWidget
{
    Q_OBJECT

public:
    explicit ExpandableTabWidget(QWidget *parent = nullptr);
    ~ExpandableTabWidget() override;

    LeftPanelTabBar *leftTabBar() const { return m_bar; }
    void installTabClickNotifier();
    int addIconTab(QWidget *page, const QPixmap &normal, const QPixmap &hover, const QPixmap &selected);
    void clearTabText(int index);

signals:
    // True when another tab was clicked, false when the current one was clicked again.
    void tabClicked(bool other);

public slots:
    void _tabClicked(int index);

private:
    LeftPanelTabBar *m_bar;
    TabClickNotifier *m_notifier = nullptr;
};
