#pragma once
// Times of mail: message date texts, the time of a parsed message, and the short date
// texts of the Outlook and Lotus Notes stores. Times are milliseconds since 1970 UTC;
// 0 stands for no time.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class CMimeHeader;

struct MailDateTime
{
    // Local time minus UTC in milliseconds, as it was when the program started.
    static const qint32 zoneOffset;
};

// One of the five date forms ("Tue, 11 Sep 2001 00:05:05 -0400", the same without the day
// name, "... GMT", "... UT", and "dd.mm.yyyy hh:mm:ss" in local time) as the UTC instant
// it names; 0 when the text is in none of them or names no valid date.
qint64 parseRfc822Date(const QString &text);
qint64 parseRfc822Date(const QByteArray &text);

// The time of a message: the date after the last ";" of its first "Received" field, else
// its "Date" field; 0 when neither gives one.
qint64 mailDateOf(const CMimeHeader &header);

// An OLE automation date: days since 1899-12-30 with the time of day as the fraction.
struct OleDate
{
    double days = 0;
    bool valid = false;
};

// "dd/mm/yyyy" or "dd/mm/yyyy hh:mm:ss"; every field of a date that cannot be converted
// is -1.
QString variantDateToText(const OleDate &date, bool withTime);
// Zero and all ones: what stores write for a FILETIME that holds no date ("never").
bool isNoFileTime(quint64 fileTime);
// The same for a Windows FILETIME (100 ns units since 1601 UTC), shown in local time;
// empty for no date.
QString fileTimeToText(quint64 fileTime, bool withTime);

// A double as a standard stream writes it by default (six significant digits).
QByteArray doubleToText(double value);
