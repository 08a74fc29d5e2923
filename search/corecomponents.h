#pragma once
// The search objects of the search program, made once at start and kept for its life:
// the browse provider set, the word providers, two query contexts and the two search
// tasks over them. The engine front takes its tasks from here; a benchmark tool can
// build the same set without a window.

#include <QByteArray>
#include <QStringList>

#include <memory>

class DirectSearchTask;
class KXAlternate;
class KXAlternateCharacterAliases;
class MorphAdapter;
class SearchQuery;
class SearchTask;
class VFSProviders;

class CoreComponents
{
public:
    // programFolder: the folder (8-bit text) the morphology plug-in is loaded from;
    // empty: words are searched as typed plus their aliases.
    explicit CoreComponents(const QByteArray &programFolder = QByteArray());
    ~CoreComponents();
    CoreComponents(const CoreComponents &) = delete;
    CoreComponents &operator=(const CoreComponents &) = delete;

    // The browse task's provider set; the plug-in registry owns it. It has no task
    // state, so its resolutions never stop half way.
    VFSProviders *providers() const { return providers_; }
    // Null when there is no morphology.
    MorphAdapter *morphology() const { return morphology_.get(); }
    KXAlternateCharacterAliases *aliases() const { return aliases_.get(); }
    SearchQuery *indexQuery() const { return indexQuery_.get(); }
    SearchQuery *directQuery() const { return directQuery_.get(); }
    SearchTask *searchTask() const { return searchTask_.get(); }
    DirectSearchTask *directSearchTask() const { return directTask_.get(); }

    // The folders of the index pool's working indexes, in pool order.
    static QStringList workingIndexPaths();

private:
    VFSProviders *providers_ = nullptr;
    std::unique_ptr<MorphAdapter> morphology_;
    std::unique_ptr<KXAlternateCharacterAliases> aliases_;
    std::unique_ptr<SearchQuery> indexQuery_;
    std::unique_ptr<SearchQuery> directQuery_;
    // Declared last: the tasks go first, before the contexts they use.
    std::unique_ptr<SearchTask> searchTask_;
    std::unique_ptr<DirectSearchTask> directTask_;
};
