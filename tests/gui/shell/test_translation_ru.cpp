// The Russian translation file against the texts the windows ask for. A translator
// that records every lookup sits in front of the window's own while the window, its
// home panel and their pages are retranslated and painted in Russian; each text of our
// sources among those lookups must have a finished Russian entry in zorvel_ru.ts.
#include "gui/homepanel/qkxhomemainwindowskinnedpart.h"
#include "gui/shell/qkxhomemainwindow.h"

#include "tests/common/testutil.h"
#include "tests/gui/guifixtures.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>

#include <map>

namespace {

// One message of a .ts file: context, source and disambiguation.
using Key = std::tuple<QString, QString, QString>;

struct TsEntry
{
    QString translation;
    bool finished = false;
};

// The messages of a .ts file; false when it cannot be read.
bool readTs(const QString &path, std::map<Key, TsEntry> *out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader xml(&file);
    QString context, source, comment;
    TsEntry entry;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == QLatin1String("context")) {
                context.clear();
            } else if (name == QLatin1String("name")) {
                context = xml.readElementText();
            } else if (name == QLatin1String("message")) {
                source.clear();
                comment.clear();
                entry = TsEntry();
            } else if (name == QLatin1String("source")) {
                source = xml.readElementText();
            } else if (name == QLatin1String("comment")) {
                comment = xml.readElementText();
            } else if (name == QLatin1String("translation")) {
                const QString type = xml.attributes().value(QLatin1String("type")).toString();
                entry.finished = type.isEmpty();
                entry.translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            (*out)[Key(context, source, comment)] = entry;
        }
    }
    return !xml.hasError();
}

// Answers nothing, so the translators behind it answer; remembers what was asked.
class RecordingTranslator : public QTranslator
{
public:
    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int) const override
    {
        asked.insert(Key(QString::fromUtf8(context), QString::fromUtf8(sourceText),
                         QString::fromUtf8(disambiguation)));
        return QString();
    }
    bool isEmpty() const override { return false; }
    mutable std::set<Key> asked;
};

class RussianTranslationTest : public MainWindowFixture
{
};

TEST_F(RussianTranslationTest, EveryTextTheWindowsAskForHasAFinishedRussianEntry)
{
    const QString lupdate = QStandardPaths::findExecutable(QStringLiteral("lupdate"));
    if (lupdate.isEmpty())
        GTEST_SKIP() << "lupdate is not installed";
    const QDir root(testutil::fixturesDir() + QStringLiteral("/../.."));
    std::map<Key, TsEntry> russian;
    ASSERT_TRUE(readTs(root.filePath(QStringLiteral("gui/translations/zorvel_ru.ts")), &russian));

    // The texts of our sources, as lupdate finds them (Qt's own texts are not ours).
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString oursPath = tmp.filePath(QStringLiteral("ours.ts"));
    QProcess run;
    run.start(lupdate, {QStringLiteral("-silent"), QStringLiteral("-locations"), QStringLiteral("none"),
                        root.filePath(QStringLiteral("gui")), root.filePath(QStringLiteral("search")),
                        QStringLiteral("-ts"), oursPath});
    ASSERT_TRUE(run.waitForFinished(120000));
    std::map<Key, TsEntry> ours;
    ASSERT_TRUE(readTs(oursPath, &ours));
    ASSERT_GT(ours.size(), 100u);

    QKXHomeMainWindow *w = makeWindow();
    w->show();
    QAction *ru = languageAction(QStringLiteral("ru"));
    ASSERT_NE(ru, nullptr);
    w->lang_triggered(ru);

    RecordingTranslator recorder;
    QApplication::installTranslator(&recorder);
    QApplication::processEvents();
    w->retranslate();
    w->homePanel()->retranslate();
    // What the views show: every header section and a painting of each window.
    for (QHeaderView *header : w->findChildren<QHeaderView *>()) {
        if (QAbstractItemModel *model = header->model())
            for (int i = 0; i < model->columnCount(); ++i)
                model->headerData(i, header->orientation(), Qt::DisplayRole);
    }
    w->grab();
    QApplication::removeTranslator(&recorder);

    QStringList faults;
    int checked = 0;
    for (const Key &key : recorder.asked) {
        if (!ours.count(key))
            continue;
        ++checked;
        const auto found = russian.find(key);
        const QString where = std::get<0>(key) + QStringLiteral(": \"") + std::get<1>(key) + QLatin1Char('"');
        if (found == russian.end())
            faults << QStringLiteral("missing ") + where;
        else if (!found->second.finished || found->second.translation.isEmpty())
            faults << QStringLiteral("unfinished ") + where;
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    // The windows were asked for: the menus, the panel and the result list's headers.
    EXPECT_GT(checked, 50);
    EXPECT_TRUE(recorder.asked.count(Key(QStringLiteral("QKXSearchResultModelFile"), QStringLiteral("Relevance"),
                                         QString())));
    EXPECT_TRUE(recorder.asked.count(Key(QStringLiteral("QKXHomeMainWindow"), QStringLiteral("&Index"),
                                         QString())));
}

// The result list's column headers follow a switch made while the window is open.
TEST_F(RussianTranslationTest, TheResultListHeadersFollowALiveSwitch)
{
    QKXHomeMainWindow *w = makeWindow();
    w->show();
    const QList<QHeaderView *> headers = w->findChildren<QHeaderView *>();
    ASSERT_FALSE(headers.isEmpty());
    auto shown = [&] {
        QStringList texts;
        for (QHeaderView *header : headers)
            if (header->model() && header->orientation() == Qt::Horizontal)
                for (int i = 0; i < header->model()->columnCount(); ++i)
                    texts << header->model()->headerData(i, Qt::Horizontal).toString();
        return texts;
    };
    const QStringList english = shown();
    ASSERT_TRUE(english.contains(QStringLiteral("Relevance"))) << english.join(", ").toStdString();
    ASSERT_TRUE(english.contains(QStringLiteral("Date/Time")));

    int changes = 0;
    for (QHeaderView *header : headers)
        if (header->model())
            QObject::connect(header->model(), &QAbstractItemModel::headerDataChanged, [&] { ++changes; });
    w->lang_triggered(languageAction(QStringLiteral("ru")));
    const QStringList russian = shown();
    EXPECT_TRUE(russian.contains(QString::fromUtf8("Релевантность"))) << russian.join(", ").toStdString();
    EXPECT_TRUE(russian.contains(QString::fromUtf8("Дата/время")));
    EXPECT_FALSE(russian.contains(QStringLiteral("Relevance")));
    // The views are told, so they lay their headers out again.
    EXPECT_GT(changes, 0);
}

} // namespace
