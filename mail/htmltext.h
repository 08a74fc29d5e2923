#pragma once
// Plain text of an HTML body: mark-up, comments, scripts and styles dropped, block ends
// and <br> as line ends, blanks collapsed, the common entities decoded.

#include <QString>

QString htmlToPlainText(const QString &html);
