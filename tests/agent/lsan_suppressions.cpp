// These tests read the agent's index while the agent writes it. A CLucene 2.3 reader whose
// opening failed because the writer replaced the index files meanwhile is leaked, with
// the count it took on the shared directory; nothing of ours is involved. CLucene is
// built without frame pointers: the suppression can only see its frames with the slow
// unwinder.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:lucene::index::IndexReader::open\n"
           "leak:lucene::store::FSDirectory::getDirectory\n";
}

extern "C" const char *__asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}
