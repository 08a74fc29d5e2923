/*
 * Times a program folder's morphology plug-in through the search adapter. The load is measured
 * once; each word is then looked up once for its first cost and 2000 times more for its repeated
 * cost. The sums of both feed the averages in the closing result line.
 */
#include "bench/benchforms.h"

#include "bench/benchutil.h"
#include "search/morphadapter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <memory>

namespace bench {

int runForms(const QString &programDir, const QStringList &words)
{
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<MorphAdapter> morph(
        MorphAdapter::create(QFile::encodeName(QDir(programDir).absolutePath())));
    // A zero handle means no plug-in was loaded, so the run ends before any lookup is timed.
    if (morph->handle() == 0) {
        std::fprintf(stderr, "trovarex-bench: no morphology plug-in in %s\n", qPrintable(programDir));
        return kBadInput;
    }
    const double loadMs = timer.nsecsElapsed() / 1e6;
    std::printf("plug-in loaded in %.0f ms\n", loadMs);

    // The plug-in keeps its answers: the first lookup of a word is timed alone, the
    // repeated one over enough rounds that the clock's grain does not count.
    constexpr int rounds = 2000;
    double firstUs = 0, againUs = 0;
    for (const QString &word : words) {
        timer.restart();
        const int forms = morph->alternatives(word).size();
        const double first = timer.nsecsElapsed() / 1e3;
        timer.restart();
        for (int i = 0; i < rounds; ++i)
            morph->alternatives(word);
        // Nanoseconds to microseconds, then per round: 3,000,000 ns over 2000 rounds gives 1.5 us.
        const double again = timer.nsecsElapsed() / 1e3 / rounds;
        firstUs += first;
        againUs += again;
        std::printf("%-20s %4d forms  first %8.2f us  again %6.2f us\n", qPrintable(word), forms, first,
                    again);
    }
    // The averages divide by the number of words, so at least one is needed; main ensures it by
    // requiring three arguments.
    std::printf("%s\n",
                qPrintable(resultLine({{"load_ms", QString::number(loadMs, 'f', 0)},
                                       {"first_lookup_us", QString::number(firstUs / words.size(), 'f', 2)},
                                       {"lookup_us", QString::number(againUs / words.size(), 'f', 2)},
                                       {"peak_rss_kib", QString::number(peakResidentKiB())}})));
    return kOk;
}

} // namespace bench
