#pragma once
// Morphological forms from the morphology plug-in. The plug-in is loaded once, on a
// low-priority thread, from the program folder; without it every lookup answers
// nothing and searches use the words as typed.

#include "core/threadexcept.h"
#include "search/kxalternate.h"

#include <QByteArray>
#include <QMutex>
#include <QPluginLoader>
#include <QWaitCondition>

#include <atomic>

class IMorphology;

class MorphLoader : public trdexcept::ThreadExcept
{
    Q_OBJECT
public:
    // The plug-in's file name in the program folder.
    static const char *pluginFileName();

    explicit MorphLoader(const QByteArray &programFolder);
    // Releases the handle through the plug-in and unloads it; the thread must have ended.
    ~MorphLoader() override;

    // The plug-in's handle, 0 without a plug-in; waits while the plug-in loads.
    quint32 handle();
    // The answer of the plug-in, empty without a handle.
    QByteArray forms(const QByteArray &word, const char *language);
    // Empty without a handle or after a failed warm-up.
    QSet<QString> wordSet(const QString &word, int count);
    bool warmUpFailed() const { return warmUpFailed_; }

protected:
    void tryRun() override;

private:
    // Under callLock_.
    void load();
    void waitLoaded();

    quint32 handle_ = 0;
    IMorphology *interface_ = nullptr;
    QPluginLoader loader_;
    const QByteArray programFolder_;
    QByteArray answer_;
    QMutex callLock_;
    QWaitCondition loadedCond_;
    bool loaded_ = false; // loading and initialisation have ended (under callLock_)
    QMutex loadLock_;
    std::atomic<bool> warmUpFailed_{false};
};

class MorphAdapter : public KXAlternate
{
public:
    // Starts loading the plug-in from programFolder (8-bit text) at low priority.
    static MorphAdapter *create(const QByteArray &programFolder);
    // Waits for the loader thread, then unloads the plug-in.
    ~MorphAdapter() override;

    // Every word of the plug-in's answers for word.
    QSet<QString> alternatives(const QString &word) override;
    // The plug-in's word set.
    QSet<QString> alternatives(const QString &word, int count) override;
    // The first word of the answer ("eng" before "ger").
    QString normalForm(const QString &word) override;

    // Person names in a piece of text, and its place names into places. The plug-in's
    // interface has no entity recognition, so both stay empty.
    QSet<QString> namedEntities(const QString &text, QSet<QString> *places);
    // Waits until the plug-in is loaded; 0 when there is none.
    quint32 handle() { return loader_->handle(); }
    // Waits until loading and warm-up have ended.
    void waitForLoader() { loader_->wait(); }

private:
    explicit MorphAdapter(const QByteArray &programFolder);

    struct Answers
    {
        QStringList rus, ger, eng;
    };
    // False when the word cannot be asked (empty, no plug-in, other scripts, too long).
    bool lookup(const QString &word, Answers *answers);

    MorphLoader *loader_;
};
