// CLucene 2.3 drops a document whose analysis was cut short by marking it deleted, and
// the writer's deletion step leaks the segment reader it opens for that (a few hundred
// bytes per such document). Nothing of ours is involved, so only that path is ignored.
// A reader whose opening failed because the writer's thread removed its files meanwhile
// (it is opened again) is leaked too, with the count it took on the shared directory.
// CLucene is built without frame pointers: the suppression can only see its frames
// with the slow unwinder.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:lucene::index::IndexWriter::applyDeletes\n"
           "leak:lucene::index::IndexReader::open\n"
           "leak:lucene::store::FSDirectory::getDirectory\n";
}

extern "C" const char *__asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}
