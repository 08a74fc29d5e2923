// Draws the search program's pictures and animations into a folder; the build runs it
// and compiles the results in as ":/Resources/...". Usage: genguiresources <folder>
// With "--app-icons <folder>" it draws the desktop's icon of the program instead, as an
// icon theme's "hicolor/<size>x<size>/apps/trovarex.png" below the folder.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

#include <cstdio>
#include <functional>

namespace {

// Paints every picture with QPainter at run time and needs no input images. The still pictures are
// saved as PNG directly, while the animations go as lists of equally sized frames to mng, which
// wraps Qt's own PNG output in hand-built chunks with lengths and checksums from put32, chunk and
// crc32, and then to writeFile. The splash, the banner and the desktop icon share drawMark, which
// scales to the box it is given. In main the arguments choose between the icon set and the
// resource folder, and a failed step stops the ones after it.
quint32 crc32(const QByteArray &bytes)
{
    static quint32 table[256];
    static bool ready = false;
    // The table is filled on the first call and reused afterwards. Each entry is the effect of
    // shifting one byte through the polynomial: for n = 128, seven shifts bring c down to 1, and
    // the eighth sees the low bit set and gives 0xEDB88320.
    if (!ready) {
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        ready = true;
    }
    // Starting from all ones makes leading zero bytes count, and the final inversion completes the
    // CRC that PNG and MNG use. Empty input gives 0xFFFFFFFF ^ 0xFFFFFFFF = 0.
    quint32 c = 0xFFFFFFFFu;
    for (char ch : bytes)
        c = table[(c ^ quint8(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Writes the highest byte first, as PNG and MNG demand, whatever the byte order of the machine:
// 260 becomes 00 00 01 04.
void put32(QByteArray &out, quint32 v)
{
    out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

// Builds length, type, data and checksum in that order. The length counts the data alone, while
// the checksum covers type and data, hence the separate body. The type must have four characters,
// because exactly four are read. With empty data, as for MEND, the chunk is 4 + 4 + 0 + 4 = 12
// bytes.
QByteArray chunk(const char *type, const QByteArray &data)
{
    QByteArray out;
    put32(out, quint32(data.size()));
    QByteArray body(type, 4);
    body += data;
    out += body;
    put32(out, crc32(body));
    return out;
}

// The chunks of a PNG file without its signature.
QByteArray pngChunks(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // The PNG signature is 8 bytes long. It has to go because the MNG carries a single signature
    // of its own and the frames follow as bare chunks.
    return png.mid(8);
}

// An endlessly looping MNG of the frames, each shown for one tick.
QByteArray mng(const QList<QImage> &frames, int ticksPerSecond)
{
    QByteArray out("\x8AMNG\r\n\x1A\n", 8);
    QByteArray mhdr;
    // The size comes from the first frame, so the list must not be empty and the frames should all
    // have the same size. The seven 32-bit fields that follow are positional and make a payload of
    // 28 bytes.
    put32(mhdr, quint32(frames.first().width()));
    put32(mhdr, quint32(frames.first().height()));
    // Sets the speed of the animation: at 10 ticks per second a frame lasts 100 ms, and a round of
    // eight frames takes 0.8 s.
    put32(mhdr, quint32(ticksPerSecond));
    put32(mhdr, 0);                      // layers: unspecified
    put32(mhdr, quint32(frames.size())); // frames
    put32(mhdr, quint32(frames.size())); // play time in ticks
    put32(mhdr, 0);                      // simplicity profile: unspecified
    out += chunk("MHDR", mhdr);
    QByteArray term;
    // The first two fields are single bytes and the next two are 32-bit values, so the payload is
    // 10 bytes. A put32 in place of either append would shift the fields after it.
    term.append(char(3)).append(char(0)); // repeat, then show the last frame
    put32(term, 0);                       // no delay between rounds
    put32(term, 0x7FFFFFFF);              // rounds: endless
    out += chunk("TERM", term);
    for (const QImage &frame : frames)
        out += pngChunks(frame);
    out += chunk("MEND", QByteArray());
    return out;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as a failure too, since write returns the number of bytes taken, or -1
    // on an error.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

QImage canvas(int w, int h)
{
    // A new QImage has undefined pixels, so the fill is what makes the area around the drawn
    // shapes transparent.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The product mark: a magnifier over a page.
void drawMark(QPainter &p, const QRectF &box, const QColor &ring, const QColor &page)
{
    // Every measure below is a fraction of the width, and the height of the box is never read, so
    // callers pass a square. After the translate the drawing starts at 0,0, and the save and
    // restore pair hands the painter back unchanged.
    const qreal s = box.width();
    p.save();
    p.translate(box.topLeft());
    p.setRenderHint(QPainter::Antialiasing);
    // The page.
    QRectF sheet(s * 0.10, s * 0.06, s * 0.56, s * 0.70);
    p.setPen(QPen(page.darker(140), s * 0.02));
    p.setBrush(page);
    p.drawRoundedRect(sheet, s * 0.04, s * 0.04);
    p.setPen(QPen(page.darker(170), s * 0.025, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 4; ++i) {
        // The four text lines lie at 0.20, 0.30, 0.40 and 0.50 of the size; the last one ends
        // early, like the end of a paragraph.
        const qreal y = s * (0.20 + 0.10 * i);
        p.drawLine(QPointF(s * 0.18, y), QPointF(s * (i == 3 ? 0.40 : 0.56), y));
    }
    // The lens.
    const QPointF centre(s * 0.58, s * 0.56);
    const qreal r = s * 0.22;
    // The highlight is moved up and to the left of the lens, and both stops are translucent, so
    // the page drawn before stays visible through the glass.
    QRadialGradient glass(centre - QPointF(r * 0.3, r * 0.3), r * 1.2);
    glass.setColorAt(0, QColor(255, 255, 255, 170));
    glass.setColorAt(1, QColor(200, 225, 245, 90));
    p.setBrush(glass);
    p.setPen(QPen(ring, s * 0.07));
    p.drawEllipse(centre, r, r);
    p.setPen(QPen(ring, s * 0.11, Qt::SolidLine, Qt::RoundCap));
    // An offset of 0.78 r on both axes lies about 1.10 r from the centre, or 0.243 of the size.
    // The ring's stroke reaches 0.255, so the handle starts inside it and leaves no gap.
    const QPointF handle = centre + QPointF(r * 0.78, r * 0.78);
    p.drawLine(handle, handle + QPointF(s * 0.17, s * 0.17));
    p.restore();
}

QImage splash()
{
    QImage image(260, 390, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 0, 390);
    bg.setColorAt(0, QColor(0x22, 0x34, 0x4A));
    bg.setColorAt(0.55, QColor(0x2E, 0x4A, 0x66));
    bg.setColorAt(1, QColor(0x1A, 0x28, 0x38));
    // The opaque gradient covers the whole image, which is why it is not cleared first as canvas
    // does.
    p.fillRect(image.rect(), bg);
    // Soft rings behind the mark.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 4; ++i) {
        // The circles shrink from radius 120 through 98 and 76 to 54 while their alpha grows from
        // 10 to 22. They lie on top of each other, so the brightness adds up towards the middle.
        p.setBrush(QColor(255, 255, 255, 10 + 4 * i));
        const qreal r = 120 - 22 * i;
        p.drawEllipse(QPointF(130, 236), r, r);
    }
    // Name and line: the build text goes between 94 and 113.
    QFont name(QStringLiteral("DejaVu Sans"));
    name.setPixelSize(34);
    name.setBold(true);
    p.setFont(name);
    p.setPen(QColor(0xF2, 0xF0, 0xE6));
    p.drawText(QRect(0, 36, 260, 44), Qt::AlignCenter, QStringLiteral("Trovarex"));
    p.setPen(QPen(QColor(0xBD, 0xBE, 0xAE, 120), 1));
    p.drawLine(QPointF(60, 88), QPointF(200, 88));
    drawMark(p, QRectF(70, 170, 120, 120), QColor(0xE8, 0xB8, 0x4A), QColor(0xF4, 0xF4, 0xEE));
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(12);
    p.setFont(small);
    p.setPen(QColor(0xD6, 0xDC, 0xE4));
    p.drawText(QRect(0, 318, 260, 20), Qt::AlignCenter, QStringLiteral("Desktop search"));
    p.setPen(QColor(0x8A, 0x9A, 0xAC));
    // The painter keeps its own copy of the font, so a new pixel size takes effect only with the
    // setFont that follows.
    small.setPixelSize(10);
    p.setFont(small);
    p.drawText(QRect(0, 356, 260, 16), Qt::AlignCenter, QStringLiteral("Loading..."));
    return image;
}

// The about box's banner across its top: the mark and the name on a dark band.
QImage banner()
{
    QImage image(575, 73, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 575, 0);
    bg.setColorAt(0, QColor(0x22, 0x34, 0x4A));
    bg.setColorAt(0.6, QColor(0x2E, 0x4A, 0x66));
    bg.setColorAt(1, QColor(0x1A, 0x28, 0x38));
    p.fillRect(image.rect(), bg);
    // A mark of 55 in a height of 73 leaves 9 pixels above and below. It ends at x = 73, and the
    // texts start at 90 and 92.
    drawMark(p, QRectF(18, 9, 55, 55), QColor(0xE8, 0xB8, 0x4A), QColor(0xF4, 0xF4, 0xEE));
    QFont name(QStringLiteral("DejaVu Sans"));
    name.setPixelSize(30);
    name.setBold(true);
    p.setFont(name);
    p.setPen(QColor(0xF2, 0xF0, 0xE6));
    p.drawText(QRect(90, 8, 400, 38), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Trovarex"));
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(12);
    p.setFont(small);
    p.setPen(QColor(0xD6, 0xDC, 0xE4));
    p.drawText(QRect(92, 44, 400, 18), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Desktop search"));
    return image;
}

// The circle is inset by 1 pixel, so that with its 1-pixel outline it spans 0.5 to 15.5 and its
// smoothed edge is not cut off by the 16-pixel canvas.
QImage actualIcon()
{
    QImage image = canvas(16, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x2C, 0x7A, 0x2C), 1));
    p.setBrush(QColor(0x4C, 0xAF, 0x50));
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath tick;
    tick.moveTo(4.5, 8.5);
    tick.lineTo(7, 11);
    tick.lineTo(11.5, 5.5);
    // drawPath fills an open path as if it were closed, so the brush is switched off to leave only
    // the stroke of the tick.
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
    return image;
}

// Eight dots in a ring, the bright one moving round.
QList<QImage> spinner(const QColor &colour)
{
    QList<QImage> frames;
    for (int f = 0; f < 8; ++f) {
        QImage image = canvas(16, 16);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 8; ++i) {
            // Counts how many frames ago dot i was the bright one. Adding 8 keeps the dividend
            // positive, as % keeps the sign in C++: f = 0 and i = 7 give 1. The alpha then falls
            // from 255 at age 0 to 59 at age 7, which draws the fading tail.
            const int age = (f - i + 8) % 8;
            QColor c = colour;
            c.setAlpha(255 - age * 28);
            p.setBrush(c);
            // With sine for x and minus cosine for y the dots run clockwise from the top: i = 0
            // lies at (8, 2.5) and i = 2 at (13.5, 8).
            const qreal a = i * M_PI / 4;
            p.drawEllipse(QPointF(8 + 5.5 * qSin(a), 8 - 5.5 * qCos(a)), 1.7, 1.7);
        }
        frames.append(image);
    }
    return frames;
}

// A magnifier that sweeps left and right.
QList<QImage> searching()
{
    QList<QImage> frames;
    // Both turning points appear once, so the step from the last frame back to the first is 6.5 to
    // 5.5, as even as the others, and the loop does not pause.
    const qreal xs[] = {5.5, 6.5, 7.5, 8.5, 9.5, 8.5, 7.5, 6.5};
    for (qreal x : xs) {
        QImage image = canvas(16, 16);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x2E, 0x4A, 0x66), 1.6));
        p.setBrush(QColor(200, 225, 245, 160));
        p.drawEllipse(QPointF(x, 6.5), 4, 4);
        p.setPen(QPen(QColor(0x2E, 0x4A, 0x66), 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(x + 3, 9.5), QPointF(x + 5.5, 13.5));
        frames.append(image);
    }
    return frames;
}

// Two pause bars that fade in and out.
QList<QImage> paused()
{
    QList<QImage> frames;
    // The sequence falls and rises again without repeating its ends, so it loops evenly. Its
    // lowest value is 90, which keeps the bars visible throughout.
    const int alphas[] = {255, 220, 170, 120, 90, 120, 170, 220};
    for (int alpha : alphas) {
        QImage image = canvas(16, 16);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xD0, 0x8A, 0x1E, alpha));
        p.drawRoundedRect(QRectF(3.5, 3, 3.2, 10), 1, 1);
        p.drawRoundedRect(QRectF(9.3, 3, 3.2, 10), 1, 1);
        frames.append(image);
    }
    return frames;
}

// The desktop's icon: the mark on the splash's dark tile.
QImage appIcon(int size)
{
    QImage image = canvas(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 0, size);
    bg.setColorAt(0, QColor(0x2E, 0x4A, 0x66));
    bg.setColorAt(1, QColor(0x1A, 0x28, 0x38));
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    // The tile and the mark are sized as fractions so that one drawing serves each size: at 256
    // the edge is 7.68 and the mark is 215.04 wide, at 16 they are 0.48 and 13.44.
    const qreal edge = size * 0.03;
    p.drawRoundedRect(QRectF(edge, edge, size - 2 * edge, size - 2 * edge), size * 0.18, size * 0.18);
    const qreal inset = size * 0.08;
    drawMark(p, QRectF(inset, inset, size - 2 * inset, size - 2 * inset), QColor(0xE8, 0xB8, 0x4A),
             QColor(0xF4, 0xF4, 0xEE));
    return image;
}

bool writeAppIcons(const QString &root)
{
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        // One arg call replaces both %1 marks, so 32 gives "/hicolor/32x32/apps".
        const QString dir = root + QStringLiteral("/hicolor/%1x%1/apps").arg(size);
        if (!QDir().mkpath(dir) || !appIcon(size).save(dir + QStringLiteral("/trovarex.png")))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before the application object is created, which picks its platform plugin then.
    // It lets the tool run on a build machine without a display, and it replaces a value set
    // outside.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--app-icons") == 0)
        return writeAppIcons(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    if (argc != 2) {
        std::fprintf(stderr, "usage: genguiresources [--app-icons] <folder>\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/Resources");
    if (!QDir().mkpath(dir))
        return 1;
    // From here on each step runs only while ok is still true, so after a failure the later
    // pictures are not even drawn, and files already written stay.
    bool ok = splash().save(dir + QStringLiteral("/splash.png"));
    ok = ok && banner().save(dir + QStringLiteral("/logo.png"));
    ok = ok && actualIcon().save(dir + QStringLiteral("/index_is_actual.png"));
    ok = ok && writeFile(dir + QStringLiteral("/search_indicator.mng"), mng(searching(), 10));
    ok = ok && writeFile(dir + QStringLiteral("/indexator_working.mng"),
                         mng(spinner(QColor(0x2E, 0x7D, 0x32)), 10));
    ok = ok && writeFile(dir + QStringLiteral("/indexator_pause.mng"), mng(paused(), 8));
    return ok ? 0 : 1;
}
