// trovarex-bench: measures indexing and searching through the programs' own code.
//   trovarex-bench index DIR INDEXDIR
//   trovarex-bench query INDEXDIR QUERY...
//   trovarex-bench forms PROGRAMDIR WORD...
#include "bench/benchforms.h"
#include "bench/benchindex.h"
#include "bench/benchquery.h"
#include "bench/benchutil.h"
#include "platform/memory.h"
#include "vfs/vfsregistry.h"

#include <QCoreApplication>
#include <QStringList>

#include <clocale>
#include <cstdio>

namespace {

void usage()
{
    std::fprintf(stderr, "usage: trovarex-bench index DIR INDEXDIR\n"
                         "       trovarex-bench query INDEXDIR QUERY...\n"
                         "       trovarex-bench forms PROGRAMDIR WORD...\n"
                         "  index: indexes the folder DIR into a new index in INDEXDIR (absent or empty)\n"
                         "  query: runs each QUERY over the index in INDEXDIR\n"
                         "  forms: loads the morphology plug-in of PROGRAMDIR and times the forms of each WORD\n"
                         "Every run ends with one line \"RESULT key=value ...\" (values percent-encoded).\n");
}

} // namespace

int main(int argc, char **argv)
{
    // As the agent does.
    plat::useOneHeap();
    std::setlocale(LC_CTYPE, "C.UTF-8");
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    int code = -1;
    if (args.size() == 3 && args.at(0) == QLatin1String("index"))
        code = bench::runIndex(args.at(1), args.at(2));
    else if (args.size() >= 3 && args.at(0) == QLatin1String("query"))
        code = bench::runQueries(args.at(1), args.mid(2));
    else if (args.size() >= 3 && args.at(0) == QLatin1String("forms"))
        code = bench::runForms(args.at(1), args.mid(2));
    if (code >= 0) {
        // Before the libraries of the plug-ins drop their own static data at exit.
        VFSPluginRegistry::destroyInstance();
        return code;
    }
    if (args.size() == 1 && (args.at(0) == QLatin1String("--help") || args.at(0) == QLatin1String("-h"))) {
        usage();
        return bench::kOk;
    }
    usage();
    return bench::kBadInput;
}
