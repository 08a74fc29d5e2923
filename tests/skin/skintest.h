#pragma once
// Helpers of the skin tests: skin folders written into a temporary folder.

#include "skin/skinloader.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace skintest {

// Writes a text file (folders made on the way).
void writeText(const QString &path, const QByteArray &text);
// Writes a PNG of one colour.
void writeFlat(const QString &path, int w, int h, const QColor &c);
// Writes a PNG.
void writeImage(const QString &path, const QImage &img);
// A 9x9 picture of nine 3x3 blocks, block i of colour blockColor(i).
QImage nineBlocks();
QColor blockColor(int i);

// A loader that records error boxes instead of showing them.
class RecordingLoader : public QSkinLoader
{
public:
    QStringList asked;
    bool answer = true;

protected:
    bool askShowSkinErrors(const QString &fileName) override
    {
        asked << fileName;
        return answer;
    }
};

} // namespace skintest
