/*
 * Writes the files that skin tests load, making parent folders first because neither opening a
 * file nor saving an image creates them. Flat pictures go through the same image writer, and the
 * nine-block picture takes its colours from the shared block table.
 */
#include "tests/skin/skintest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

namespace skintest {

void writeText(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text);
}

void writeImage(const QString &path, const QImage &img)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    img.save(path, "PNG");
}

void writeFlat(const QString &path, int w, int h, const QColor &c)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    writeImage(path, img);
}

// The index must be 0 to 8, as the table is not range-checked.
QColor blockColor(int i)
{
    static const QRgb colors[9] = {0xff800000, 0xff008000, 0xff000080, 0xff808000, 0xff008080,
                                   0xff800080, 0xffff8000, 0xff0080ff, 0xff80ff00};
    return QColor::fromRgba(colors[i]);
}

QImage nineBlocks()
{
    QImage img(9, 9, QImage::Format_ARGB32);
    QPainter p(&img);
    // Blocks run row by row: block 5 starts at x 6, y 3. Together they cover every pixel of the
    // uninitialised image.
    for (int i = 0; i < 9; ++i)
        p.fillRect((i % 3) * 3, (i / 3) * 3, 3, 3, blockColor(i));
    return img;
}

} // namespace skintest
