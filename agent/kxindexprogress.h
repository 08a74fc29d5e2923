#pragma once
// The agent's indexing-progress window: the state, when the run began and how long it
// has taken (pauses left out), the index and its file-type filter, the location being
// indexed, the counters of both tasks and the index's size. Its buttons pause or resume,
// stop or update, switch the background mode and open the indexing journal. Closing it
// hides it; it lives until the agent ends.

#include "core/indexreport.h"
#include "indexing/indexdata.h"

#include <QDateTime>
#include <QDialog>
#include <QMutex>
#include <QTimer>

#include <atomic>
#include <functional>

class QLabel;
class QMovie;
class QPlainTextEdit;
class QPushButton;

class KXIndexProgress : public QDialog
{
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    using FileOpener = std::function<bool(const QString &path)>;

    explicit KXIndexProgress(QWidget *parent = nullptr);
    ~KXIndexProgress() override;

    bool isFrozen() const { return m_stopped; }
    bool backgroundMode() const { return m_background; }
    // The time source (tests); empty restores the system clock.
    void setClock(const Clock &clock);
    // How "Show Log" opens the journal (tests); empty restores the desktop's default.
    static void setFileOpener(const FileOpener &opener);

    // "hh:mm:ss", or for a day and more the days, " day(s) and" and "hh:mm:ss".
    static QString durationText(qint64 seconds);

signals:
    void stopIndexing(const cmnt::IndexIdList &ids);
    void updateIndexing(const cmnt::IndexIdList &ids);
    void stopAllIndexing();
    void stopBackgroundIndexing();
    void pauseIndexing();
    void resumeIndexing();

public slots:
    // Connected directly from the control thread: only sets a flag.
    void stopVisualization();
    void indexStateChanged(IndexState state);
    void backgroundIndexStateChanged(IndexState state);
    void btnStop_onClicked(bool checked);
    void btnPause_onClicked(bool checked);
    void btnBackground_onClicked();
    void btnShowLog_onClicked();
    void updateLabelTime();
    void showDialog();
    void retranslateUi();
    void progressInfo(bool current, const ProgressNodeInfoCPtr &progress, bool background);
    void nextIndexSelected(const IndexDataBaseCPtr &index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QDateTime now() const;
    void restorePlacement();
    void savePlacement();
    void fitButtons();
    void showIndexInfo();
    void applyState(IndexState state, bool isChange);
    void setAnimation(IndexState state);
    void fitLocationBox();

    QLabel *lbIcon;
    QLabel *lbIndexingState;
    QLabel *lbStartTime;
    QLabel *lbStartTimeText;
    QLabel *lbDuration;
    QLabel *lbDurationText;
    QLabel *lbIndexName;
    QLabel *lbIndexNameText;
    QLabel *lbFilterName;
    QLabel *lbFilterNameText;
    QLabel *lbProcess;
    QPlainTextEdit *txtLocation;
    QLabel *lbObjectsProcess;
    QLabel *lbFileProcessedText;
    QLabel *lbSkipObjects;
    QLabel *lbFileFailedText;
    QLabel *lbProcessObjectsSize;
    QLabel *lbProcessedFilesSizeText;
    QLabel *lbIndexSize;
    QLabel *lbIndexSizeText;
    QPushButton *btnPause;
    QPushButton *btnStop;
    QPushButton *btnBackground;
    QPushButton *btnShowLog;

    QDateTime m_start;
    QDateTime m_pauseStart;
    qint64 m_pausedSeconds = 0;
    QTimer m_timer;
    QString m_settingsPath;
    std::atomic<bool> m_stopped{false};
    bool m_background = false;
    QMutex m_counters;
    QMovie *m_movie;
    double m_sizeMiB = 0;
    qint64 m_objects = 0;
    qint64 m_skipped = 0;
    double m_bgSizeMiB = 0;
    qint64 m_bgObjects = 0;
    qint64 m_bgSkipped = 0;
    int m_buttonWidth = -1;
    Clock m_clock;
};
