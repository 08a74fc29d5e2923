// A stand-in for the morphology plug-in. Each answer holds the word and a marker of
// the language asked ("РУС" after the word, "ger" or "eng" before it) in that
// language's code page, so a test sees which languages were asked. Marker files in the program folder change
// its behaviour: "init-fails" (initialise gives 0) and "warmup-fails" (the second warm-up item throws).

#include "search/imorphology.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QTextCodec>

#include <stdexcept>

class FakeMorphology : public QObject, public IMorphology
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IMorphology_iid)
    Q_INTERFACES(IMorphology)

public:
    quint32 initialise(const QByteArray &programFolder) override
    {
        folder_ = QString::fromLocal8Bit(programFolder);
        return QFile::exists(QDir(folder_).filePath("init-fails")) ? 0 : 7;
    }
    void release(quint32) override {}
    QByteArray forms(quint32 handle, const QByteArray &word, const QByteArray &language) override
    {
        if (handle != 7)
            return {};
        if (language == "rus") {
            QTextCodec *cp = QTextCodec::codecForName("Windows-1251");
            return word + "  " + cp->fromUnicode(QString::fromUtf8("РУС"));
        }
        return language + " " + word + " ";
    }
    QSet<QString> wordSet(quint32, const QString &word, int count) override
    {
        return {word + QString::number(count)};
    }
    int itemCount(quint32) override { return 2; }
    void warmUp(quint32, int item) override
    {
        if (item == 1 && QFile::exists(QDir(folder_).filePath("warmup-fails")))
            throw std::runtime_error("warm-up");
    }

private:
    QString folder_;
};

#include "fakemorph.moc"
