/*
 * Draws named icons, a logo tile, a banner and a wizard side panel from QPainter vector paths, so
 * the icons and the logo keep one description for different sizes. For an icon, renderGlyph scales
 * a 24 by 24 grid to the requested size, settles the ink for the variant, and passes a G helper to
 * drawGlyphInto, which picks the shapes by name. Hover and disabled looks are finished afterwards,
 * pixel by pixel. Shapes are layered in drawing order, so moving a fill below a stroke or mark
 * would cover it. The banner and side panel paint their own backgrounds and then place
 * renderLogoMark's result on top.
 */
#include "glyphs.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

namespace {

// Type colours of the document glyphs.
const QColor kWord(0x2b, 0x6c, 0xd9);
// These colours reach beyond documents: kExcel also fills the phone and the alias house, and kWord
// the person and the computer screens, so a shade changed for a badge shows there too.
const QColor kExcel(0x1e, 0x9e, 0x5a);
const QColor kPoint(0xe8, 0x6a, 0x2b);
const QColor kPurple(0x8a, 0x5c, 0xd6);
const QColor kRed(0xe0, 0x4b, 0x4b);
const QColor kAmber(0xd9, 0x9a, 0x2b);
const QColor kTeal(0x19, 0x9c, 0xa8);

// Pairs a painter with the inks in force and offers the shared shapes. Coordinates are in the
// 24-unit grid with y growing downwards; the caller must have set the scale already.
struct G
{
    // Held by reference, so the painter has to outlive this object and stay active while shapes
    // are drawn.
    QPainter &p;
    // A copy, taken after renderGlyph has swapped the ink for a hover, so the shapes need no
    // knowledge of the variant.
    GlyphInk k;

    // Collapses a typed colour to the ink in mono mode. Shapes that lie on top of such a fill must
    // then choose paper themselves, or they would vanish into it.
    QColor c(const QColor &typed) const { return k.mono ? k.ink : typed; }
    // The width is in grid units and scales with the picture: 1.6 becomes 3.2 pixels at size 48.
    // Round caps reach half the width past each open end.
    QPen pen(const QColor &col, qreal w = 1.6) const
    {
        return QPen(col, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    }
    // Passes its pen with the call, as fill does with its brush, so the painter's own pen and
    // brush stay untouched and no glyph inherits settings from an earlier shape.
    void stroke(const QPainterPath &path, const QColor &col, qreal w = 1.6)
    {
        p.strokePath(path, pen(col, w));
    }
    void fill(const QPainterPath &path, const QColor &col) { p.fillPath(path, col); }

    // A page with a folded corner.
    QPainterPath page(qreal x0 = 5, qreal y0 = 2.5, qreal x1 = 19, qreal y1 = 21.5) const
    {
        // Walks clockwise from the top left. The upper right corner is cut by a 4.5-unit diagonal
        // for the fold, while the other three are rounded by quadTo with a radius of 1, so a page
        // must be clearly larger than 5.5 units each way.
        QPainterPath path;
        path.moveTo(x0 + 1, y0);
        path.lineTo(x1 - 4.5, y0);
        path.lineTo(x1, y0 + 4.5);
        path.lineTo(x1, y1 - 1);
        path.quadTo(x1, y1, x1 - 1, y1);
        path.lineTo(x0 + 1, y1);
        path.quadTo(x0, y1, x0, y1 - 1);
        path.lineTo(x0, y0 + 1);
        path.quadTo(x0, y0, x0 + 1, y0);
        path.closeSubpath();
        return path;
    }
    void drawPage(qreal x0 = 5, qreal y0 = 2.5, qreal x1 = 19, qreal y1 = 21.5)
    {
        const QPainterPath pg = page(x0, y0, x1, y1);
        fill(pg, k.paper);
        // Stroked after the fill, because the paper would otherwise cover the inner half of the
        // outline.
        stroke(pg, k.ink, 1.2);
        // Only the two inner edges of the fold are needed here; its diagonal is already part of
        // the page outline.
        QPainterPath fold;
        fold.moveTo(x1 - 4.5, y0);
        fold.lineTo(x1 - 4.5, y0 + 4.5);
        fold.lineTo(x1, y0 + 4.5);
        stroke(fold, k.ink, 1.0);
    }
    // A coloured badge on the lower left of a page.
    void badge(const QColor &col, int mark)
    {
        QPainterPath b;
        b.addRoundedRect(QRectF(2.5, 10.5, 11, 11), 2, 2);
        fill(b, c(col));
        // In mono the badge itself is ink, so the mark switches to paper to stay visible.
        const QColor w = k.mono ? k.paper : QColor(Qt::white);
        QPainterPath m;
        switch (mark) {
        case 0: // paragraph lines
            for (qreal y : {13.5, 16.0, 18.5}) {
                m.moveTo(5, y);
                // The last line, at 18.5, stops at 9 instead of 11, like the short end of a
                // paragraph.
                m.lineTo(y > 18 ? 9 : 11, y);
            }
            stroke(m, w, 1.3);
            break;
        case 1: // grid
            m.addRect(QRectF(5, 13, 6, 6));
            m.moveTo(8, 13);
            m.lineTo(8, 19);
            m.moveTo(5, 16);
            m.lineTo(11, 16);
            stroke(m, w, 1.1);
            break;
        default: { // pie
            QPainterPath pie;
            pie.moveTo(8, 16);
            // Qt counts angles anticlockwise from three o'clock, so starting at 90 and sweeping
            // 270 runs from the top through left and bottom to the right. The upper right quarter
            // stays open as the missing slice.
            pie.arcTo(QRectF(5, 13, 6, 6), 90, 270);
            pie.closeSubpath();
            fill(pie, w);
            break;
        }
        }
    }
    // Gathers one separate segment per y value into a single path, so the whole set is stroked in
    // one call with the same colour and width.
    void lines(qreal x0, qreal x1, std::initializer_list<qreal> ys, const QColor &col)
    {
        QPainterPath m;
        for (qreal y : ys) {
            m.moveTo(x0, y);
            m.lineTo(x1, y);
        }
        stroke(m, col, 1.2);
    }
    void envelope(const QRectF &r, const QColor &fillCol)
    {
        QPainterPath body;
        body.addRoundedRect(r, 1.5, 1.5);
        fill(body, fillCol);
        stroke(body, k.ink, 1.3);
        QPainterPath flap;
        flap.moveTo(r.left() + 0.8, r.top() + 1);
        // The flap's point lies 55 percent down the envelope. With a height of 13 and a top of 5.5
        // it falls at 12.65, just below the middle.
        flap.lineTo(r.center().x(), r.top() + r.height() * 0.55);
        flap.lineTo(r.right() - 0.8, r.top() + 1);
        stroke(flap, k.ink, 1.3);
    }
    void monitor(const QColor &screen)
    {
        QPainterPath frame;
        frame.addRoundedRect(QRectF(2.5, 3.5, 19, 13.5), 1.8, 1.8);
        // The whole frame is filled with ink and the screen is painted over it, which leaves a
        // 1.5-unit border on all four sides.
        fill(frame, k.ink);
        QPainterPath scr;
        scr.addRect(QRectF(4, 5, 16, 10.5));
        // The gradient runs from 5 to 15.5, the top and bottom of the screen rectangle. If that
        // rectangle moves, these values must move with it.
        QLinearGradient g(0, 5, 0, 15.5);
        // Mono uses paper here and not c(), which would return ink and make the screen merge with
        // the frame.
        g.setColorAt(0, k.mono ? k.paper : screen.lighter(135));
        g.setColorAt(1, k.mono ? k.paper : screen);
        p.fillPath(scr, g);
        QPainterPath stand;
        stand.moveTo(10, 17);
        stand.lineTo(9, 20);
        stand.lineTo(15, 20);
        stand.lineTo(14, 17);
        stand.closeSubpath();
        fill(stand, k.ink);
        QPainterPath base;
        base.addRoundedRect(QRectF(7, 19.8, 10, 1.8), 0.9, 0.9);
        fill(base, k.ink);
    }
    void folder(bool open, const QColor &col)
    {
        QPainterPath back;
        back.moveTo(2.5, 6);
        back.quadTo(2.5, 4.5, 4, 4.5);
        back.lineTo(9, 4.5);
        back.lineTo(11, 6.5);
        back.lineTo(20, 6.5);
        back.quadTo(21.5, 6.5, 21.5, 8);
        back.lineTo(21.5, 18.5);
        back.quadTo(21.5, 19.5, 20.5, 19.5);
        back.lineTo(3.5, 19.5);
        back.quadTo(2.5, 19.5, 2.5, 18.5);
        back.closeSubpath();
        // The back is a darker shade of the front, which keeps the two parts apart even when both
        // come from the same ink.
        fill(back, c(col).darker(118));
        stroke(back, k.ink, 1.0);
        QPainterPath front;
        // The open front is a slanted panel whose top edge is shifted 2.5 units to the right of
        // its bottom edge. The closed front is a plain rounded panel that starts at y 9, so the
        // tab and a strip of the back remain visible above it.
        if (open) {
            front.moveTo(5.5, 10);
            front.lineTo(23, 10);
            front.lineTo(20.5, 19.5);
            front.lineTo(3, 19.5);
            front.closeSubpath();
        } else {
            front.addRoundedRect(QRectF(2.5, 9, 19, 10.5), 1.2, 1.2);
        }
        fill(front, c(col));
        stroke(front, k.ink, 1.0);
    }
    void disk(const QColor &col)
    {
        QPainterPath body;
        body.addRoundedRect(QRectF(2.5, 8, 19, 9), 2, 2);
        QLinearGradient g(0, 8, 0, 17);
        // Both stops become paper in mono, giving a flat body on which the ink slot and light can
        // be seen.
        g.setColorAt(0, k.mono ? k.paper : col.lighter(140));
        g.setColorAt(1, k.mono ? k.paper : col);
        p.fillPath(body, g);
        stroke(body, k.ink, 1.2);
        lines(5, 12, {14}, k.ink);
        QPainterPath led;
        led.addEllipse(QPointF(18, 14), 1.2, 1.2);
        fill(led, k.mono ? k.ink : QColor(0x3c, 0xc8, 0x5a));
    }
    void globe(const QRectF &r, const QColor &col)
    {
        QPainterPath o;
        o.addEllipse(r);
        // Mono fills with paper because the grid lines below are drawn with c(), which is ink in
        // that mode.
        fill(o, k.mono ? k.paper : col.lighter(170));
        const QPointF cc = r.center();
        QPainterPath m;
        m.addEllipse(r);
        // The inner ellipse shares the centre and height of the globe but has 44 percent of its
        // width, so it reads as a pair of meridians. For a width of 18 it is 7.92 wide.
        m.addEllipse(QRectF(cc.x() - r.width() * 0.22, r.top(), r.width() * 0.44, r.height()));
        m.moveTo(r.left(), cc.y());
        m.lineTo(r.right(), cc.y());
        m.moveTo(cc.x(), r.top());
        m.lineTo(cc.x(), r.bottom());
        stroke(m, c(col), 1.2);
    }
    // The cable and node under a networked device. It is drawn at a fixed place, so callers lift
    // the device first and restore the painter before calling this.
    void networkFoot()
    {
        QPainterPath n;
        n.moveTo(12, 17);
        n.lineTo(12, 20);
        n.moveTo(5, 21);
        n.lineTo(19, 21);
        stroke(n, k.ink, 1.4);
        QPainterPath dot;
        dot.addEllipse(QPointF(12, 21), 1.6, 1.6);
        fill(dot, c(k.accent));
    }
    void arrow(qreal angleDeg, const QColor &col)
    {
        p.save();
        // The arrow is described around the origin pointing right, then moved to the grid centre
        // and turned. Positive angles turn clockwise on screen; 180 makes it point left.
        p.translate(12, 12);
        p.rotate(angleDeg);
        QPainterPath a;
        a.moveTo(-7, 0);
        a.lineTo(6, 0);
        a.moveTo(1, -5.5);
        a.lineTo(6.5, 0);
        a.lineTo(1, 5.5);
        stroke(a, col, 2.2);
        // Undoes the move and turn, so shapes drawn after the arrow are again placed in plain grid
        // units.
        p.restore();
    }
    void chevron(qreal angleDeg, const QColor &col, qreal w = 2.0)
    {
        p.save();
        p.translate(12, 12);
        // Zero points right, 90 down, 180 left and -90 up.
        p.rotate(angleDeg);
        QPainterPath a;
        a.moveTo(-2.5, -5.5);
        a.lineTo(3, 0);
        a.lineTo(-2.5, 5.5);
        stroke(a, col, w);
        p.restore();
    }
    void circularArrow(const QColor &col, bool both)
    {
        QPainterPath a;
        a.arcMoveTo(QRectF(5, 5, 14, 14), 60);
        // The arc runs anticlockwise from 60 degrees. Alone it sweeps 290 and ends at 350, leaving
        // a gap of 70. As one of a pair it ends at 210, and its partner covers 240 to 390, so two
        // gaps of 30 remain.
        a.arcTo(QRectF(5, 5, 14, 14), 60, both ? 150 : 290);
        stroke(a, col, 2.0);
        // Puts an arrowhead at a given angle on the circle of radius 7 around (12, 12). Both arcs
        // pass their start angle, so the heads sit where the arcs begin.
        auto head = [&](qreal angle) {
            const qreal rad = qDegreesToRadians(angle);
            // The sine is subtracted because y grows downwards while the angle counts
            // anticlockwise. At 60 degrees the tip lands near (15.5, 5.94).
            const QPointF tip(12 + 7 * qCos(rad), 12 - 7 * qSin(rad));
            p.save();
            p.translate(tip);
            // QPainter turns clockwise for positive values, the opposite of the arc angles, hence
            // the minus sign.
            p.rotate(-angle);
            QPainterPath h;
            h.moveTo(-3.2, -2.6);
            h.lineTo(0, 0.6);
            h.lineTo(3.4, -2.2);
            stroke(h, col, 2.0);
            p.restore();
        };
        head(60);
        if (both) {
            QPainterPath b;
            b.arcMoveTo(QRectF(5, 5, 14, 14), 240);
            b.arcTo(QRectF(5, 5, 14, 14), 240, 150);
            stroke(b, col, 2.0);
            head(240);
        }
    }
    void printer(const QColor &col)
    {
        // The feeding sheet comes first so that the body, starting at 8.5, hides its lower edge.
        // The printed sheet comes after the body so that it appears to hang out in front.
        QPainterPath paperIn;
        paperIn.addRect(QRectF(7, 3, 10, 6));
        fill(paperIn, k.paper);
        stroke(paperIn, k.ink, 1.2);
        QPainterPath body;
        body.addRoundedRect(QRectF(3, 8.5, 18, 8.5), 2, 2);
        fill(body, c(col));
        stroke(body, k.ink, 1.2);
        QPainterPath out;
        out.addRect(QRectF(7, 14, 10, 7));
        fill(out, k.paper);
        stroke(out, k.ink, 1.2);
        lines(9, 15, {17, 19}, k.ink);
        QPainterPath led;
        led.addEllipse(QPointF(18, 11.3), 0.9, 0.9);
        // The light changes to paper in mono because the body under it is then solid ink.
        fill(led, k.mono ? k.paper : QColor(0x3c, 0xc8, 0x5a));
    }
    void magnifier(const QPointF &c0, qreal r, const QColor &col, qreal w = 2.0)
    {
        QPainterPath m;
        m.addEllipse(c0, r, r);
        stroke(m, col, w);
        QPainterPath h;
        // A point on the ring at 45 degrees is about 0.707 of the radius away on each axis, so
        // 0.72 starts the handle just outside the ring's centre line. With centre 10 and radius
        // 5.5 the handle runs from 13.96 to 18.91 on both axes.
        const qreal d = r * 0.72;
        h.moveTo(c0.x() + d, c0.y() + d);
        h.lineTo(c0.x() + d + r * 0.9, c0.y() + d + r * 0.9);
        stroke(h, col, w * 1.5);
    }
};

// Picks the shapes by comparing the name with each case in turn, case-sensitively. A name that
// matches nothing draws nothing, which leaves renderGlyph with a fully transparent picture.
void drawGlyphInto(G &g, const QString &n)
{
    QPainter &p = g.p;
    const GlyphInk &k = g.k;
    if (n == "msword" || n == "msexcel" || n == "msppoint") {
        g.drawPage();
        g.lines(11, 16.5, {9, 11.5}, k.ink);
        // The number passed with the colour selects the mark in badge(): 0 for lines, 1 for the
        // grid, 2 for the pie through its default case.
        g.badge(n == "msword"    ? kWord
                : n == "msexcel" ? kExcel
                                 : kPoint,
                n == "msword"    ? 0
                : n == "msexcel" ? 1
                                 : 2);
    } else if (n == "office") {
        // The three pages are drawn from back to front, each further left and lower, so every
        // later page covers part of the one before. The coloured squares then lie on the front
        // page alone.
        g.drawPage(8.5, 1.5, 21, 17.5);
        g.drawPage(5.5, 4, 18, 20);
        g.drawPage(2.5, 6.5, 15, 22.5);
        QPainterPath b;
        b.addRoundedRect(QRectF(4.5, 12, 3, 3), 0.6, 0.6);
        g.fill(b, g.c(kWord));
        QPainterPath b2;
        b2.addRoundedRect(QRectF(8.5, 12, 3, 3), 0.6, 0.6);
        g.fill(b2, g.c(kExcel));
        QPainterPath b3;
        b3.addRoundedRect(QRectF(4.5, 16.5, 3, 3), 0.6, 0.6);
        g.fill(b3, g.c(kPoint));
    } else if (n == "txt") {
        g.drawPage();
        g.lines(7.5, 16.5, {9, 11.5, 14, 16.5}, k.ink);
        g.lines(7.5, 13, {19}, k.ink);
    } else if (n == "files_plain") {
        g.drawPage();
        QPainterPath dot;
        dot.addEllipse(QPointF(12, 14.5), 2.3, 2.3);
        g.fill(dot, g.c(k.accent));
    } else if (n == "pix") {
        QPainterPath frame;
        frame.addRoundedRect(QRectF(2.5, 4.5, 19, 15), 2, 2);
        QLinearGradient sky(0, 4.5, 0, 19.5);
        sky.setColorAt(0, k.mono ? k.paper : QColor(0x8f, 0xc8, 0xf5));
        sky.setColorAt(1, k.mono ? k.paper : QColor(0xd6, 0xee, 0xff));
        p.fillPath(frame, sky);
        QPainterPath hills;
        hills.moveTo(2.5, 17);
        hills.lineTo(9, 10.5);
        hills.lineTo(13, 14.5);
        hills.lineTo(15.5, 12.5);
        hills.lineTo(21.5, 17.5);
        hills.lineTo(21.5, 19.5);
        hills.lineTo(2.5, 19.5);
        hills.closeSubpath();
        // The hills have square lower corners, so they are cut to the frame; otherwise they would
        // stick out past its rounded corners.
        g.fill(hills.intersected(frame), g.c(QColor(0x3a, 0xa8, 0x5c)));
        QPainterPath sun;
        sun.addEllipse(QPointF(16.5, 8.5), 2, 2);
        g.fill(sun, g.c(QColor(0xf5, 0xb8, 0x2e)));
        // The frame is outlined last, so that sky and hills do not cover the inner half of the
        // line.
        g.stroke(frame, k.ink, 1.2);
    } else if (n == "sound") {
        const QColor col = g.c(kPurple);
        QPainterPath stem;
        stem.moveTo(9, 17);
        stem.lineTo(9, 5.5);
        stem.lineTo(19, 3.5);
        stem.lineTo(19, 15);
        g.stroke(stem, col, 1.8);
        QPainterPath beam;
        beam.moveTo(9, 5.5);
        beam.lineTo(19, 3.5);
        beam.lineTo(19, 6.5);
        beam.lineTo(9, 8.5);
        beam.closeSubpath();
        g.fill(beam, col);
        QPainterPath heads;
        heads.addEllipse(QPointF(6.5, 17.5), 3, 2.4);
        heads.addEllipse(QPointF(16.5, 15.5), 3, 2.4);
        g.fill(heads, col);
    } else if (n == "video") {
        QPainterPath frame;
        frame.addRoundedRect(QRectF(2.5, 5, 19, 14), 2.5, 2.5);
        g.fill(frame, g.c(kRed));
        QPainterPath holes;
        for (qreal x : {5.0, 9.0, 13.0, 17.0}) {
            holes.addRect(QRectF(x, 6.3, 2, 1.6));
            holes.addRect(QRectF(x, 16.1, 2, 1.6));
        }
        g.fill(holes, k.mono ? k.paper : QColor(255, 255, 255, 200));
        QPainterPath play;
        play.moveTo(10, 9.3);
        play.lineTo(15, 12);
        play.lineTo(10, 14.7);
        play.closeSubpath();
        g.fill(play, k.mono ? k.paper : QColor(Qt::white));
    } else if (n == "mail_attach") {
        g.envelope(QRectF(2.5, 7, 15, 11), k.paper);
        QPainterPath clip;
        clip.moveTo(19.5, 9);
        clip.lineTo(19.5, 18);
        // A negative sweep runs clockwise on screen: this arc turns under the bottom from right to
        // left, and the next one, starting at 180, goes over the top from left to right.
        clip.arcTo(QRectF(15.5, 15.5, 5, 5), 0, -180);
        clip.lineTo(15.5, 5);
        clip.arcTo(QRectF(15.5, 2.5, 3.5, 4), 180, -180);
        clip.lineTo(19, 16);
        g.stroke(clip, g.c(k.accent), 1.5);
    } else if (n == "archive") {
        QPainterPath lid;
        lid.addRoundedRect(QRectF(2.5, 4, 19, 5), 1.2, 1.2);
        g.fill(lid, g.c(kAmber).darker(112));
        g.stroke(lid, k.ink, 1.1);
        QPainterPath box;
        box.addRoundedRect(QRectF(4, 9, 16, 11.5), 1.2, 1.2);
        g.fill(box, g.c(kAmber));
        g.stroke(box, k.ink, 1.1);
        QPainterPath zip;
        // Odd teeth sit at x 12 and even ones at 10.5, stepping down by 2.3, so the four land at y
        // 10, 12.3, 14.6 and 16.9 in a zigzag.
        for (int i = 0; i < 4; ++i)
            zip.addRect(QRectF(i % 2 ? 12 : 10.5, 10 + i * 2.3, 1.5, 1.2));
        g.fill(zip, k.mono ? k.paper : QColor(0x5a, 0x3c, 0x10));
    } else if (n == "file_name") {
        QPainterPath tag;
        tag.moveTo(3, 5);
        tag.lineTo(12, 5);
        tag.lineTo(21, 13.5);
        tag.lineTo(13, 21.5);
        tag.lineTo(3, 12);
        tag.closeSubpath();
        g.fill(tag, g.c(kTeal));
        g.stroke(tag, k.ink, 1.1);
        QPainterPath hole;
        hole.addEllipse(QPointF(7, 9), 1.6, 1.6);
        g.fill(hole, k.paper);
        g.lines(10, 15, {14}, k.mono ? k.paper : QColor(Qt::white));
    } else if (n == "all") {
        const QColor cols[4] = {kWord, kExcel, kPoint, kPurple};
        for (int i = 0; i < 4; ++i) {
            QPainterPath sq;
            // The remainder of i gives the column and the quotient the row, with a pitch of 9 for
            // squares of 8. Index 3 therefore starts at (12.5, 12.5).
            sq.addRoundedRect(QRectF(3.5 + (i % 2) * 9, 3.5 + (i / 2) * 9, 8, 8), 2, 2);
            g.fill(sq, g.c(cols[i]));
        }
    } else if (n == "files_on_pc") {
        g.monitor(kWord);
        QPainterPath doc;
        doc.addRect(QRectF(9, 6.5, 6, 7.5));
        // Ink is right for the mono case, since monitor() has made the screen paper.
        g.fill(doc, k.mono ? k.ink : QColor(255, 255, 255, 230));
    } else if (n == "email") {
        g.envelope(QRectF(2.5, 5.5, 19, 13), k.mono ? k.paper : QColor(0xff, 0xf4, 0xd6));
    } else if (n == "new_search") {
        g.magnifier(QPointF(10, 10), 5.5, k.ink);
        QPainterPath plus;
        // The plus is centred on the lens at (10, 10), and its arms of 2.5 stay well inside the
        // radius of 5.5. Moving one means moving the other.
        plus.moveTo(10, 7.5);
        plus.lineTo(10, 12.5);
        plus.moveTo(7.5, 10);
        plus.lineTo(12.5, 10);
        g.stroke(plus, g.c(k.accent), 1.7);
    } else if (n == "open") {
        g.drawPage(4, 2.5, 17, 21.5);
        QPainterPath a;
        a.moveTo(11, 14);
        a.lineTo(20.5, 14);
        a.moveTo(17, 10.5);
        a.lineTo(20.5, 14);
        a.lineTo(17, 17.5);
        g.stroke(a, g.c(k.accent), 2.0);
    } else if (n == "print") {
        // The lighter shade sets the body apart from its ink outline. In mono, printer() replaces
        // it with the ink through c().
        g.printer(k.ink.lighter(160));
    } else if (n == "help") {
        QPainterPath ring;
        ring.addEllipse(QPointF(12, 12), 9, 9);
        g.stroke(ring, k.ink, 1.7);
        QPainterPath q;
        q.moveTo(9.2, 9.6);
        q.cubicTo(9.2, 6.2, 14.8, 6.2, 14.8, 9.4);
        q.cubicTo(14.8, 11.6, 12, 11.6, 12, 14);
        g.stroke(q, g.c(k.accent), 2.0);
        QPainterPath dot;
        dot.addEllipse(QPointF(12, 17.2), 1.3, 1.3);
        g.fill(dot, g.c(k.accent));
    } else if (n == "forward") {
        g.arrow(0, k.ink);
    } else if (n == "back") {
        g.arrow(180, k.ink);
    } else if (n == "stop") {
        QPainterPath x;
        x.moveTo(7, 7);
        x.lineTo(17, 17);
        x.moveTo(17, 7);
        x.lineTo(7, 17);
        g.stroke(x, g.c(kRed), 2.4);
    } else if (n == "refresh") {
        g.circularArrow(k.ink, true);
    } else if (n == "person") {
        QPainterPath head;
        head.addEllipse(QPointF(12, 8), 4, 4);
        QPainterPath body;
        body.moveTo(4, 21);
        body.cubicTo(4, 14, 20, 14, 20, 21);
        body.closeSubpath();
        g.fill(head, g.c(kWord));
        g.fill(body, g.c(kWord));
    } else if (n == "organization") {
        QPainterPath b;
        b.addRect(QRectF(5, 4, 10, 17));
        b.addRect(QRectF(15, 10, 5, 11));
        g.fill(b, g.c(QColor(0x6b, 0x7c, 0x93)));
        QPainterPath w;
        // Two columns of four windows, all within the taller block: the last row starts at 17 and
        // ends at 19, above the base at 21.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 2; ++c)
                w.addRect(QRectF(7 + c * 4, 6.5 + r * 3.5, 2, 2));
        g.fill(w, k.paper);
    } else if (n == "location") {
        QPainterPath pin;
        pin.moveTo(12, 22);
        pin.cubicTo(5, 14, 5, 11, 5, 9.5);
        // The arc begins at (5, 9.5), exactly where the left curve ends, and passes over the top
        // to (19, 9.5), where the right curve takes over. The outline stays smooth only while
        // these points agree.
        pin.arcTo(QRectF(5, 2.5, 14, 14), 180, -180);
        pin.cubicTo(19, 11, 19, 14, 12, 22);
        g.fill(pin, g.c(kRed));
        QPainterPath hole;
        hole.addEllipse(QPointF(12, 9.5), 2.6, 2.6);
        g.fill(hole, k.paper);
    } else if (n == "website") {
        g.globe(QRectF(3, 3, 18, 18), kWord);
    } else if (n == "entity_email") {
        // The same envelope as the email glyph, but filled with paper in colour mode as well.
        g.envelope(QRectF(2.5, 5.5, 19, 13), k.paper);
    } else if (n == "phone") {
        QPainterPath h;
        h.moveTo(6, 3.5);
        h.lineTo(9.5, 3.5);
        h.lineTo(10.5, 8);
        h.lineTo(8.3, 9.6);
        h.cubicTo(9.5, 12.5, 11.5, 14.5, 14.4, 15.7);
        h.lineTo(16, 13.5);
        h.lineTo(20.5, 14.5);
        h.lineTo(20.5, 18);
        h.cubicTo(20.5, 19.5, 19.5, 20.5, 18, 20.5);
        h.cubicTo(10, 20, 4, 14, 3.5, 6);
        h.cubicTo(3.5, 4.5, 4.5, 3.5, 6, 3.5);
        h.closeSubpath();
        g.fill(h, g.c(kExcel));
    } else if (n == "chevron_right") {
        g.chevron(0, k.ink);
    } else if (n == "chevron_left") {
        g.chevron(180, k.ink);
    } else if (n == "next") {
        g.chevron(90, k.ink, 2.4);
    } else if (n == "prev") {
        g.chevron(-90, k.ink, 2.4);
    } else if (n == "clock") {
        QPainterPath face;
        face.addEllipse(QPointF(12, 12), 9, 9);
        g.fill(face, k.paper);
        g.stroke(face, k.ink, 1.6);
        QPainterPath hands;
        hands.moveTo(12, 6.5);
        hands.lineTo(12, 12);
        hands.lineTo(16, 14);
        g.stroke(hands, g.c(k.accent), 1.8);
    } else if (n == "comp_network") {
        p.save();
        // Lifts the monitor by 2 units so that its base ends at 19.6 and leaves room for the
        // network line at 21. The restore has to come before networkFoot(), or the foot would move
        // up too.
        p.translate(0, -2);
        g.monitor(kWord);
        p.restore();
        g.networkFoot();
    } else if (n == "folder_closed") {
        g.folder(false, QColor(0xf2, 0xc1, 0x4e));
    } else if (n == "folder_opened") {
        g.folder(true, QColor(0xf2, 0xc1, 0x4e));
    } else if (n == "folder_opened_shared") {
        g.folder(true, QColor(0xf2, 0xc1, 0x4e));
        QPainterPath s;
        s.addEllipse(QPointF(17.5, 17.5), 4, 4);
        g.fill(s, g.c(kWord));
        QPainterPath a;
        a.moveTo(15.5, 18.5);
        a.lineTo(19.5, 16.5);
        g.stroke(a, k.paper, 1.3);
    } else if (n == "hard_disk") {
        g.disk(QColor(0x8a, 0x9a, 0xb0));
    } else if (n == "hard_disk_network") {
        p.save();
        // The disk rises by 3 units, so its body ends at 14 and stays clear of the cable that
        // starts at 17.
        p.translate(0, -3);
        g.disk(QColor(0x8a, 0x9a, 0xb0));
        p.restore();
        g.networkFoot();
    } else if (n == "network_neigb") {
        g.globe(QRectF(2.5, 2.5, 15, 15), kTeal);
        QPainterPath small;
        small.addRoundedRect(QRectF(13, 13.5, 9, 6.5), 1, 1);
        g.fill(small, g.c(kWord));
        g.stroke(small, k.ink, 1.0);
        g.lines(15, 20, {22}, k.ink);
    } else if (n.startsWith("alias_")) {
        // Any name with this prefix gets the closed folder; local, global and both then add their
        // overlays. An unlisted suffix ends up as a plain folder.
        g.folder(false, QColor(0xf2, 0xc1, 0x4e));
        if (n == "alias_local" || n == "alias_both") {
            QPainterPath house;
            // On its own the house starts at x 13. When the globe is drawn too, which occupies 13
            // to 23, the house moves to 3.5 and ends at 12.5, so the two stand side by side.
            house.moveTo(n == "alias_both" ? 3.5 : 13, 16);
            house.lineTo((n == "alias_both" ? 3.5 : 13) + 4.5, 11.5);
            house.lineTo((n == "alias_both" ? 3.5 : 13) + 9, 16);
            house.lineTo((n == "alias_both" ? 3.5 : 13) + 9, 22);
            house.lineTo(n == "alias_both" ? 3.5 : 13, 22);
            house.closeSubpath();
            g.fill(house, g.c(kExcel));
        }
        if (n == "alias_global" || n == "alias_both")
            g.globe(QRectF(13, 12.5, 10, 10), kWord);
    } else if (n == "datacloud") {
        QPainterPath cloud;
        // Under the default odd-even rule the areas where two circles overlap would become holes.
        // Winding fill counts them as inside.
        cloud.setFillRule(Qt::WindingFill);
        cloud.addEllipse(QRectF(2.5, 9.5, 8.5, 8.5));
        cloud.addEllipse(QRectF(6.5, 4.5, 11, 11));
        cloud.addEllipse(QRectF(13, 8.5, 8.5, 8.5));
        cloud.addRoundedRect(QRectF(6, 12, 12, 6), 2, 2);
        // Merges the overlapping parts into one contour. Without it the stroke below would also
        // trace the arcs inside the cloud.
        cloud = cloud.simplified();
        g.fill(cloud, k.mono ? k.paper : QColor(0xe8, 0xf1, 0xfe));
        g.stroke(cloud, g.c(k.accent), 1.5);
        QPainterPath dots;
        dots.addEllipse(QPointF(8.5, 13.5), 1.3, 1.3);
        dots.addEllipse(QPointF(12, 12.5), 1.6, 1.6);
        dots.addEllipse(QPointF(15.5, 13.5), 1.1, 1.1);
        g.fill(dots, k.ink);
    } else if (n == "adv_search") {
        g.magnifier(QPointF(8.5, 8.5), 4.8, k.ink);
        QPainterPath sliders;
        sliders.moveTo(4, 18.5);
        sliders.lineTo(21, 18.5);
        sliders.moveTo(4, 22);
        sliders.lineTo(21, 22);
        g.stroke(sliders, k.ink, 1.2);
        QPainterPath knobs;
        knobs.addEllipse(QPointF(17.5, 18.5), 1.8, 1.8);
        knobs.addEllipse(QPointF(9, 22), 1.8, 1.8);
        g.fill(knobs, g.c(k.accent));
    } else if (n == "query_builder") {
        const QColor cols[3] = {kWord, kExcel, kPoint};
        for (int i = 0; i < 3; ++i) {
            QPainterPath block;
            // Each block lies 2.5 further right and 6.5 further down than the last, and the middle
            // one is 4 wider. The three start at (3, 3.5), (5.5, 10) and (8, 16.5), with widths of
            // 11, 15 and 11.
            block.addRoundedRect(QRectF(3 + i * 2.5, 3.5 + i * 6.5, 11 + (i == 1 ? 4 : 0), 4.5), 1.2, 1.2);
            g.fill(block, g.c(cols[i]));
        }
        QPainterPath link;
        link.moveTo(5, 8);
        link.lineTo(5, 13.5);
        link.moveTo(8, 14.5);
        link.lineTo(8, 20);
        g.stroke(link, k.ink, 1.2);
    } else if (n == "indexer") {
        g.drawPage(4, 2, 16, 19);
        g.lines(6.5, 13.5, {7, 9.5, 12}, k.ink);
        g.magnifier(QPointF(15, 15), 4.5, g.c(k.accent), 1.8);
    }
}

// The names knownGlyph() accepts. This table is separate from the name tests in drawGlyphInto(),
// so a new glyph needs an entry here as well before knownGlyph() reports it.
const char *const kGlyphs[] = {"msword",        "msexcel",
                               "msppoint",      "office",
                               "txt",           "files_plain",
                               "pix",           "sound",
                               "video",         "mail_attach",
                               "archive",       "file_name",
                               "all",           "files_on_pc",
                               "email",         "new_search",
                               "open",          "print",
                               "help",          "forward",
                               "back",          "stop",
                               "refresh",       "person",
                               "organization",  "location",
                               "website",       "entity_email",
                               "phone",         "chevron_right",
                               "chevron_left",  "next",
                               "prev",          "clock",
                               "comp_network",  "folder_closed",
                               "folder_opened", "folder_opened_shared",
                               "hard_disk",     "hard_disk_network",
                               "network_neigb", "alias_local",
                               "alias_global",  "alias_both",
                               "indexer"};

} // namespace

// Scans the table from the start for an exact, case-sensitive match. It looks at the name only and
// draws nothing.
bool knownGlyph(const QString &name)
{
    for (const char *g : kGlyphs)
        if (name == QLatin1String(g))
            return true;
    return false;
}

// Draws the glyph in premultiplied form, the layout QPainter blends in, and returns plain ARGB32
// from each of its exits. The size is the edge of the square in pixels.
QImage renderGlyph(const QString &name, int size, const GlyphInk &ink, GlyphVariant variant)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    GlyphInk k = ink;
    if (variant == GlyphVariant::MouseOver) {
        // The accent replaces the ink before drawing, so outlines change colour on hover even in
        // glyphs whose fills keep their own colours.
        k.ink = ink.accent;
    }
    {
        // The inner block ends the painter before the picture is read or converted below.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // Dividing by 24.0 keeps the fraction: size 16 gives a factor of about 0.667, where
        // integer division would give 0 and draw nothing visible.
        p.scale(size / 24.0, size / 24.0);
        G g{p, k};
        drawGlyphInto(g, name);
    }
    if (variant == GlyphVariant::Disabled) {
        // Grey and faded: one look for every disabled icon.
        QImage out = img.convertToFormat(QImage::Format_ARGB32);
        // The loops work on ARGB32, where colour is stored independently of alpha. In the
        // premultiplied form a half-covered edge pixel would look darker than it is, and its
        // colour could not be changed apart from its alpha.
        for (int y = 0; y < out.height(); ++y) {
            QRgb *line = reinterpret_cast<QRgb *>(out.scanLine(y));
            for (int x = 0; x < out.width(); ++x) {
                const int grey = qGray(line[x]);
                // Squeezes grey from 0..255 into 150..235, so even the bluish offset of 10 below
                // stays within a byte. Opaque black becomes (150, 154, 160) with alpha 114, and
                // transparent pixels stay transparent.
                const int v = 150 + grey / 3;
                line[x] = qRgba(v, v + 4, v + 10, qAlpha(line[x]) * 45 / 100);
            }
        }
        return out;
    }
    // A mono glyph skips this step, because its hover look is already complete with the accent as
    // ink.
    if (variant == GlyphVariant::MouseOver && !ink.mono) {
        // Coloured icons brighten a little under the pointer.
        QImage out = img.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < out.height(); ++y) {
            QRgb *line = reinterpret_cast<QRgb *>(out.scanLine(y));
            for (int x = 0; x < out.width(); ++x) {
                const QRgb c = line[x];
                // Moves a channel one sixth of the way to 255, in whole numbers: 0 becomes 42, 150
                // becomes 167 and 255 stays. Alpha is kept, so the soft edges do not change.
                auto up = [](int v) { return qMin(255, v + (255 - v) / 6); };
                line[x] = qRgba(up(qRed(c)), up(qGreen(c)), up(qBlue(c)), qAlpha(c));
            }
        }
        return out;
    }
    return img.convertToFormat(QImage::Format_ARGB32);
}

// Paints a rounded tile with a vertical gradient, then index lines and a lens, on a 48-unit grid
// of its own. The area outside the tile stays transparent, and the two colours may be translucent,
// as renderWizardSide() uses them.
QImage renderLogoMark(int size, const QColor &from, const QColor &to)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 48.0, size / 48.0);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(2, 2, 44, 44), 11, 11);
    QLinearGradient g(0, 2, 0, 46);
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    p.fillPath(tile, g);
    // Index lines behind a lens.
    QPen line(QColor(255, 255, 255, 150), 3, Qt::SolidLine, Qt::RoundCap);
    p.setPen(line);
    // The lower two lines are shorter so that they end near the left side of the lens, whose
    // circle reaches from 18.5 to 35.5.
    p.drawLine(QPointF(11, 14), QPointF(30, 14));
    p.drawLine(QPointF(11, 21), QPointF(22, 21));
    p.drawLine(QPointF(11, 28), QPointF(19, 28));
    p.setPen(QPen(Qt::white, 4.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(QColor(255, 255, 255, 60));
    p.drawEllipse(QPointF(27, 26), 8.5, 8.5);
    // The handle starts 6.2 units from the lens centre on each axis, about 8.77 along the
    // diagonal, just past the radius of 8.5.
    p.drawLine(QPointF(33.2, 32.2), QPointF(38.5, 37.5));
    // The painter is still in scope here, so it is ended by hand before the picture is converted.
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

// Sizes here are real pixels, with no scaled grid: the waves stretch with the width and height,
// while the logo stays at 56.
QImage renderBanner(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, w, 0);
    g.setColorAt(0, QColor(0xf7, 0xfa, 0xff));
    g.setColorAt(1, QColor(0xe3, 0xee, 0xfd));
    // A new QImage holds undefined pixels, and this one is not cleared. The opaque fill over the
    // whole area must therefore come before anything translucent.
    p.fillRect(img.rect(), g);
    // Each wave starts at 35 percent of the width on the bottom edge and closes along the right
    // side. The alpha rises from 22 through 32 to 42, and the overlaps add up to deeper blue
    // towards the right.
    for (int i = 0; i < 3; ++i) {
        QPainterPath wave;
        wave.moveTo(w * 0.35, h);
        wave.cubicTo(w * 0.55, h * (0.2 + 0.2 * i), w * 0.75, h * (1.1 - 0.2 * i), w, h * (0.3 + 0.15 * i));
        wave.lineTo(w, h);
        wave.closeSubpath();
        p.fillPath(wave, QColor(0x2f, 0x7c, 0xf6, 22 + 10 * i));
    }
    // Centres the logo vertically: a height of 80 puts it at y 12. Below 56 the offset turns
    // negative and the logo is cut equally at top and bottom.
    p.drawImage(QPointF(12, (h - 56) / 2.0),
                renderLogoMark(56, QColor(0x3d, 0x8b, 0xfd), QColor(0x1d, 0x5f, 0xd1)));
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

// Paints an opaque panel in RGB32, which has no alpha to keep, so the result is returned without a
// conversion. The step counts from 0.
QImage renderWizardSide(int w, int h, int step)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(0x3d, 0x8b, 0xfd));
    g.setColorAt(1, QColor(0x16, 0x4f, 0xb3));
    p.fillRect(img.rect(), g);
    // Without a pen the circles and the step dots are pure fills. The setting lasts to the end,
    // since renderLogoMark() works with a painter of its own.
    p.setPen(Qt::NoPen);
    // The circles climb to the upper right, each 8 pixels smaller in radius and a little more
    // opaque. At a width of 164 the radii go from 73.8 down to 41.8; the last one is positive only
    // for widths above about 71.
    for (int i = 0; i < 5; ++i) {
        p.setBrush(QColor(255, 255, 255, 14 + 6 * i));
        p.drawEllipse(QPointF(w * (0.2 + 0.17 * i), h * (0.75 - 0.1 * i)), w * 0.45 - i * 8,
                      w * 0.45 - i * 8);
    }
    // The translucent white tile lets the blue gradient and the circles show through, unlike the
    // solid blue one on the banner.
    p.drawImage(QPointF((w - 64) / 2.0, 28),
                renderLogoMark(64, QColor(255, 255, 255, 70), QColor(255, 255, 255, 30)));
    // The step as the lit one of four dots.
    for (int i = 0; i < 4; ++i) {
        p.setBrush(i == step ? QColor(Qt::white) : QColor(255, 255, 255, 90));
        // Offsets of -27, -9, 9 and 27 place the four dots evenly around the middle. The current
        // one has radius 5 instead of 4, and a step outside 0 to 3 leaves them all dim.
        p.drawEllipse(QPointF(w / 2.0 - 27 + i * 18, h - 30), i == step ? 5 : 4, i == step ? 5 : 4);
    }
    p.end();
    return img;
}
