#pragma once
// The three analyzers: KXAnalyzer for the index and for parsing queries,
// TRXSnippetAnalyzer for snippets and highlighting, TRXQueryVisualizerAnalyzer for
// showing a parsed query. All share one stop-word set.

#include <CLucene.h>

class TaskState;

class KXAnalyzer : public lucene::analysis::Analyzer
{
public:
    explicit KXAnalyzer(bool caseSensitiveFields);
    ~KXAnalyzer() override;

    // A new chain; deleting it deletes the whole chain but not the reader.
    lucene::analysis::TokenStream *tokenStream(const TCHAR *fieldName, lucene::util::Reader *reader) override;
    // The index writer's entry: the same chain, kept by the analyzer (one per thread) and
    // deleted when the next one is made or the analyzer goes.
    lucene::analysis::TokenStream *reusableTokenStream(const TCHAR *fieldName,
                                                       lucene::util::Reader *reader) override;

    bool caseSensitiveFields() const { return caseSensitiveFields_; }

    // The task of the document being analysed; set by the owner before each document.
    // The index chain reads it through its address for every token.
    TaskState *taskState = nullptr;

    // The shared stop-word set; null while no analyzer exists.
    static const lucene::analysis::CLTCSetList *stopWords();
    // The built-in list, words separated by single spaces.
    static const TCHAR *stopWordList();

protected:
    bool caseSensitiveFields_;
};

class TRXSnippetAnalyzer : public KXAnalyzer
{
public:
    explicit TRXSnippetAnalyzer(bool caseSensitiveFields);
    lucene::analysis::TokenStream *tokenStream(const TCHAR *fieldName, lucene::util::Reader *reader) override;
};

class TRXQueryVisualizerAnalyzer : public KXAnalyzer
{
public:
    explicit TRXQueryVisualizerAnalyzer(bool caseSensitiveFields);
    lucene::analysis::TokenStream *tokenStream(const TCHAR *fieldName, lucene::util::Reader *reader) override;
};
