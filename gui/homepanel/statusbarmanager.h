#pragma once
// The status bar at the bottom of the home panel: an animated indicator and one line of
// rich text telling what the search and the agent's indexing do, or the web page's
// address while the web page is shown. Searches take precedence: while one is shown,
// indexing events only change the state, and the indexing text comes back when
// suspendShowIndexProgress() runs after the search has ended.

#include <QMovie>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVariant>

class QBoxLayout;
class QSkinnedPanel;
class TWidgetSkin;
class QHBoxLayout;
class QKXLabel;
class QLabel;
class QWidget;

class StatusBarManager : public QObject
{
    Q_OBJECT
public:
    // Indicator states.
    enum Indicator { NoIndicator, SearchRunning, SearchPaused, IndexingRunning, IndexingPaused, IndexActual };

    // homePanel: parent of the manager and of its strip, and the owner of the skin;
    // hostLayout: where the strip goes. styleSource gives the text its "text_statusbar"
    // style, element is the strip's skin; either may be null (no skin loaded).
    StatusBarManager(QWidget *homePanel, QBoxLayout *hostLayout, TWidgetSkin *styleSource = nullptr,
                     TWidgetSkin *element = nullptr);

    // The text of a code in modes 1 and 2, with the current values.
    QString codeText(int code) const;

    void searchStarted(const QStringList &words);
    void searchPaused();
    void searchResumed(const QStringList &words);
    void directSearchLocation(const QString &folder);
    // failed: value1 and value2 are the error code and text, else the search and the
    // display time in seconds.
    void searchDone(bool failed, const QVariant &value1, const QVariant &value2);
    void searchFinished(bool failed, int errorCode, const QString &failureText);
    void searchAborted();

    void indexingStarted();
    void currentLocation(const QString &location);
    void indexingPaused();
    void indexingResumed();
    void indexingPacking();
    void waitingCompletion();
    void indexingCompleted();
    void indexingStopped();
    // A non-empty reason means the disk is full.
    void indexingAborted(const QString &reason);
    void indexDeleted();
    void responseState(int state);

    void setMode(int mode);
    void setWebPageAddress(const QString &address);
    void setShown(bool shown);
    void refresh();
    // A new skin: the strip's element, and the text's named style.
    void setSkin(TWidgetSkin *element);
    void setTextStyle(TWidgetSkin *styleSource, const QString &styleName);

    // What the bar holds, for the window and for tests.
    int mode() const { return m_mode; }
    int textCode() const { return m_textCode; }
    int indicatorState() const { return m_indicatorState; }
    bool isShown() const { return m_isShown; }
    bool isSearching() const { return m_isSearching; }
    bool hasPendingResult() const { return m_hasPendingResult; }
    QString text() const;
    QSkinnedPanel *panel() const { return m_panel; }
    QKXLabel *indicator() const { return m_indicator; }

signals:
    void showIndexInfo();

public slots:
    void suspendShowIndexProgress();

private:
    void updateIndicator();
    void showText(const QString &text);
    // Shows the text of a code and remembers the code.
    void showCode(int code);
    // Ends indexing; true when the bar is free to say how it ended.
    bool leaveIndexing();
    void showIndexingLocation(int code);
    // Paused or resumed: the flag, then the text of the running pack or the location.
    void showPauseChange(bool paused, int locationCode);
    QString joinedWords(const QStringList &words) const;

    int m_mode = 1;
    int m_textCode = 0;
    QVariant m_value1;
    QVariant m_value2;
    int m_indicatorState = NoIndicator;
    bool m_isShown = true;
    bool m_isSearching = false;
    bool m_isSearchPaused = false;
    bool m_isSearchEnded = false;
    bool m_isIndexing = false;
    bool m_isIndexingPaused = false;
    bool m_isPacking = false;
    bool m_isIndexActual = false;
    bool m_hasPendingResult = false;
    bool m_isWaitingCompletion = false;
    QSkinnedPanel *m_panel = nullptr;
    QHBoxLayout *m_layout = nullptr;
    QMovie m_movie;
    QKXLabel *m_indicator = nullptr;
    QLabel *m_textLabel = nullptr;
    QString m_location;
    QString m_webAddress;
    QPixmap m_actualIcon;
};
