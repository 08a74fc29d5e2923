#pragma once
// Fixtures of the search program's window tests: the main window at a first start, and a
// home panel over a real engine for the tests of the panel's parts.

#include "gui/homepanel/qkxhomemainwindowskinnedpart.h"
#include "gui/shell/qkxhomemainwindow.h"
#include "platform/filelock.h"

#include "search/corecomponents.h"
#include "search/searchengine.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTranslator>

#include <memory>

// A first start: no user.ini, and no agent or update offer started by the window.
void firstStartSettings();

// "config/config.ini" lies beside the test program, shared by every test process that
// ctest runs at once: a test that writes its update settings holds this for as long as
// they differ from the file's own.
class UpdateConfigLock
{
public:
    // Waits for the lock (at most five minutes).
    UpdateConfigLock();
    bool held() const { return lock_.isLocked(); }

private:
    plat::FileLock lock_;
};

// The main window over components of a temporary data folder, at a first start.
class MainWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The window; its start step runs with the first event loop after.
    QKXHomeMainWindow *makeWindow();
    // Runs the event loop until the window's start step has run; false after ms.
    bool waitForStart(int ms = 10000);
    // The action of the interface language of that code; null when there is none.
    QAction *languageAction(const QString &code) const;

    QTemporaryDir dir_;
    std::unique_ptr<CoreComponents> components_;
    std::unique_ptr<QKXHomeMainWindow> window_;
};

// A fresh user.ini, the built skins, a temporary folder, and where a case wants one, the
// pool's one working index walked from a folder.
class HomePanelFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString path(const QString &rel) const { return tmp_.path() + "/" + rel; }
    // The pool's one working index (settings file work.dat), walked from folder; at
    // least minDocuments added.
    void indexIntoPool(const QString &folder, int minDocuments = 1);
    // The components (data folder dataDir, unless made already), the engine and the panel.
    void makePanel(const QString &dataDir);

    QTemporaryDir tmp_;
    QKXHomeMainWindowSkinnedPartConfig config_;
    std::unique_ptr<CoreComponents> components_;
    std::unique_ptr<QKXSearchEngine> engine_;
    std::unique_ptr<QKXHomeMainWindowSkinnedPart> panel_;
};

// A second translation beside the built ones: every text of the home panel in brackets.
class PseudoTranslator : public QTranslator
{
public:
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (QLatin1String(context) != QLatin1String("QKXHomeMainWindowSkinnedPart") || !*source)
            return QString();
        return QStringLiteral("[%1]").arg(QString::fromUtf8(source));
    }
    bool isEmpty() const override { return false; }
};
