#pragma once
// The advanced-search options of one search: filled by the advanced-search page, kept by
// the home panel and read by the result pages (date and size limits).

#include <QDate>
#include <QString>
#include <QtGlobal>

struct searchOptionsRecord
{
    // Set by the home panel once the ranges were checked; the page never writes it.
    bool valid = false;
    bool metadata = false;
    bool caseSensitive = false;
    bool dateFilter = false;
    QDate dateFrom; // null when there is no date condition
    QDate dateTo;
    bool sizeFilter = false;
    // The sizes and their unit stay apart: a size in bytes is size * sizeUnit.
    qint64 sizeFrom = 0;
    qint64 sizeTo = 0;
    qint64 sizeUnit = 0;
    bool fuzzy = false;
    double similarity = 0.0;
    bool useFileMask = false;
    QString fileMask;
    bool dataCloudAnd = false;
};
