// CLucene 2.3 leaks the boolean query it is building when a prefix, wildcard or range
// expansion passes the clause limit, and the 0.9-era parser leaks the token its lexer
// was reading when it refuses a character; the search meets both on purpose. The
// highlighter's term extractor drops a term it already holds (the same word over several
// fields) without freeing it: only the snippet test's reference scorer meets it, so a
// search that calls it again shows here. A reader whose opening failed (a writer removed its files
// meanwhile, or its commit file could not be read; it is opened again) is leaked, with the
// count it took on the shared directory (the tests that write beside a running search or
// hold one in an unreadable index meet it; the open's frames are not named, so ours stands
// for them, and the other tests keep its success path checked).
// Nothing
// of ours is involved (our own rewriting sits outside these frames). CLucene is built without frame pointers,
// so the suppressions need the slow unwinder.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:lucene::search::PrefixQuery::rewrite\n"
           "leak:lucene::search::MultiTermQuery::rewrite\n"
           "leak:lucene::search::RangeQuery::rewrite\n"
           "leak:Snippets_TheScorerWeighsAsOneOverTheQuery_Test::TestBody\n"
           "leak:lucene::index::IndexReader::open\n"
           "leak:LuceneModule::openReader\n"
           "leak:lucene::queryParser::legacy::QueryParser::parse(lucene::util::BufferedReader*)\n";
}

extern "C" const char *__asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}
