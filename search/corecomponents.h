#pragma once
// The search objects of the search program, made once at start and kept for its life:
// the preview's text extractor, the word providers, two query
// contexts and the two search tasks over them. The engine front takes its tasks from
// here; a benchmark tool can build the same set without a window.
//
// Every member starts empty and stays empty when it could not be made: without a data
// folder nothing is made at all, and the users of the members must expect null.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class DirectSearchTask;
class KXAlternate;
class KXAlternateCharacterAliases;
class MorphAdapter;
class SearchQuery;
class SearchTask;
class TextExtractor;

class CoreComponents
{
public:
    // The mode of the search program: everything is made. Any other mode makes the
    // morphology alone.
    static constexpr int FullMode = 2;

    // mode: see FullMode. The program folder (the morphology plug-in's) is the
    // application's; the data folder is dataDirPath().
    explicit CoreComponents(int mode);
    // programFolder: the folder (8-bit text) the morphology plug-in is loaded from;
    // empty: words are searched as typed plus their aliases. dataFolder: made first
    // with its parents; empty: dataDirPath().
    CoreComponents(int mode, const QByteArray &programFolder, const QString &dataFolder);
    // The full set over programFolder (tools and tests).
    explicit CoreComponents(const QByteArray &programFolder = QByteArray());
    // Stops the extractor and both tasks, then deletes everything. A search thread that
    // does not end within 3 s (held in a folder or an index of a dead mount) is left
    // running with its query context: see leftTasks().
    ~CoreComponents();
    CoreComponents(const CoreComponents &) = delete;
    CoreComponents &operator=(const CoreComponents &) = delete;

    // The preview's extractor, on provider-set key 1.
    TextExtractor *textExtractor() const { return textExtractor_.get(); }
    // Null when there is no morphology.
    MorphAdapter *morphology() const { return morphology_.get(); }
    KXAlternateCharacterAliases *aliases() const { return aliases_.get(); }
    SearchQuery *indexQuery() const { return indexQuery_.get(); }
    SearchQuery *directQuery() const { return directQuery_.get(); }
    SearchTask *searchTask() const { return searchTask_.get(); }
    DirectSearchTask *directSearchTask() const { return directTask_.get(); }
    // True when the search objects exist (mode 2 with a data folder).
    bool isComplete() const { return searchTask_ && directTask_; }

    // Deletes the left search threads that have ended; the number of records still
    // running. The program ends without taking the plug-ins down while one runs.
    static int leftTasks();

    // The folders of the index pool's working indexes, in pool order.
    static QStringList workingIndexPaths();

private:
    void build(int mode, const QByteArray &programFolder, const QString &dataFolder);

    std::unique_ptr<TextExtractor> textExtractor_;
    std::unique_ptr<MorphAdapter> morphology_;
    std::unique_ptr<KXAlternateCharacterAliases> aliases_;
    std::unique_ptr<SearchQuery> indexQuery_;
    std::unique_ptr<SearchQuery> directQuery_;
    std::unique_ptr<SearchTask> searchTask_;
    std::unique_ptr<DirectSearchTask> directTask_;
};
