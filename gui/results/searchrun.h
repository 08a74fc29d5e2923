#pragma once
// The rules of a search started from the home panel that need no widget: the label of
// the previous query, the refusal of wrong date and size ranges, the query text with the
// file mask, and the start-up schedule of the update offer.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace searchrun {

// Queries are shown cut to this many characters, followed by "...".
constexpr int kShownQueryLength = 30;

// The query as the previous-query label shows it.
QString shownQuery(const QString &query);

struct PreviousQuery
{
    QString label;    // the text of the label
    QString previous; // what the next search in results chains to: the new query alone
};
// The label after a search with results: the previous query and the new one joined by
// " && " when the search ran in the results of the previous one, else the new one.
PreviousQuery previousQueryLabel(const QString &previous, const QString &query, bool inResults);

// The restrictions of the advanced-search options: the date and size ranges (a date
// that is not valid means no limit on that side; the sizes are compared whatever size
// choice is made) and the file mask.
struct SearchRanges
{
    bool dateFilter = false;
    QDate dateFrom;
    QDate dateTo;
    bool sizeFilter = false;
    qint64 sizeFrom = 0;
    qint64 sizeTo = 0;
    bool useFileMask = false;
    QString fileMask;
};
// True when the search must be refused: from after to (dates or sizes), or a date after
// today.
bool rangeRefused(const SearchRanges &ranges, const QDate &today);

// The search-bar text with the file mask in front: the mask, one space, the text;
// unchanged when the text begins with the mask already (a query taken back into the
// search bar keeps its mask, which must not come twice).
QString withFileMask(const QString &fileMask, const QString &searchText);
// The query handed to the engine: without a mask one space and the search text, else
// the search-bar text with the mask.
QString queryText(const QString &fileMask, const QString &searchText);

// Whether the no-result advice is shown for the value of "DIALOGS/no_noresult_dialog".
bool noResultDialogWanted(const QVariant &setting);

// Whether the update is offered at start: never offered before, or at least days days
// since the last offer (days at or below 0: every start).
bool updateOfferDue(const QDateTime &lastOffer, int days, const QDateTime &now);

} // namespace searchrun
