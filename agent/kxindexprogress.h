#pragma once
// The indexing-progress window of the agent: shown from the tray, it follows the
// control thread's progress and passes the user's commands back to it. This first form
// shows the current index, location and counters; it is hidden, never closed, by its
// close button.

#include "indexing/indexdata.h"
#include "indexing/indexreport.h"

#include <QWidget>

#include <atomic>

class QLabel;

class KXIndexProgress : public QWidget
{
    Q_OBJECT
public:
    explicit KXIndexProgress(QWidget *parent = nullptr);
    ~KXIndexProgress() override;

    bool isFrozen() const { return m_frozen; }

signals:
    void stopIndexing(const cmnt::IndexIdList &ids);
    void updateIndexing(const cmnt::IndexIdList &ids);
    void stopAllIndexing();
    void stopBackgroundIndexing();
    void pauseIndexing();
    void resumeIndexing();

public slots:
    void showDialog();
    void retranslateUi();
    // Connected directly from the control thread: only sets a flag.
    void stopVisualization();
    void progressInfo(bool current, const ProgressNodeInfoCPtr &progress, bool background);
    void nextIndexSelected(const IndexDataBaseCPtr &index);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    std::atomic<bool> m_frozen{false};
    QLabel *m_index;
    QLabel *m_location;
    QLabel *m_counters;
    QString m_indexName;
};
