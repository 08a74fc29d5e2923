/*
 * Builds a cloud of at most twenty weighted entries from text snippets. Each snippet's tokens are
 * classified, the words kept are reduced to normal forms and counted per document, and a build
 * then weighs the terms, picks the entries and links those that share documents. Terms and phrases
 * share one range of ids with the terms first, so a phrase's id is the term count plus its number
 * in the phrase table and moves when a term is added. The order of calls is select, which wipes
 * everything, then the snippets, then build.
 */
#include "gui/cloud/datacloud.h"

#include "search/corecomponents.h"
#include "search/kxalternate.h"
#include "search/morphadapter.h"
#include "search/searchengine.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>

// Resources of a static library need an explicit init from outside any namespace.
static void initCloudResources()
{
    Q_INIT_RESOURCE(cloudwords);
}

namespace {

const int kMaxEntries = 20;
const char kWord[] = "<WORD>";
const char kStopWord[] = "<STOPWORD>";
const char kPunctuation[] = "<PUNCTUATION>";

} // namespace

// ---- classification

void MatcherFromFile::load(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened adds no words, and the caller is not told.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&f);
    in.setCodec("UTF-8");
    static const QRegularExpression blank(QStringLiteral("\\s"));
    while (!in.atEnd()) {
        // Only the first word of a line is taken; blank lines add nothing.
        const QStringList parts = in.readLine().split(blank, Qt::SkipEmptyParts);
        if (!parts.isEmpty())
            m_words.insert(parts.first().trimmed());
    }
}

bool DefaultTermValidator::isValid(const QString &word) const
{
    static const QRegularExpression digit(QStringLiteral("\\d"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    // Digits of any script are refused. So "the" passes, "ok" is too short and "mp3" fails for its
    // digit.
    return word.size() >= 3 && word.size() <= 19 && !digit.match(word).hasMatch();
}

// ---- documents and tables

SnippetDocument *SnippetDocument::create(const QStringList &texts, const QStringList &types)
{
    auto *d = new SnippetDocument;
    // With lists of unequal length, the tail of the longer one is ignored.
    const int n = std::min(texts.size(), types.size());
    for (int i = 0; i < n; ++i) {
        if (types.at(i) == QLatin1String(kWord))
            d->m_words << texts.at(i);
    }
    return d;
}

QString TermNormalizer::normalForm(const QString &word) const
{
    // A normal form is lower-cased, but a word without one, or any word when there is no
    // morphology, comes back as it stands with its case kept.
    const QString normal = m_alternatives ? m_alternatives->normalForm(word) : QString();
    return normal.isEmpty() ? word : normal.toLower();
}

int CloudTermTable::addDocument(const Document &document)
{
    // The id is the position in both m_documents and m_counts, so the two lists must grow
    // together.
    const int id = m_documents.size();
    m_documents.append(document.key());
    m_counts.append(QHash<int, int>());
    return id;
}

int CloudTermTable::addTerm(int document, const QString &, const QString &normal)
{
    auto it = m_termIds.constFind(normal);
    int id;
    if (it == m_termIds.constEnd()) {
        // Ids run from 0 without gaps, and each is also the term's position in m_normals.
        id = m_termIds.size();
        m_termIds.insert(normal, id);
        m_normals.append(normal);
    } else {
        id = it.value();
    }
    // Query terms come with document -1: they get an id but no count, so a query word alone adds
    // nothing to any snippet.
    if (document != -1 && document >= 0 && document < m_counts.size())
        m_counts[document][id] += 1;
    return id;
}

int CloudTermTable::addQueryTerm(const QString &word, const QString &normal)
{
    const int id = addTerm(-1, word, normal);
    m_queryWords.insert(id, word);
    return id;
}

// Must run after the document's last addTerm, because the length and the term-to-document sets are
// taken from the counts as they are now. The length counts repeats: one term twice and another
// once give 3.
void CloudTermTable::finishDocument(int document)
{
    if (document < 0 || document >= m_counts.size())
        return;
    int length = 0;
    for (auto it = m_counts.at(document).constBegin(); it != m_counts.at(document).constEnd(); ++it) {
        length += it.value();
        m_termDocuments[it.key()].insert(document);
    }
    m_lengths.insert(document, length);
}

void CloudTermTable::clear()
{
    m_termIds.clear();
    m_normals.clear();
    m_queryWords.clear();
    m_documents.clear();
    m_counts.clear();
    m_lengths.clear();
    m_termDocuments.clear();
}

int CloudPhraseTable::addPhrase(const QSet<int> &terms, const QString &text)
{
    // The text is the key, so a known text returns its first id and keeps its first set of terms.
    const auto it = m_ids.constFind(text);
    if (it != m_ids.constEnd())
        return it.value();
    const int id = m_texts.size();
    m_ids.insert(text, id);
    m_texts.insert(id, text);
    m_members.insert(id, terms);
    return id;
}

void CloudPhraseTable::clear()
{
    m_ids.clear();
    m_texts.clear();
    m_members.clear();
}

// The position is the index of the linked entry in the list that CloudEntryBuilder::entries
// returns.
void DataCloudEntry::addLink(double strength, int position)
{
    // Strongest first; a link of equal strength goes before the existing ones.
    auto at = std::find_if(links.begin(), links.end(),
                           [strength](const CloudLink &l) { return l.strength <= strength; });
    links.insert(at, CloudLink{strength, position});
}

// ---- the model

int DataCloudModel::addDocument(const Document &document)
{
    // An empty document gets no id, so it does not raise the document count used in the weights,
    // and the computed result stays valid.
    if (document.isEmpty())
        return -1;
    m_computed = false;
    const int id = m_terms.addDocument(document);
    for (const QString &word : document.words())
        m_terms.addTerm(id, word, m_normalizer ? m_normalizer->normalForm(word) : word);
    m_terms.finishDocument(id);
    return id;
}

void DataCloudModel::select(const QStringList &terms)
{
    m_queryTerms.clear();
    m_queryPhrases.clear();
    m_computed = false;
    // A text of one word becomes a query term and a longer one becomes a phrase; a blank text
    // gives neither. The words of a phrase get term ids too, and chooseIds later keeps them from
    // showing up as separate entries.
    for (const QString &text : terms) {
        const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QList<int> ids;
        for (const QString &part : parts)
            ids << m_terms.addQueryTerm(part, m_normalizer ? m_normalizer->normalForm(part) : part);
        if (ids.size() == 1)
            m_queryTerms.insert(ids.first());
        else if (ids.size() >= 2)
            m_queryPhrases.insert(m_phrases.addPhrase(QSet<int>(ids.begin(), ids.end()), text));
    }
}

void DataCloudModel::clear()
{
    m_chosen.clear();
    m_weight.clear();
    m_strength.clear();
    m_queryTerms.clear();
    m_queryPhrases.clear();
    m_terms.clear();
    m_phrases.clear();
    m_computed = false;
}

QString DataCloudModel::text(int id) const
{
    if (isPhrase(id))
        return m_phrases.text(id - m_terms.termCount());
    // A query term is shown as it was given, other terms by their normal form.
    if (m_queryTerms.contains(id))
        return m_terms.queryWord(id);
    return m_terms.normalForm(id);
}

QSet<int> DataCloudModel::components(int id) const
{
    return isPhrase(id) ? m_phrases.members(id - m_terms.termCount()) : QSet<int>{id};
}

QSet<int> DataCloudModel::documents(int id) const
{
    // Phrases never receive documents.
    return isPhrase(id) ? QSet<int>() : m_terms.documentsOf(id);
}

double DataCloudModel::tf(int id, int document) const
{
    if (isPhrase(id))
        return 0.0;
    const int length = m_terms.length(document);
    const double count = m_terms.count(document, id);
    // A term found twice in a snippet of 9 words gives 2 / 10 = 0.2.
    return length > 0 ? count / (length + 1) : count;
}

QList<int> DataCloudModel::queryIds() const
{
    // The values come in the set's own order, not in the order the terms were given.
    QList<int> ids = m_queryTerms.values();
    // Phrases are stored by their table number and shifted only here, because the term count keeps
    // growing while snippets are added.
    for (int p : m_queryPhrases)
        ids << m_terms.termCount() + p;
    return ids;
}

std::vector<int> DataCloudModel::chooseIds() const
{
    std::vector<int> sorted;
    for (int id = 0; id < candidateCount(); ++id)
        sorted.push_back(id);
    // The stable sort keeps equal weights in id order, that is, the order in which the terms were
    // first seen.
    std::stable_sort(sorted.begin(), sorted.end(), [this](int a, int b) { return weight(a) > weight(b); });

    const QList<int> query = queryIds();
    const QSet<int> querySet(query.begin(), query.end());
    QSet<int> used;
    // Blocks the query's own terms, the words inside query phrases and any phrase that shares a
    // word with them.
    for (int q : query)
        used.unite(components(q));
    std::vector<int> chosen;
    for (int id : sorted) {
        // Room for the query is kept free: with 3 query ids, at most 17 others are chosen.
        if (int(chosen.size()) + query.size() >= kMaxEntries)
            break;
        // The ids are sorted by weight, so the first one near zero ends the search.
        if (weight(id) < 1e-15)
            break;
        const QSet<int> parts = components(id);
        if (parts.intersects(used))
            continue;
        used.unite(parts);
        if (!querySet.contains(id))
            chosen.push_back(id);
    }
    std::vector<int> out;
    // Query entries come first whatever their weight. With 25 of them, the first 20 are taken and
    // nothing else was chosen above.
    for (int q : query) {
        if (int(out.size()) >= kMaxEntries)
            break;
        out.push_back(q);
    }
    out.insert(out.end(), chosen.begin(), chosen.end());
    return out;
}

void DataCloudModel::compute()
{
    // Runs again only after addDocument, select or clear has reset m_computed.
    if (m_computed || candidateCount() == 0)
        return;
    m_weight.clear();
    m_strength.clear();
    double maxWeight = 0.0;
    const int n = m_terms.documentCount();
    for (int id = 0; id < candidateCount(); ++id) {
        // A term's tf is 0 outside its own snippets: walking every snippet for every
        // term made each rebuild quadratic in the snippets on the GUI thread.
        const QSet<int> holding = documents(id);
        double maxTf = 0.0;
        for (int d : holding)
            maxTf = std::max(maxTf, tf(id, d));
        const int df = holding.size();
        const double ratio = double(n) / (df + 1);
        // The weight is the best tf times n / (df + 1): with 10 snippets, 4 of them holding the
        // term, and a best tf of 0.2, it is 0.2 * 10 / 5 = 0.4. Once there are two snippets or
        // more, a term found in fewer than two gets 0 and can enter the cloud only as part of the
        // query.
        const double w = (n >= 2 && df < 2) ? 0.0 : maxTf * ratio;
        m_weight.insert(id, w);
        maxWeight = std::max(maxWeight, w);
    }
    // Needs all weights in place, and runs before they are scaled below, so the 1e-15 limit
    // applies to the raw values.
    m_chosen = chooseIds();
    for (int a : m_chosen) {
        for (int b : m_chosen) {
            const QSet<int> da = documents(a), db = documents(b);
            // The set is copied first because intersect changes the set it is called on.
            const int both = QSet<int>(da).intersect(db).size();
            const int maxDf = std::max(da.size(), db.size());
            // Shared documents over the larger document count: terms in 4 and 3 snippets with 2 in
            // common give 2 / 4 = 0.5. A term with documents gets 1 with itself. Phrases have no
            // documents, so their strength is 0.
            const double s = maxDf > 0 ? double(both) / maxDf : 0.0;
            m_strength.insert(qMakePair(a, b), s);
            m_strength.insert(qMakePair(b, a), s);
        }
    }
    // Scales the largest weight to 1. The maximum is taken over all candidates, so the chosen
    // entries may all lie below 1 when the heaviest term was left out.
    if (maxWeight > 0) {
        for (auto it = m_weight.begin(); it != m_weight.end(); ++it)
            it.value() /= maxWeight;
    }
    m_computed = true;
}

std::vector<DataCloudEntry *> CloudEntryBuilder::entries() const
{
    std::vector<DataCloudEntry *> out;
    std::vector<int> ids;
    QSet<QString> texts;
    for (int id : m_model->chosenIds()) {
        const QString text = m_model->text(id);
        // Two ids can show the same text, such as a query word that equals another term's normal
        // form. The first one stays, and query ids come first.
        if (texts.contains(text))
            continue;
        texts.insert(text);
        auto *e = new DataCloudEntry;
        e->text = text;
        e->weight = m_model->weight(id);
        out.push_back(e);
        // Kept in step with out, so that link positions count the returned entries and not the
        // chosen ids, some of which may have been skipped.
        ids.push_back(id);
    }
    for (size_t k = 0; k < out.size(); ++k) {
        for (size_t j = 0; j < out.size(); ++j) {
            const double s = m_model->strength(ids[k], ids[j]);
            if (s > m_threshold)
                out[k]->addLink(s, int(j));
        }
    }
    return out;
}

// ---- the front

DataCloud::DataCloud(QKXSearchEngine *engine) : m_engine(engine) {}

DataCloud::~DataCloud() = default;

DataCloudModel *DataCloud::model()
{
    // Built on first use. The morphology is looked up only at this moment; if the engine has none
    // yet, words stay without normal forms from then on. The normalizer is kept as a member
    // because the model holds a plain pointer to it.
    if (!m_model) {
        KXAlternate *alternatives = nullptr;
        if (m_engine && m_engine->components())
            alternatives = m_engine->components()->morphology();
        m_normalizer.reset(new TermNormalizer(alternatives));
        m_model.reset(new DataCloudModel(m_normalizer.get()));
    }
    return m_model.get();
}

const TermMatcher &DataCloud::stopWords()
{
    if (!m_stopWords) {
        initCloudResources();
        m_stopWords.reset(new MatcherFromFile);
        m_stopWords->load(QStringLiteral(":/Resources/stopwords/stopwords.txt"));
    }
    return *m_stopWords;
}

const TermMatcher &DataCloud::connectiveWords()
{
    if (!m_connectiveWords) {
        initCloudResources();
        m_connectiveWords.reset(new MatcherFromFile);
        m_connectiveWords->load(QStringLiteral(":/Resources/stopwords/connectivewords.txt"));
    }
    return *m_connectiveWords;
}

QString DataCloud::classify(const QString &text, const QString &type)
{
    const bool word = type == QLatin1String(kWord);
    const bool stop = type == QLatin1String(kStopWord);
    if (!word && !stop)
        return QLatin1String(kPunctuation);
    // Connective words are tested before stop words, so a token in both lists becomes a stop word
    // and not punctuation. A token that arrives as a stop word but is not connective turns into
    // punctuation. Only tokens that end as words are counted by SnippetDocument::create.
    if (connectiveWords().match(text))
        return QLatin1String(kStopWord);
    if (stop || stopWords().match(text))
        return QLatin1String(kPunctuation);
    if (!m_validator)
        m_validator.reset(new DefaultTermValidator);
    if (!m_validator->isValid(text))
        return QLatin1String(kPunctuation);
    return QLatin1String(kWord);
}

void DataCloud::addSnippet(const QStringList &texts, const QStringList &types)
{
    QStringList classes;
    const int n = std::min(texts.size(), types.size());
    for (int i = 0; i < n; ++i)
        classes << classify(texts.at(i), types.at(i));
    std::unique_ptr<SnippetDocument> doc(SnippetDocument::create(texts, classes));
    // The table keeps the document's key and counts, so the snippet can be freed on return.
    model()->addDocument(*doc);
}

void DataCloud::select(const QStringList &terms)
{
    // Clearing drops the snippets as well as the old query, so select has to come before the first
    // addSnippet of a search.
    model()->clear();
    model()->select(terms);
}

void DataCloud::clear()
{
    model()->clear();
}

int DataCloud::documentCount()
{
    return model()->documentCount();
}

std::vector<DataCloudEntry *> DataCloud::build()
{
    // Must come before entries(), which only reads the chosen ids, weights and strengths.
    model()->compute();
    // The builder can be kept because the model, once made, is cleared and refilled but not
    // replaced.
    if (!m_builder)
        m_builder.reset(new CloudEntryBuilder(model()));
    return m_builder->entries();
}
