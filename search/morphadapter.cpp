/*
 * Answers word lookups from a plug-in that a background thread loads and then warms up.
 * MorphAdapter checks a word, picks the languages to ask and decodes the answers; MorphLoader owns
 * the plug-in and its handle. Lookups block until loading has ended, with or without success, and
 * callLock_ lets one of them into the plug-in at a time, while warm-up runs outside that lock. A
 * zero handle means no plug-in, and lookups then come back empty.
 */
#include "search/morphadapter.h"

#include "search/imorphology.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QStringList>
#include <QTextCodec>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The plug-in runs inside the search program: take it only from a file and folder that
// no one but us (or root) can have changed.
bool trustedPath(const QString &path, bool directory)
{
    struct stat st;
    // stat follows symbolic links, so the type, owner and mode tested are those of the target.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    if (directory ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))
        return false;
    if (st.st_uid != 0 && st.st_uid != ::getuid())
        return false;
    return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The largest number of characters a word may have to be looked up.
constexpr int maxWordLength = 126;

// Finding a code page by name takes longer than the plug-in's lookup: once each.
QTextCodec *cp1251()
{
    static QTextCodec *const codec = QTextCodec::codecForName("Windows-1251");
    return codec;
}

QTextCodec *cp1252()
{
    static QTextCodec *const codec = QTextCodec::codecForName("Windows-1252");
    return codec;
}

QStringList words(const QByteArray &answer, QTextCodec *codec)
{
    if (!codec)
        return {};
    return codec->toUnicode(answer).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

const char *MorphLoader::pluginFileName()
{
    return "libwendrin.so";
}

MorphLoader::MorphLoader(const QByteArray &programFolder) : programFolder_(programFolder) {}

MorphLoader::~MorphLoader()
{
    QMutexLocker call(&callLock_);
    // The release runs code inside the library, so it has to come before unload. An exception must
    // not leave a destructor, hence the empty catch.
    if (interface_ && handle_ != 0) {
        try {
            interface_->release(handle_);
        } catch (...) {
        }
    }
    handle_ = 0;
    interface_ = nullptr;
    if (loader_.isLoaded())
        loader_.unload();
}

void MorphLoader::tryRun()
{
    QMutexLocker load(&loadLock_);
    IMorphology *morphology = nullptr;
    quint32 handle = 0;
    {
        QMutexLocker call(&callLock_);
        this->load();
        // Set even when loading failed; otherwise waitLoaded would never return.
        loaded_ = true;
        loadedCond_.wakeAll();
        morphology = interface_;
        handle = handle_;
    }
    // Lookups may run beside the warm-up.
    if (morphology) {
        try {
            const int count = morphology->itemCount(handle);
            for (int i = 0; i < count; ++i)
                morphology->warmUp(handle, i);
        } catch (...) {
            warmUpFailed_ = true;
        }
    }
}

void MorphLoader::load()
{
    const QString folder = QString::fromLocal8Bit(programFolder_);
    // Never a folder relative to the working folder.
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return;
    const QString path = QDir(folder).filePath(QString::fromLatin1(pluginFileName()));
    if (!trustedPath(folder, true) || !trustedPath(path, false))
        return;
    try {
        loader_.setFileName(path);
        if (!loader_.load())
            return;
        // The cast gives null when the plug-in does not declare this interface id; handle_ then
        // stays 0 and the library is unloaded below.
        interface_ = qobject_cast<IMorphology *>(loader_.instance());
        if (interface_)
            handle_ = interface_->initialise(programFolder_);
    } catch (...) {
        handle_ = 0;
    }
    // From here on a non-zero handle_ implies a non-null interface_, which forms and wordSet rely
    // on when they test the handle alone.
    if (handle_ == 0) {
        interface_ = nullptr;
        loader_.unload();
    }
}

void MorphLoader::waitLoaded()
{
    // The caller holds callLock_; wait gives it up while sleeping, so that tryRun can take it, and
    // holds it again on return. The loop covers wake-ups without loaded_ set.
    while (!loaded_)
        loadedCond_.wait(&callLock_);
}

quint32 MorphLoader::handle()
{
    QMutexLocker call(&callLock_);
    waitLoaded();
    return handle_;
}

QByteArray MorphLoader::forms(const QByteArray &word, const char *language)
{
    QMutexLocker call(&callLock_);
    waitLoaded();
    answer_.clear();
    if (handle_ == 0)
        return {};
    try {
        answer_ = interface_->forms(handle_, word, QByteArray(language));
    } catch (...) {
        answer_.clear();
    }
    return answer_;
}

QSet<QString> MorphLoader::wordSet(const QString &word, int count)
{
    QMutexLocker call(&callLock_);
    waitLoaded();
    // The flag is set outside callLock_, hence atomic; a call made during warm-up may still go
    // through.
    if (handle_ == 0 || warmUpFailed_)
        return {};
    try {
        return interface_->wordSet(handle_, word, count);
    } catch (...) {
        return {};
    }
}

MorphAdapter *MorphAdapter::create(const QByteArray &programFolder)
{
    return new MorphAdapter(programFolder);
}

MorphAdapter::MorphAdapter(const QByteArray &programFolder) : loader_(new MorphLoader(programFolder))
{
    loader_->start(QThread::LowPriority);
}

MorphAdapter::~MorphAdapter()
{
    // Warm-up uses the plug-in through a bare pointer without callLock_, so the thread must finish
    // before the loader unloads the code.
    loader_->wait();
    delete loader_;
}

bool MorphAdapter::lookup(const QString &word, Answers *answers)
{
    if (word.isEmpty() || loader_->handle() == 0)
        return false;
    bool ascii = false, german = false, cyrillic = false;
    int length = 0;
    for (const uint c : word.toUcs4()) {
        // Counts code points, not UTF-16 units: 126 are accepted, the 127th refuses the word.
        if (++length > maxWordLength)
            return false;
        if (c > 0x10FFFF || (c & 0xFFFE) == 0xFFFE || (c >= 0xFDD0 && c <= 0xFDEF))
            return false;
        if (c <= 0x7F)
            ascii = true;
        else if (c == 0xC4 || c == 0xD6 || c == 0xDC || c == 0xDF || c == 0xE4 || c == 0xF6 || c == 0xFC)
            german = true;
        else if (c == 0x401 || (c >= 0x410 && c <= 0x44F) || c == 0x451)
            cyrillic = true;
        else
            return false;
    }
    if (cyrillic) {
        // A hyphen is ASCII, so "кто-то" is refused here.
        if (ascii || german)
            return false;
        if (QTextCodec *codec = cp1251())
            answers->rus = words(loader_->forms(codec->fromUnicode(word), "rus"), codec);
        return true;
    }
    // The checks above left only characters up to 0xFC, so Latin-1 loses nothing. "Bär" is asked
    // in German only, "bar" in German and English.
    const QByteArray latin1 = word.toLatin1();
    answers->ger = words(loader_->forms(latin1, "ger"), cp1252());
    if (!german)
        answers->eng = words(loader_->forms(latin1, "eng"), cp1252());
    return true;
}

QSet<QString> MorphAdapter::alternatives(const QString &word)
{
    Answers a;
    QSet<QString> result;
    if (!lookup(word, &a))
        return result;
    for (const QStringList *list : {&a.rus, &a.ger, &a.eng})
        for (const QString &w : *list)
            result.insert(w);
    return result;
}

QSet<QString> MorphAdapter::alternatives(const QString &word, int count)
{
    if (word.isEmpty() || loader_->handle() == 0)
        return {};
    // The word goes to the plug-in without the script and length checks of lookup.
    return loader_->wordSet(word, count);
}

QString MorphAdapter::normalForm(const QString &word)
{
    Answers a;
    if (!lookup(word, &a))
        return {};
    // lookup never fills rus together with the other two, so the order matters only between
    // English and German.
    if (!a.rus.isEmpty())
        return a.rus.first();
    if (!a.eng.isEmpty())
        return a.eng.first();
    return a.ger.isEmpty() ? QString() : a.ger.first();
}

QSet<QString> MorphAdapter::namedEntities(const QString &, QSet<QString> *places)
{
    if (places)
        places->clear();
    return {};
}
