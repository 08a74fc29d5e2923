#pragma once
// The agent's tray: icon, animation, menu and balloons, driven by the foreground
// indexing state. Everything it shows is also kept here (tooltip, animation file, last
// balloon, action texts and states), so it can be read without a system tray.

#include "core/indexreport.h"

#include <QObject>
#include <QString>
#include <QSystemTrayIcon>

class QAction;
class QMenu;
class QMovie;

// What one foreground state does to the tray.
struct TrayStateView
{
    enum Change { Keep, Enable, Disable };
    QString pauseText;       // "Continue indexing" or "Pause indexing"
    QString stopText;        // "Stop indexing" or "Update indexing"
    bool menuEnabled = true; // false only for the disabled state
    Change pause = Keep;
    Change stop = Keep;
    QString message;   // tooltip and balloon text; empty: neither changes
    QString animation; // resource file of the tray animation
};

// The state's animation resource.
QString trayAnimationFile(IndexState state);
// The tray for a foreground state and its state text (in the translated texts).
TrayStateView trayStateView(IndexState state, const QString &stateText);

class TrayPresenter : public QObject
{
    Q_OBJECT
public:
    static constexpr int kBalloonMs = 5000;

    explicit TrayPresenter(QObject *parent = nullptr);
    ~TrayPresenter() override;

    QMenu *menu() const { return m_menu; }
    QSystemTrayIcon *icon() const { return m_icon; }
    QAction *actStartUp() const { return m_actStartUp; }
    QAction *actShowMainWindow() const { return m_actShowMainWindow; }
    QAction *actShowProgress() const { return m_actShowProgress; }
    QAction *actPauseIndexing() const { return m_actPauseIndexing; }
    QAction *actStopIndexing() const { return m_actStopIndexing; }
    QAction *actExitProgram() const { return m_actExitProgram; }

    // Shows the icon and starts its animation.
    void show();
    // The texts that do not depend on the state.
    void retranslate();
    // The state's animation, texts, enabled actions, tooltip and balloon.
    void apply(IndexState state, const QString &stateText);
    void setTrayAnimation(IndexState state);

    QString tooltip() const { return m_tooltip; }
    QString animationFile() const { return m_animation; }
    QString lastBalloonTitle() const { return m_balloonTitle; }
    QString lastBalloonText() const { return m_balloonText; }
    int balloonCount() const { return m_balloons; }
    bool menuEnabled() const;

signals:
    void iconChanged();

private slots:
    void frameChanged(int frame);

private:
    QMenu *m_menu;
    QSystemTrayIcon *m_icon;
    QMovie *m_movie;
    QAction *m_actStartUp;
    QAction *m_actShowMainWindow;
    QAction *m_actShowProgress;
    QAction *m_actPauseIndexing;
    QAction *m_actStopIndexing;
    QAction *m_actExitProgram;
    QString m_tooltip;
    QString m_animation;
    QString m_balloonTitle;
    QString m_balloonText;
    int m_balloons = 0;
};
