#pragma once
// The statistics of the data cloud: every result snippet is one small document; the
// normal forms of its words are counted and weighed (term frequency times inverse
// document frequency), the query's own words come first, and the chosen words are linked
// by how often they share a snippet. Everything runs on the GUI thread.

#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class KXAlternate;
class QKXSearchEngine;

// ---- term classification

class TermMatcher
{
public:
    virtual bool match(const QString &word) const = 0;
    virtual ~TermMatcher() = default;
};

// Exact, case-sensitive membership in a word list.
class MatcherFromFile : public TermMatcher
{
public:
    // One word a line (the first of a line's words); an unreadable file leaves it empty.
    void load(const QString &path);
    bool match(const QString &word) const override { return m_words.contains(word); }
    int size() const { return m_words.size(); }

private:
    QSet<QString> m_words;
};

class TermValidator
{
public:
    virtual bool isValid(const QString &word) const = 0;
    virtual ~TermValidator() = default;
};

// 3 to 19 UTF-16 units and no decimal digit of any script.
class DefaultTermValidator : public TermValidator
{
public:
    bool isValid(const QString &word) const override;
};

// ---- documents

class Document
{
public:
    virtual quintptr key() const = 0;
    virtual QStringList words() const = 0;
    virtual bool isEmpty() const = 0;
    virtual ~Document() = default;
};

class SnippetDocument : public Document
{
public:
    // Keeps the texts whose type is exactly "<WORD>".
    static SnippetDocument *create(const QStringList &texts, const QStringList &types);
    quintptr key() const override { return 0; }
    QStringList words() const override { return m_words; }
    bool isEmpty() const override { return m_words.isEmpty(); }

private:
    QStringList m_words;
};

class TermNormalizer
{
public:
    explicit TermNormalizer(KXAlternate *alternatives) : m_alternatives(alternatives) {}
    // The provider's normal form in lower case, else the word itself.
    QString normalForm(const QString &word) const;

private:
    KXAlternate *m_alternatives;
};

class CloudTermTable
{
public:
    int addDocument(const Document &document);
    // The term of the normal form; counts one occurrence in the document unless it is -1.
    int addTerm(int document, const QString &word, const QString &normal);
    int addQueryTerm(const QString &word, const QString &normal);
    void finishDocument(int document);
    void clear();

    int termCount() const { return m_termIds.size(); }
    int documentCount() const { return m_documents.size(); }
    bool isQueryWord(int term) const { return m_queryWords.contains(term); }
    QString queryWord(int term) const { return m_queryWords.value(term); }
    QString normalForm(int term) const { return m_normals.value(term); }
    int count(int document, int term) const { return m_counts.at(document).value(term); }
    // 0 until the document is finished.
    int length(int document) const { return m_lengths.value(document); }
    QSet<int> documentsOf(int term) const { return m_termDocuments.value(term); }

private:
    QHash<QString, int> m_termIds;
    QVector<QString> m_normals;
    QHash<int, QString> m_queryWords;
    QVector<quintptr> m_documents;
    QVector<QHash<int, int>> m_counts;
    QHash<int, int> m_lengths;
    QHash<int, QSet<int>> m_termDocuments;
};

class CloudPhraseTable
{
public:
    int addPhrase(const QSet<int> &terms, const QString &text);
    void clear();
    int phraseCount() const { return m_texts.size(); }
    QString text(int phrase) const { return m_texts.value(phrase); }
    QSet<int> members(int phrase) const { return m_members.value(phrase); }

private:
    QHash<QString, int> m_ids;
    QHash<int, QString> m_texts;
    QHash<int, QSet<int>> m_members;
};

struct CloudLink
{
    double strength;
    int position; // of the other entry in the entry list
};

struct DataCloudEntry
{
    QString text;
    double weight = 0.0;
    std::vector<CloudLink> links; // strongest first
    void addLink(double strength, int position);
};

class DataCloudModel
{
public:
    explicit DataCloudModel(TermNormalizer *normalizer) : m_normalizer(normalizer) {}

    // The new document's id, -1 for a document without words.
    int addDocument(const Document &document);
    // Registers the query's term texts; a text of several words is a phrase.
    void select(const QStringList &terms);
    void compute();
    void clear();

    const std::vector<int> &chosenIds() const { return m_chosen; }
    QString text(int id) const;
    double weight(int id) const { return m_weight.value(id); }
    double strength(int a, int b) const { return m_strength.value(qMakePair(a, b)); }
    int documentCount() const { return m_terms.documentCount(); }

private:
    int candidateCount() const { return m_terms.termCount() + m_phrases.phraseCount(); }
    bool isPhrase(int id) const { return id >= m_terms.termCount(); }
    QSet<int> components(int id) const;
    QSet<int> documents(int id) const;
    double tf(int id, int document) const;
    QList<int> queryIds() const;
    std::vector<int> chooseIds() const;

    std::vector<int> m_chosen;
    // The statistics of the last computation.
    QHash<int, double> m_weight;
    QHash<QPair<int, int>, double> m_strength;
    QSet<int> m_queryTerms;
    QSet<int> m_queryPhrases;
    CloudTermTable m_terms;
    CloudPhraseTable m_phrases;
    TermNormalizer *m_normalizer;
    bool m_computed = false;
};

class CloudEntryBuilder
{
public:
    explicit CloudEntryBuilder(const DataCloudModel *model) : m_model(model) {}
    // New entries; the caller deletes them.
    std::vector<DataCloudEntry *> entries() const;

private:
    const double m_threshold = 0.3;
    const DataCloudModel *m_model;
};

class DataCloud
{
public:
    explicit DataCloud(QKXSearchEngine *engine);
    ~DataCloud();

    // The class of a snippet token: "<WORD>", "<STOPWORD>" or "<PUNCTUATION>".
    QString classify(const QString &text, const QString &type);
    void addSnippet(const QStringList &texts, const QStringList &types);
    void select(const QStringList &terms);
    void clear();
    int documentCount();
    // The entries to show; the caller deletes them.
    std::vector<DataCloudEntry *> build();

private:
    DataCloudModel *model();
    const TermMatcher &stopWords();
    const TermMatcher &connectiveWords();

    QKXSearchEngine *m_engine;
    std::unique_ptr<TermNormalizer> m_normalizer;
    std::unique_ptr<DataCloudModel> m_model;
    std::unique_ptr<CloudEntryBuilder> m_builder;
    std::unique_ptr<DefaultTermValidator> m_validator;
    std::unique_ptr<MatcherFromFile> m_stopWords;
    std::unique_ptr<MatcherFromFile> m_connectiveWords;
};
