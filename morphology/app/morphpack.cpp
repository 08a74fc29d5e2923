// Packs the word forms of one language for the morphology plug-in, at build time:
//   trx-morphpack OUT --hunspell AFF DIC [--derivations FLAGS] [--forms LIST...] [--ding FILE]
// Irregular forms come from "form base" lists and the Ding dictionary's German entries.

#include "morphology/wordforms.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>

// Reads the dictionary first, then the other sources, and opens the output only when all of them
// were read.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const auto fail = [](const QString &message) {
        std::fprintf(stderr, "trx-morphpack: %s\n", qPrintable(message));
        return 1;
    };
    if (args.size() < 4 || args[1] != QLatin1String("--hunspell"))
        return fail(QStringLiteral("usage: trx-morphpack OUT --hunspell AFF DIC [--derivations FLAGS] "
                                   "[--forms LIST...] [--ding FILE]"));

    QString derivations;
    int i = 4;
    // Recognised only directly after DIC; further on it ends as an unknown argument.
    if (i + 1 < args.size() && args[i] == QLatin1String("--derivations")) {
        derivations = args[i + 1];
        i += 2;
    }
    wordforms::Language language;
    QString error;
    if (!wordforms::readHunspell(args[2], args[3], derivations, &language, &error))
        return fail(error);
    QStringList lists;
    for (; i < args.size(); ++i) {
        // A "--ding" without a file after it falls through to the error below.
        if (args[i] == QLatin1String("--ding") && i + 1 < args.size()) {
            if (!wordforms::readDing(args[++i], &language, &error))
                return fail(error);
        } else if (args[i] == QLatin1String("--forms")) {
            // Takes paths up to the next argument that starts with "--".
            while (i + 1 < args.size() && !args[i + 1].startsWith(QLatin1String("--")))
                lists << args[++i];
        } else {
            return fail(QStringLiteral("unknown argument ") + args[i]);
        }
    }
    // Read after the loop, so links from the Ding file come before those from the lists, whatever
    // the order of the arguments. Forms keeps that order among a form's bases.
    if (!wordforms::readFormLists(lists, &language, &error))
        return fail(error);

    // QSaveFile replaces the target only in commit(), so a failed run leaves an existing file as
    // it was.
    QSaveFile out(args[0]);
    if (!out.open(QIODevice::WriteOnly) || out.write(wordforms::pack(language)) < 0 || !out.commit())
        return fail(args[0] + QStringLiteral(": ") + out.errorString());
    std::printf("trx-morphpack: %s: %d stems, %d rules, %d irregular forms\n", qPrintable(args[0]),
                int(language.stems.size()), int(language.rules.size()), int(language.links.size()));
    return 0;
}
