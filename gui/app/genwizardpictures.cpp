// Draws the index wizard's page pictures: a tall banner per page with the step's motif
// (welcome, where the index goes, what it covers, run). Usage: genwizardpictures <folder>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>

namespace {

// Paints four opaque pictures of one fixed size, one per step. For each step main calls banner,
// which lays down the gradient, the arcs and the row of dots and then composes the motif from
// magnifier, document, folder and drive around a common centre point. These helpers save and
// restore the painter, so the pen and brush that banner has set survive their calls. What is
// painted later covers what came before, so the order of the calls is part of each picture.
const int kWidth = 164;
const int kHeight = 372;

// Scales with r alone. The handle is drawn first so that the ring, painted over it, hides its
// inner end, which begins about 1.02 r from the centre.
void magnifier(QPainter &p, QPointF centre, qreal r)
{
    p.save();
    p.setPen(QPen(QColor(255, 255, 255, 235), r * 0.22, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre + QPointF(r * 0.72, r * 0.72), centre + QPointF(r * 1.55, r * 1.55));
    QRadialGradient glass(centre - QPointF(r * 0.3, r * 0.3), r * 1.2);
    glass.setColorAt(0, QColor(255, 255, 255, 150));
    glass.setColorAt(1, QColor(190, 220, 255, 40));
    p.setBrush(glass);
    p.setPen(QPen(QColor(255, 255, 255, 240), r * 0.14));
    p.drawEllipse(centre, r, r);
    p.restore();
}

void document(QPainter &p, QRectF r, QColor fold)
{
    p.save();
    QPainterPath page;
    // The fold takes 28% of the width, or 15.68 for a page 56 wide. The outline cuts off the top
    // right corner by this amount, and the triangle drawn afterwards fills in the turned-down
    // part.
    const qreal c = r.width() * 0.28;
    page.moveTo(r.topLeft());
    page.lineTo(r.right() - c, r.top());
    page.lineTo(r.right(), r.top() + c);
    page.lineTo(r.bottomRight());
    page.lineTo(r.bottomLeft());
    page.closeSubpath();
    p.setPen(QPen(QColor(40, 70, 120), 1.2));
    p.setBrush(QColor(250, 252, 255));
    p.drawPath(page);
    p.setBrush(fold);
    QPainterPath corner;
    corner.moveTo(r.right() - c, r.top());
    corner.lineTo(r.right() - c, r.top() + c);
    corner.lineTo(r.right(), r.top() + c);
    corner.closeSubpath();
    p.drawPath(corner);
    p.setPen(QPen(QColor(150, 170, 200), 1.5));
    // The text lines start 6 below the fold and stop 6 above the lower edge, so their number
    // follows from the height: a page of 56 by 72 gets seven, from 21.68 to 63.68 below its top. A
    // page too low for one gets none.
    for (qreal y = r.top() + c + 6; y < r.bottom() - 6; y += 7)
        p.drawLine(QPointF(r.left() + 6, y), QPointF(r.right() - 6, y));
    p.restore();
}

// Draws the back with its raised tab first and then the front over it. The front starts at 0.32 of
// the height and takes the remaining 0.68, so both end on the same lower edge.
void folder(QPainter &p, QRectF r)
{
    p.save();
    p.setPen(QPen(QColor(150, 100, 20), 1.2));
    p.setBrush(QColor(250, 200, 90));
    QPainterPath back;
    back.moveTo(r.left(), r.top() + r.height() * 0.2);
    back.lineTo(r.left() + r.width() * 0.35, r.top() + r.height() * 0.2);
    back.lineTo(r.left() + r.width() * 0.42, r.top());
    back.lineTo(r.right(), r.top());
    back.lineTo(r.right(), r.bottom());
    back.lineTo(r.left(), r.bottom());
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(QColor(255, 218, 120));
    p.drawRect(QRectF(r.left(), r.top() + r.height() * 0.32, r.width(), r.height() * 0.68));
    p.restore();
}

// The body follows the rectangle, but the lamp and the four slots use fixed pixel distances: slots
// at 12, 20, 28 and 36 from the left, 8 in from top and bottom, and the lamp 14 from the right.
// The rectangle therefore has to be clearly larger than these, as the 104 by 40 used below is.
void drive(QPainter &p, QRectF r)
{
    p.save();
    QLinearGradient body(r.topLeft(), r.bottomLeft());
    body.setColorAt(0, QColor(235, 238, 245));
    body.setColorAt(1, QColor(170, 178, 195));
    p.setBrush(body);
    p.setPen(QPen(QColor(60, 70, 90), 1.2));
    p.drawRoundedRect(r, 6, 6);
    p.setBrush(QColor(80, 220, 110));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(r.right() - 14, r.center().y()), 4, 4);
    p.setPen(QPen(QColor(110, 120, 140), 2));
    for (int i = 0; i < 4; ++i)
        p.drawLine(QPointF(r.left() + 12 + i * 8, r.top() + 8),
                   QPointF(r.left() + 12 + i * 8, r.bottom() - 8));
    p.restore();
}

QImage banner(int step)
{
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, kHeight);
    sky.setColorAt(0, QColor(30, 78, 150));
    sky.setColorAt(0.55, QColor(54, 120, 196));
    sky.setColorAt(1, QColor(150, 196, 235));
    p.fillRect(img.rect(), sky);
    // Soft arcs behind the motif.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 4; ++i) {
        // The common centre lies just below the picture, at y = 379.44 of 372, so only the upper
        // parts of the circles show as arcs. The radii go from 230 down to 95.
        p.setBrush(QColor(255, 255, 255, 14 + i * 6));
        p.drawEllipse(QPointF(kWidth * 0.15, kHeight * 1.02), 230 - i * 45, 230 - i * 45);
    }

    // Step marks: four dots, the current one lit.
    for (int i = 0; i < 4; ++i) {
        // The dots lie at x = 55, 73, 91 and 109, which is even around the middle at 82. A step
        // outside 0 to 3 would light none of them.
        p.setBrush(i == step ? QColor(255, 210, 80) : QColor(255, 255, 255, 90));
        p.drawEllipse(QPointF(kWidth / 2.0 - 27 + i * 18, kHeight - 24), 5, 5);
    }

    const QPointF centre(kWidth / 2.0, 140);
    switch (step) {
    case 0:
        document(p, QRectF(centre.x() - 46, centre.y() - 58, 56, 72), QColor(210, 225, 245));
        document(p, QRectF(centre.x() - 18, centre.y() - 40, 56, 72), QColor(210, 225, 245));
        magnifier(p, centre + QPointF(6, 26), 26);
        break;
    case 1:
        // The heights leave room for the arrow: the page ends at y = 124, the arrow runs from 130
        // to 142, and the drive starts at 146.
        drive(p, QRectF(centre.x() - 52, centre.y() + 6, 104, 40));
        document(p, QRectF(centre.x() - 24, centre.y() - 78, 48, 62), QColor(255, 215, 120));
        p.setPen(QPen(QColor(255, 210, 80), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(centre + QPointF(0, -10), centre + QPointF(0, 2));
        p.drawLine(centre + QPointF(-6, -4), centre + QPointF(0, 2));
        p.drawLine(centre + QPointF(6, -4), centre + QPointF(0, 2));
        break;
    case 2: {
        p.setPen(QPen(QColor(255, 255, 255, 200), 2));
        const qreal x = centre.x() - 50;
        p.drawLine(QPointF(x + 8, centre.y() - 50), QPointF(x + 8, centre.y() + 52));
        // Each row is a branch, a folder and a check box, 40 apart. The middle box stays empty and
        // gets no tick, so the picture shows both chosen and skipped folders.
        for (int i = 0; i < 3; ++i) {
            const qreal y = centre.y() - 40 + i * 40;
            p.drawLine(QPointF(x + 8, y + 14), QPointF(x + 26, y + 14));
            folder(p, QRectF(x + 28, y, 38, 28));
            p.setPen(QPen(QColor(255, 255, 255), 1.5));
            p.setBrush(i == 1 ? QColor(255, 255, 255, 40) : QColor(60, 170, 90));
            p.drawRoundedRect(QRectF(x + 74, y + 6, 16, 16), 3, 3);
            if (i != 1) {
                p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                p.drawPolyline(
                    QPolygonF({QPointF(x + 77, y + 14), QPointF(x + 81, y + 18), QPointF(x + 88, y + 9)}));
            }
            // The check box and the tick have changed the pen, so the one for the tree's lines is
            // set again for the next row's branch.
            p.setPen(QPen(QColor(255, 255, 255, 200), 2));
        }
        break;
    }
    // Serves step 3, the last one that main asks for, and would also take any other number.
    default: {
        // The gradient reaches 56 while the circle ends at 50, so the rim does not quite get to
        // the darkest green.
        QRadialGradient disc(centre, 56);
        disc.setColorAt(0, QColor(120, 220, 130));
        disc.setColorAt(1, QColor(30, 140, 60));
        p.setBrush(disc);
        p.setPen(QPen(QColor(255, 255, 255, 220), 3));
        p.drawEllipse(centre, 50, 50);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPolygon(
            QPolygonF({centre + QPointF(-16, -26), centre + QPointF(28, 0), centre + QPointF(-16, 26)}));
        break;
    }
    }
    return img;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: genwizardpictures <folder>\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/Resources");
    QDir().mkpath(dir);
    for (int step = 0; step < 4; ++step) {
        // The 0 in front of %1 is literal, so the names run from index_wizard_step_00.bmp to
        // index_wizard_step_03.bmp; a step of 10 would give 010.
        const QString path = dir + QStringLiteral("/index_wizard_step_0%1.bmp").arg(step);
        // Ends at the first picture that cannot be saved, with the earlier ones left in the
        // folder.
        if (!banner(step).save(path, "BMP")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
