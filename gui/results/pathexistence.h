#pragma once
// Whether files exist, asked off the GUI thread: a stat on a dead network mount can hang
// for minutes. Paths are checked in order on a worker; a check that hangs past a second
// is left to end by itself and a fresh worker takes the paths behind it, so one stuck
// path never holds the others. The answers come back queued.

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class PathExistence : public QObject
{
    Q_OBJECT
public:
    explicit PathExistence(QObject *parent = nullptr);
    // Never waits for a check in hand; a worker still in one ends on its own.
    ~PathExistence() override;

    // Queues a check of path unless one is queued or in hand.
    void ask(const QString &path);
    // Paths queued or in hand.
    int pendingCount() const { return m_pending.size(); }
    // Workers left in a stuck check that have not ended yet; while there are a few, the
    // paths not yet answered stay unasked.
    int leftWorkers() const;

    // Tests put their own check in place of the file system's; any thread calls it. An
    // empty function restores it.
    static void setProbe(std::function<bool(const QString &)> probe);

signals:
    void checked(const QString &path, bool exists);

private:
    struct Lane;
    void startLane();
    void watchLane();
    void answer(const QString &path, bool exists);

    std::shared_ptr<Lane> m_lane;
    QList<std::weak_ptr<Lane>> m_left; // each held by its worker until that ends
    QSet<QString> m_pending;           // queued or in hand
    QTimer m_watch;
};
