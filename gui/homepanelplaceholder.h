#pragma once
// The main window's central panel until the skinned home panel with its search bar and
// result pages takes its place: a welcome page inside the caution strip's container,
// with the status bar below it. It offers the operations the window and the agent link
// call on the home panel, so the window is wired the same way either way.

#include "gui/homepanelconfig.h"

#include "core/commontypes.h"
#include "indexing/indexreport.h"

#include <QWidget>

#include <memory>

class QCautionWidget;
class QKXSearchEngine;
class QLabel;
class QSkinLoader;
class QSkinnedPanel;
class StatusBarManager;

class HomePanelPlaceholder : public QWidget
{
    Q_OBJECT
public:
    HomePanelPlaceholder(QKXHomeMainWindowSkinnedPartConfig *config, QKXSearchEngine *engine,
                         QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~HomePanelPlaceholder() override;

    // The panel's own copy of the window's record.
    QKXHomeMainWindowSkinnedPartConfig &config() { return m_config; }
    // Copies the record and loads the skin it names: the page background, the status
    // strip and its text style. A skin that cannot be loaded leaves the plain look.
    void applySkin(QKXHomeMainWindowSkinnedPartConfig *config);
    // The skin in use (empty when none could be loaded).
    QString loadedSkin() const { return m_loadedSkin; }
    // Where the skins are looked for (tests); "skins" beside the program by default.
    void setSkinsRoot(const QString &root);
    // Nothing to rebuild without the filter bar; kept for the window's calls.
    void buildFilterBar();
    void setShowSnippets(bool show) { m_showSnippets = show; }
    void setShowPreview(bool show) { m_showPreview = show; }
    void setShowStatusBar(bool show);
    bool showSnippets() const { return m_showSnippets; }
    bool showPreview() const { return m_showPreview; }

    StatusBarManager *statusBar() const { return m_statusBar; }
    QCautionWidget *cautionWidget() const { return m_caution; }
    QKXSearchEngine *searchEngine() const { return m_engine; }

    // Status operations of the agent link, passed on to the status bar.
    void statusIndexingStarted();
    void statusIndexing();
    void statusIndexingResumed();
    void statusIndexingPacking();
    void statusIndexingCompleted();
    void statusIndexingStopped();
    void statusIndexingAborted(const QString &text);
    void statusWaitingCompletion(const QString &text);

signals:
    void config_changed(QKXHomeMainWindowSkinnedPartConfig *config);

public slots:
    void onStart();
    void interfaceLanguageChanged(const QString &code);
    void curLoc(const cmnt::IndexId &id, const QString &location);
    void responseState(const cmnt::IndexId &id, IndexState state);

private:
    void retranslate();
    void loadSkin();
    void setTextColour(const QColor &colour);

    QKXHomeMainWindowSkinnedPartConfig m_config;
    QKXSearchEngine *m_engine;
    std::unique_ptr<QSkinLoader> m_skins;
    QString m_loadedSkin;
    QSkinnedPanel *m_page = nullptr;
    QCautionWidget *m_caution = nullptr;
    StatusBarManager *m_statusBar = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QLabel *m_body = nullptr;
    bool m_showSnippets = false;
    bool m_showPreview = true;
};
