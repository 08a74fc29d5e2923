/*
 * Cuts, joins and checks the values of a search in functions that keep no state; the current date
 * and time come in as arguments.
 */
#include "gui/results/searchrun.h"

namespace searchrun {

QString shownQuery(const QString &query)
{
    if (query.size() > kShownQueryLength)
        return query.left(kShownQueryLength) + QStringLiteral("...");
    return query;
}

PreviousQuery previousQueryLabel(const QString &previous, const QString &query, bool inResults)
{
    PreviousQuery out;
    out.previous = shownQuery(query);
    // With "a" and then "b" searched in results, the label is "a && b" but previous becomes "b",
    // so a third query "c" shows "b && c".
    out.label = !previous.isEmpty() && inResults ? previous + QStringLiteral(" && ") + out.previous : out.previous;
    return out;
}

bool rangeRefused(const SearchRanges &ranges, const QDate &today)
{
    const bool from = ranges.dateFrom.isValid();
    const bool to = ranges.dateTo.isValid();
    // A null date compares below every valid one, so without the validity checks an open upper end
    // would refuse any start date.
    if (from && to && ranges.dateFrom > ranges.dateTo)
        return true;
    if (ranges.sizeFrom > ranges.sizeTo)
        return true;
    return (from && ranges.dateFrom > today) || (to && ranges.dateTo > today);
}

QString withFileMask(const QString &fileMask, const QString &searchText)
{
    // The space matters: the mask "*.c" does not count as present in "*.cpp x", which becomes "*.c
    // *.cpp x".
    if (fileMask.isEmpty() || searchText == fileMask || searchText.startsWith(fileMask + QLatin1Char(' ')))
        return searchText;
    return fileMask + QLatin1Char(' ') + searchText;
}

QString queryText(const QString &fileMask, const QString &searchText)
{
    if (fileMask.isEmpty())
        return QLatin1Char(' ') + searchText;
    return withFileMask(fileMask, searchText);
}

bool noResultDialogWanted(const QVariant &setting)
{
    return !setting.isValid() || setting.toBool();
}

bool updateOfferDue(const QDateTime &lastOffer, int days, const QDateTime &now)
{
    // With 7 days, an offer made on the 1st at 10:00 is due again from the 8th at 10:00.
    return !lastOffer.isValid() || now >= lastOffer.addDays(days);
}

} // namespace searchrun
