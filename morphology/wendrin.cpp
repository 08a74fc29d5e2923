// The morphology plug-in the search program loads from its folder: the forms of
// English, German and Russian words from the packed files in "morphology/" beside it,
// which the build makes from the installed spelling dictionaries.

#include "morphology/wordforms.h"
#include "search/imorphology.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QTextCodec>

#include <map>
#include <memory>

namespace {

// A packed file is a few megabytes; refuse anything far beyond.
constexpr qint64 maxPackSize = 64 * 1024 * 1024;
// The word cloud asks for every word of every snippet, mostly the same words again:
// answers are kept until this many are held, then forgotten all at once.
constexpr int maxKeptAnswers = 8192;

struct Languages
{
    std::unique_ptr<wordforms::Forms> eng, ger, rus;
};

std::unique_ptr<wordforms::Forms> loadLanguage(const QString &folder, const char *code)
{
    QFile f(QDir(folder).filePath(QStringLiteral("morphology/%1.forms").arg(QLatin1String(code))));
    if (!f.open(QIODevice::ReadOnly) || f.size() > maxPackSize)
        return nullptr;
    wordforms::Language language;
    if (!wordforms::unpack(f.readAll(), &language))
        return nullptr;
    return std::make_unique<wordforms::Forms>(language);
}

// Finding a code page by name costs more than a lookup: once each.
QTextCodec *codec(const char *name)
{
    static QTextCodec *const cp1251 = QTextCodec::codecForName("Windows-1251");
    static QTextCodec *const cp1252 = QTextCodec::codecForName("Windows-1252");
    static QTextCodec *const latin1 = QTextCodec::codecForName("ISO-8859-1");
    return qstrcmp(name, "Windows-1251") == 0 ? cp1251 : qstrcmp(name, "Windows-1252") == 0 ? cp1252 : latin1;
}

bool isCyrillic(const QString &word)
{
    for (QChar c : word)
        if (c.unicode() >= 0x400 && c.unicode() < 0x500)
            return true;
    return false;
}

} // namespace

class Wendrin : public QObject, public IMorphology
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IMorphology_iid)
    Q_INTERFACES(IMorphology)

public:
    quint32 initialise(const QByteArray &programFolder) override
    {
        const QString folder = QString::fromLocal8Bit(programFolder);
        auto languages = std::make_shared<Languages>();
        languages->eng = loadLanguage(folder, "eng");
        languages->ger = loadLanguage(folder, "ger");
        languages->rus = loadLanguage(folder, "rus");
        if (!languages->eng && !languages->ger && !languages->rus)
            return 0;
        QMutexLocker lock(&lock_);
        const quint32 handle = ++lastHandle_;
        handles_[handle] = languages;
        return handle;
    }

    void release(quint32 handle) override
    {
        QMutexLocker lock(&lock_);
        handles_.erase(handle);
        answers_.clear();
    }

    QByteArray forms(quint32 handle, const QByteArray &word, const QByteArray &language) override
    {
        const auto languages = find(handle);
        if (!languages)
            return {};
        const QByteArray key = language + '\0' + word;
        {
            QMutexLocker lock(&lock_);
            const auto kept = answers_.constFind(qMakePair(handle, key));
            if (kept != answers_.constEnd())
                return *kept;
        }
        const QByteArray answer = lookup(*languages, word, language);
        QMutexLocker lock(&lock_);
        if (answers_.size() >= maxKeptAnswers)
            answers_.clear();
        answers_.insert(qMakePair(handle, key), answer);
        return answer;
    }

    // Up to count forms of the word in the languages its letters allow.
    QSet<QString> wordSet(quint32 handle, const QString &word, int count) override
    {
        QSet<QString> set;
        const auto languages = find(handle);
        if (!languages || count <= 0)
            return set;
        for (const auto *forms : {languages->rus.get(), languages->eng.get(), languages->ger.get()}) {
            if (!forms || (forms == languages->rus.get()) != isCyrillic(word))
                continue;
            for (const QString &form : forms->forms(word)) {
                if (set.size() >= count)
                    return set;
                set.insert(form);
            }
        }
        return set;
    }

    // Everything is ready once initialised.
    int itemCount(quint32) override { return 0; }
    void warmUp(quint32, int) override {}

private:
    static QByteArray lookup(const Languages &languages, const QByteArray &word, const QByteArray &language)
    {
        const wordforms::Forms *forms = nullptr;
        const char *in = "ISO-8859-1", *out = "Windows-1252";
        if (language == "rus") {
            forms = languages.rus.get();
            in = out = "Windows-1251";
        } else if (language == "ger") {
            forms = languages.ger.get();
        } else if (language == "eng") {
            forms = languages.eng.get();
        }
        QTextCodec *decoder = codec(in), *encoder = codec(out);
        if (!forms || !decoder || !encoder)
            return {};
        QByteArray answer;
        for (const QString &form : forms->forms(decoder->toUnicode(word))) {
            // A form the code page cannot hold cannot be asked for either.
            if (!encoder->canEncode(form))
                continue;
            if (!answer.isEmpty())
                answer += ' ';
            answer += encoder->fromUnicode(form);
        }
        return answer;
    }

    std::shared_ptr<Languages> find(quint32 handle)
    {
        QMutexLocker lock(&lock_);
        const auto it = handles_.find(handle);
        return it == handles_.end() ? nullptr : it->second;
    }

    QMutex lock_;
    quint32 lastHandle_ = 0;
    std::map<quint32, std::shared_ptr<Languages>> handles_;
    QHash<QPair<quint32, QByteArray>, QByteArray> answers_;
};

#include "wendrin.moc"
