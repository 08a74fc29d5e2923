#pragma once
// Icon glyphs of the skins and the compiled-in pictures, drawn as paths (never text).

#include <QColor>
#include <QImage>
#include <QString>

struct GlyphInk
{
    QColor ink;        // lines and monochrome shapes
    QColor accent;     // highlights
    QColor paper;      // page and screen fills
    bool mono = false; // one colour only (high-contrast skin)
};

enum class GlyphVariant { Normal, MouseOver, Disabled };

// Draws the named glyph into a transparent picture of the given size; unknown names
// give a transparent picture.
QImage renderGlyph(const QString &name, int size, const GlyphInk &ink,
                   GlyphVariant variant = GlyphVariant::Normal);
bool knownGlyph(const QString &name);

// Larger pictures of the compiled-in resources.
QImage renderLogoMark(int size, const QColor &from, const QColor &to);
QImage renderBanner(int w, int h);
QImage renderWizardSide(int w, int h, int step);
