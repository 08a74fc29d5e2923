// Writes the skins ("default", "contrast", "testflat" and the shared missingskin) and the
// compiled-in pictures. One table drives every picture, element file and picture list,
// so pictures and zone rectangles cannot disagree. Pictures carry no text.
//
//   trx-skingen <skins folder> <resources folder>

#include "glyphs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QMap>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <cstdio>

namespace {

// Each shape reads only part of a Look. Flat takes top alone, the two bars take both fills and
// both borders, Divider takes top for one line and border for the other, Logo takes the two fills
// as its gradient, and Rounded takes every field.
enum class Shape { None, Flat, BarBottom, BarTop, Rounded, Divider, Logo };

// A default Look has the shape None and draws a fully transparent picture. That is also what
// writeSkin gets from looks.value() for a name missing from the map, so a misspelt look name shows
// up as an invisible element, not as an error.
struct Look
{
    Shape shape = Shape::None;
    QColor top, bottom; // fill, top to bottom
    QColor border;      // invalid: none
    QColor border2;     // second border row of bars; inner highlight of rounded shapes
    // Decides the zone corners as well as the curve: drawLook keeps radius + 2 pixels, but at
    // least 3, out of the centre rectangle as long as the picture is large enough.
    int radius = 0;
    qreal borderWidth = 1;
};

// One element: the picture's size, its look, its icon glyph and its parameters.
struct Row
{
    // Names the .skn file as it stands and, with '&' turned into '_', the picture. Two rows must
    // not share a name, or the later one overwrites the earlier.
    const char *name;
    const char *look;
    int w, h;
    // Must point to a string, never be null, since writeSkin reads its first character. Together
    // with glyphSize it forms the icon's file name, so rows with the same pair share their
    // pictures.
    const char *glyph; // "" for none
    int glyphSize;
    bool glyphDisabled;           // the element's own icon is the disabled picture
    const char *params;           // "key=value;key=value", {placeholders} per skin
    const char *extraImages = ""; // "local=glyph:variant;..."
};

// clang-format off
const Row kRows[] = {
    {"main_background", "page", 8, 8, "", 0, false, "text_searchbar={label};text_statusbar={status}"},
    {"transparent", "none", 8, 8, "", 0, false, ""},
    {"toolbar", "toolbar", 8, 40, "", 0, false, "content_margins=8,6,8,4"},
    {"toolbar_logo", "logo", 64, 52, "", 0, false, "minimum_size=64,52;size_hint=64,52"},
    {"searchbar", "searchbar", 8, 40, "", 0, false, "content_margins=0,6,0,6"},
    {"search_divider", "divider", 12, 30, "", 0, false, "minimum_size=12,30;size_hint=12,30"},
    {"filterbar", "filterbar", 8, 16, "", 0, false, "content_margins=6,2,6,2"},
    {"filter_divider", "divider", 8, 28, "", 0, false, "minimum_size=8,28;size_hint=8,28"},
    {"content&infochannelbutton", "content", 8, 8, "", 0, false, "content_margins=6,6,6,6"},
    {"statusbar", "statusbar", 8, 26, "", 0, false, "content_margins=10,3,10,2;minimum_height=26"},
    {"web_bar", "searchbar", 8, 40, "", 0, false, "content_margins=8,6,8,6"},
    {"web_urltitle", "none", 8, 8, "", 0, false, "text_normal={label};text_mouseover={label};content_margins=4,0,6,0"},
    {"web_url", "edit", 40, 28, "", 0, false, "text_normal={text};content_margins=9,2,9,2;minimum_height=28"},

    {"search_button", "accent", 96, 32, "", 0, false, "{searchbutton}", "hover=overlay"},
    {"search_button_pressed", "accentPressed", 96, 32, "", 0, false, "{searchbuttonpressed}", "hover=overlay"},
    {"search_button_checked", "accentChecked", 96, 32, "", 0, false, "{searchbutton}", "hover=overlay"},
    {"search_button_disabled", "accentDisabled", 96, 32, "", 0, false, "{searchbuttonoff}"},

    {"new_search_button", "ghost", 34, 32, "new_search", 20, false, "{iconbutton}"},
    {"new_search_button_pressed", "ghostPressed", 34, 32, "new_search", 20, false, "{iconbutton}"},
    {"new_search_button_checked", "ghostChecked", 34, 32, "new_search", 20, false, "{iconbutton}"},
    {"new_search_button_disabled", "ghost", 34, 32, "new_search", 20, true, "{iconbuttonoff}"},
    {"preview_button", "ghost", 34, 32, "open", 20, false, "{iconbutton}"},
    {"preview_button_pressed", "ghostPressed", 34, 32, "open", 20, false, "{iconbutton}"},
    {"preview_button_checked", "ghostChecked", 34, 32, "open", 20, false, "{iconbutton}"},
    {"preview_button_disabled", "ghost", 34, 32, "open", 20, true, "{iconbuttonoff}"},
    {"print_button", "ghost", 34, 32, "print", 20, false, "{iconbutton}"},
    {"print_button_pressed", "ghostPressed", 34, 32, "print", 20, false, "{iconbutton}"},
    {"print_button_checked", "ghostChecked", 34, 32, "print", 20, false, "{iconbutton}"},
    {"print_button_disabled", "ghost", 34, 32, "print", 20, true, "{iconbuttonoff}"},
    {"help_button", "ghost", 34, 32, "help", 20, false, "{iconbutton}"},
    {"help_button_pressed", "ghostPressed", 34, 32, "help", 20, false, "{iconbutton}"},
    {"help_button_checked", "ghostChecked", 34, 32, "help", 20, false, "{iconbutton}"},
    {"help_button_disabled", "ghost", 34, 32, "help", 20, true, "{iconbuttonoff}"},

    {"filter_button", "tile", 24, 24, "", 0, false, "content_margins=3,3,3,3;cursor_normal=hand;cursor_mouseover=hand"},
    {"filter_button_checked", "tileOn", 24, 24, "", 0, false, "content_margins=3,3,3,3;cursor_normal=hand;cursor_mouseover=hand"},
    {"filter_button_disabled", "none", 24, 24, "", 0, false, "content_margins=3,3,3,3"},
    {"filter_counter", "counter", 24, 16, "", 0, false, "text_normal={count};text_mouseover={count};text_nonzero={counton};content_margins=3,0,3,0;minimum_height=16"},
    {"filter_counter_disabled", "counterOff", 24, 16, "", 0, false, "text_normal={countdim};text_mouseover={countdim};text_nonzero={countdim};content_margins=3,0,3,0;minimum_height=16"},

    {"tool_button", "ghostTool", 40, 40, "", 0, false, "{toolbutton}"},
    {"tool_button_checked", "toolOn", 40, 40, "", 0, false, "{toolbutton}"},

    {"web_forward_button", "ghost", 32, 30, "forward", 18, false, "{iconbutton}"},
    {"web_forward_pressed", "ghostPressed", 32, 30, "forward", 18, false, "{iconbutton}"},
    {"web_forward_checked", "ghostChecked", 32, 30, "forward", 18, false, "{iconbutton}"},
    {"web_forward_disabled", "ghost", 32, 30, "forward", 18, true, "{iconbuttonoff}"},
    {"web_back_button", "ghost", 32, 30, "back", 18, false, "{iconbutton}"},
    {"web_back_pressed", "ghostPressed", 32, 30, "back", 18, false, "{iconbutton}"},
    {"web_back_checked", "ghostChecked", 32, 30, "back", 18, false, "{iconbutton}"},
    {"web_back_disabled", "ghost", 32, 30, "back", 18, true, "{iconbuttonoff}"},
    {"web_stop_button", "ghost", 32, 30, "stop", 18, false, "{iconbutton}"},
    {"web_stop_pressed", "ghostPressed", 32, 30, "stop", 18, false, "{iconbutton}"},
    {"web_stop_checked", "ghostChecked", 32, 30, "stop", 18, false, "{iconbutton}"},
    {"web_stop_disabled", "ghost", 32, 30, "stop", 18, true, "{iconbuttonoff}"},
    {"web_refresh_button", "ghost", 32, 30, "refresh", 18, false, "{iconbutton}"},
    {"web_refresh_pressed", "ghostPressed", 32, 30, "refresh", 18, false, "{iconbutton}"},
    {"web_refresh_checked", "ghostChecked", 32, 30, "refresh", 18, false, "{iconbutton}"},
    {"web_refresh_disabled", "ghost", 32, 30, "refresh", 18, true, "{iconbuttonoff}"},
    {"web_print_button", "ghost", 32, 30, "print", 18, false, "{iconbutton}"},
    {"web_print_pressed", "ghostPressed", 32, 30, "print", 18, false, "{iconbutton}"},
    {"web_print_checked", "ghostChecked", 32, 30, "print", 18, false, "{iconbutton}"},
    {"web_print_disabled", "ghost", 32, 30, "print", 18, true, "{iconbuttonoff}"},
};
// clang-format on

// The file-type groups of the filter bar and the built-in toolbar items.
const char *const kFilterGroups[] = {"msword",  "msexcel",   "msppoint", "office",      "txt",
                                     "pix",     "sound",     "video",    "files_plain", "mail_attach",
                                     "archive", "file_name", "all"};
// Each string, here and in the filter groups, is both the last part of the name in images.ini and
// the glyph name. A new entry therefore needs a glyph that renderGlyph knows, or its picture stays
// transparent.
const char *const kToolbarItems[] = {"files_on_pc", "email"};

// writeSkin tests for TestFlat alone. The other two skins run through the same code and differ
// just by the data in their Skin.
enum class SkinKind { Default, Contrast, TestFlat };

struct Skin
{
    // Becomes the folder below the skins root, which main deletes before writing. It must not be
    // empty, or the path would be the root itself.
    QString name;
    SkinKind kind;
    // Keyed by Row::look and by the right-hand side of Row::extraImages.
    QMap<QString, Look> looks;
    QMap<QString, QString> texts; // placeholder values
    GlyphInk ink;
};

// Leaves radius and borderWidth at their defaults, as drawLook reads them for Rounded only. It
// also serves Divider, where top colours the left line, b1 the right one, and bottom and b2 are
// not read.
Look bar(Shape s, const char *top, const char *bottom, const char *b1, const char *b2)
{
    Look l;
    l.shape = s;
    l.top = QColor(top);
    l.bottom = QColor(bottom);
    l.border = QColor(b1);
    l.border2 = QColor(b2);
    return l;
}

// Null arguments have a meaning here: no top gives a transparent fill, no bottom repeats top, and
// a null border or highlight leaves an invalid colour, which drawLook takes as "do not draw".
Look rounded(const char *top, const char *bottom, const char *border, int radius,
             const char *highlight = nullptr, qreal bw = 1)
{
    Look l;
    l.shape = Shape::Rounded;
    l.top = top ? QColor(top) : QColor(Qt::transparent);
    l.bottom = bottom ? QColor(bottom) : l.top;
    l.border = border ? QColor(border) : QColor();
    l.border2 = highlight ? QColor(highlight) : QColor();
    l.radius = radius;
    l.borderWidth = bw;
    return l;
}

Look flat(const char *c)
{
    Look l;
    l.shape = Shape::Flat;
    l.top = l.bottom = QColor(c);
    return l;
}

Look simple(Shape s)
{
    Look l;
    l.shape = s;
    return l;
}

// Parameter sets shared by the skins. Some values hold further placeholders, {onaccent},
// {onaccentoff} and {tool}, which each skin has to add to its own texts; expand() leaves an
// unknown placeholder in the text as it is.
QMap<QString, QString> commonTexts()
{
    QMap<QString, QString> t;
    // The right-hand names, such as icon_mouseover, are the local names that writeSkin lists in
    // the element's [IMAGES] section. Renaming one means changing both places.
    t["iconbutton"] = "content_margins=7,6,7,6;icon=icon;icon_mouseover=icon_mouseover;"
                      "icon_disabled=icon_disabled;cursor_normal=hand;cursor_mouseover=hand";
    // All three states point to the local name "icon", because rows using this set have
    // glyphDisabled on, and writeSkin then stores the disabled picture under that name.
    t["iconbuttonoff"] = "content_margins=7,6,7,6;icon=icon;icon_mouseover=icon;icon_disabled=icon";
    // "hover" is the local name given by "hover=overlay" in the rows of kRows, so a row using this
    // set or the pressed one needs that extra image.
    t["searchbutton"] = "minimum_size=96,32;size_hint=96,32;text_normal={onaccent};"
                        "text_mouseover={onaccent};textover_adjust=0,7;"
                        "textover_adjust_mouseover=0,7;icon_mouseover=hover;"
                        "cursor_normal=hand;cursor_mouseover=hand";
    // Pressed, the caption sinks by one pixel.
    t["searchbuttonpressed"] = "minimum_size=96,32;size_hint=96,32;text_normal={onaccent};"
                               "text_mouseover={onaccent};textover_adjust=0,8;"
                               "textover_adjust_mouseover=0,8;icon_mouseover=hover;"
                               "cursor_normal=hand;cursor_mouseover=hand";
    // Has no icon_mouseover and no hand cursor, which is why the disabled row of kRows gets by
    // without an extra image.
    t["searchbuttonoff"] = "minimum_size=96,32;size_hint=96,32;text_normal={onaccentoff};"
                           "text_mouseover={onaccentoff};textover_adjust=0,7;"
                           "textover_adjust_mouseover=0,7";
    t["toolbutton"] = "content_margins=12,5,16,5;spacing=8;text_normal={tool};"
                      "text_mouseover={tool};cursor_normal=hand;cursor_mouseover=hand";
    return t;
}

// Changes here reach further than this skin: testflatSkin() copies it, and writeResources() draws
// the compiled-in glyphs with its ink.
Skin defaultSkin()
{
    Skin s{"default", SkinKind::Default, {}, commonTexts(), {}};
    auto &L = s.looks;
    L["none"] = simple(Shape::None);
    L["page"] = flat("#f3f5f8");
    L["content"] = flat("#f3f5f8");
    L["toolbar"] = bar(Shape::BarBottom, "#ffffff", "#f2f5f9", "#d8dee6", "#eceff3");
    L["searchbar"] = bar(Shape::BarBottom, "#fafbfd", "#f0f3f7", "#dde3ea", "#f3f5f8");
    L["filterbar"] = bar(Shape::BarBottom, "#ffffff", "#fafbfd", "#e1e6ec", "#f3f5f8");
    L["statusbar"] = bar(Shape::BarTop, "#f0f3f7", "#e9edf2", "#d3dae3", "#fbfcfd");
    L["divider"] = bar(Shape::Divider, "#cdd5df", "#cdd5df", "#ffffff", "#ffffff");
    L["logo"] = bar(Shape::Logo, "#3d8bfd", "#1d5fd1", "", "");
    L["edit"] = rounded("#ffffff", "#ffffff", "#c3cdd9", 6, "#eef2f6");
    L["accent"] = rounded("#3d8bfd", "#2468e0", "#1f5cc9", 7, "#6aa7ff");
    L["accentPressed"] = rounded("#1f5cc9", "#1b52b5", "#174a9f", 7);
    L["accentChecked"] = rounded("#2a73ea", "#1f5cc9", "#174a9f", 7, "#5b9bff");
    L["accentDisabled"] = rounded("#c6d2e1", "#b9c6d6", "#afbccd", 7);
    // Draws nothing, yet the radius still counts. It equals that of ghostPressed and ghostChecked,
    // so the states of one button get the same centre rectangle: 8,8,18,16 for a 34 by 32 picture.
    L["ghost"] = rounded(nullptr, nullptr, nullptr, 6);
    L["ghostTool"] = rounded(nullptr, nullptr, nullptr, 8);
    L["ghostPressed"] = rounded("#dbe4ef", "#d3dde9", "#c3cfdd", 6);
    L["ghostChecked"] = rounded("#e6effd", "#dce8fb", "#a8c5f3", 6);
    L["tile"] = rounded("#ffffff", "#f6f8fa", "#e1e6ec", 7);
    L["tileOn"] = rounded("#eef5ff", "#e1edfe", "#8fb8f5", 7, "#ffffff");
    L["counter"] = rounded("#edf1f5", "#e6ebf0", "#d9e0e8", 7);
    L["counterOff"] = rounded("#f5f7f9", "#f5f7f9", "#e8ecf0", 7);
    L["toolOn"] = rounded("#3d8bfd", "#2163d8", "#1d5ac4", 8, "#73adff");
    L["overlay"] = rounded("#ffffff", "#ffffff", nullptr, 7);
    // The colours given above are opaque, so the alpha is set afterwards. White at 46 of 255
    // fading to 20 lightens the button beneath it by about 18 percent at the top and 8 at the
    // bottom.
    L["overlay"].top.setAlpha(46);
    L["overlay"].bottom.setAlpha(20);
    auto &T = s.texts;
    T["label"] = "#34495e,255,10,b";
    T["status"] = "#56677a,255,9";
    T["text"] = "#1f2d3d,255,10";
    T["onaccent"] = "#ffffff,255,10,b";
    T["onaccentoff"] = "#f7f9fc,255,10,b";
    T["count"] = "#6b7b8c,255,8";
    T["counton"] = "#1f63d6,255,8,b";
    T["countdim"] = "#b3bdc8,255,8";
    T["tool"] = "#00326e,255,10,b";
    s.ink = {QColor("#4a5d73"), QColor("#2f7cf6"), QColor("#ffffff"), false};
    return s;
}

// Must define the same look and text keys as defaultSkin(), since both are read through the one
// table kRows. A missing look gives a transparent element, and a missing text leaves the raw
// placeholder in the .skn file.
Skin contrastSkin()
{
    Skin s{"contrast", SkinKind::Contrast, {}, commonTexts(), {}};
    auto &L = s.looks;
    L["none"] = simple(Shape::None);
    L["page"] = flat("#000000");
    L["content"] = flat("#000000");
    L["toolbar"] = bar(Shape::BarBottom, "#000000", "#000000", "#ffffff", "#000000");
    L["searchbar"] = bar(Shape::BarBottom, "#0a0a0a", "#0a0a0a", "#ffffff", "#000000");
    L["filterbar"] = bar(Shape::BarBottom, "#000000", "#000000", "#ffffff", "#000000");
    L["statusbar"] = bar(Shape::BarTop, "#0a0a0a", "#0a0a0a", "#ffffff", "#000000");
    L["divider"] = bar(Shape::Divider, "#ffffff", "#ffffff", "#000000", "#000000");
    L["logo"] = bar(Shape::Logo, "#ffd400", "#e0a800", "", "");
    // Both fill ends are equal in this skin's boxes, so they show no gradient. The width of 2
    // makes drawLook inset the outline by one pixel to keep the whole stroke inside the picture.
    L["edit"] = rounded("#000000", "#000000", "#ffffff", 4, nullptr, 2);
    L["accent"] = rounded("#ffd400", "#ffd400", "#ffffff", 5, nullptr, 2);
    L["accentPressed"] = rounded("#e0b800", "#e0b800", "#ffffff", 5, nullptr, 2);
    L["accentChecked"] = rounded("#fff07a", "#fff07a", "#ffffff", 5, nullptr, 2);
    L["accentDisabled"] = rounded("#3a3a3a", "#3a3a3a", "#8a8a8a", 5, nullptr, 2);
    L["ghost"] = rounded(nullptr, nullptr, nullptr, 4);
    L["ghostTool"] = rounded(nullptr, nullptr, nullptr, 4);
    L["ghostPressed"] = rounded("#333333", "#333333", "#ffffff", 4, nullptr, 2);
    L["ghostChecked"] = rounded("#1a1a1a", "#1a1a1a", "#ffd400", 4, nullptr, 2);
    L["tile"] = rounded("#000000", "#000000", "#808080", 4, nullptr, 2);
    L["tileOn"] = rounded("#1a1a1a", "#1a1a1a", "#ffd400", 4, nullptr, 2);
    L["counter"] = rounded("#000000", "#000000", "#ffffff", 6);
    L["counterOff"] = rounded("#000000", "#000000", "#606060", 6);
    L["toolOn"] = rounded("#1f5fd0", "#1f5fd0", "#ffffff", 4, nullptr, 2);
    L["overlay"] = rounded("#ffffff", "#ffffff", nullptr, 5);
    L["overlay"].top.setAlpha(60);
    L["overlay"].bottom.setAlpha(60);
    auto &T = s.texts;
    T["label"] = "#ffffff,255,10,b";
    T["status"] = "#ffffff,255,9";
    T["text"] = "#ffffff,255,10";
    T["onaccent"] = "#000000,255,10,b";
    T["onaccentoff"] = "#b0b0b0,255,10,b";
    T["count"] = "#ffffff,255,8";
    T["counton"] = "#ffd400,255,8,b";
    T["countdim"] = "#8a8a8a,255,8";
    T["tool"] = "#00326e,255,10,b";
    s.ink = {QColor("#ffffff"), QColor("#ffd400"), QColor("#000000"), true};
    return s;
}

// Of the copied data only the texts reach the output. For this kind writeSkin replaces each look
// by a flat colour and writes transparent icons, while the parameters stay those of the default
// skin.
Skin testflatSkin()
{
    Skin s = defaultSkin();
    s.name = "testflat";
    s.kind = SkinKind::TestFlat;
    return s;
}

// One flat colour per element, never near magenta (the missing-skin colour).
QColor testflatColour(int index)
{
    // Steps of 7 within 280 give 40 different hues before they repeat. Row 38 gives 266, which the
    // shift below turns into 346; row 40 is back at hue 0.
    int hue = (index * 7) % 280;
    if (hue >= 260)
        hue += 80; // skip the purples and magentas
    // The cycles of 3 and 4 keep rows with the same hue apart: row 0 has saturation 180 and row 40
    // has 205, both at value 150. Together with the hue the pattern repeats after 120 rows.
    return QColor::fromHsv(hue, 180 + (index % 3) * 25, 150 + (index % 4) * 25);
}

// Replaces {key} by its value in a fixed four rounds. The braces are part of the match, so {count}
// does not touch {counton}.
QString expand(QString text, const QMap<QString, QString> &values)
{
    // Placeholders may hold placeholders: expand until nothing changes.
    for (int round = 0; round < 4; ++round) {
        // Keys come in sorted order, so a value that brings in an earlier key waits for the next
        // round. "{searchbutton}" becomes its parameter set in round one, after onaccent has had
        // its turn, and the {onaccent} inside is filled in round two.
        for (auto it = values.begin(); it != values.end(); ++it)
            text.replace('{' + it.key() + '}', it.value());
    }
    return text;
}

// The format is passed on explicitly, so the encoding follows this argument and not the file's
// extension. A failure is reported and returned, and the callers carry on with the next file.
bool writeImage(const QString &path, const QImage &img, const char *format = "PNG")
{
    // QImage::save() does not create folders, so the path is made first; mkpath() also succeeds
    // when the folder is there already.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!img.save(path, format)) {
        std::fprintf(stderr, "trx-skingen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool writeText(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // Opened without the Text flag, so line ends stay a plain '\n' on every platform.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "trx-skingen: cannot write %s\n", qPrintable(path));
        return false;
    }
    f.write(text.toUtf8());
    return true;
}

QImage transparentImage(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so the fill is needed even for an empty picture.
    img.fill(Qt::transparent);
    return img;
}

// Draws an element's picture; `centre` receives the centre rectangle of its init line.
QImage drawLook(const Look &look, int w, int h, QRect *centre)
{
    // Painted in the premultiplied format, which QPainter blends in efficiently, and converted at
    // the end so that callers get plain ARGB32.
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    *centre = QRect(0, 0, w, h);
    switch (look.shape) {
    case Shape::None:
        break;
    case Shape::Flat:
        p.fillRect(img.rect(), look.top);
        break;
    case Shape::BarBottom:
    case Shape::BarTop: {
        // Two border rows: a zone needs at least two pixels.
        const bool bottom = look.shape == Shape::BarBottom;
        // The two border rows lie outside the body and so outside the centre rectangle. For the 8
        // by 40 toolbar the body is rows 0 to 37 and the borders are rows 38 and 39; for the
        // 26-pixel status bar the borders are rows 0 and 1 and the body starts at row 2.
        const QRect body = bottom ? QRect(0, 0, w, h - 2) : QRect(0, 2, w, h - 2);
        // QRect::bottom() is the last row inside the rectangle, so 1 is added to end the gradient
        // at the body's lower edge.
        QLinearGradient g(0, body.top(), 0, body.bottom() + 1);
        g.setColorAt(0, look.top);
        g.setColorAt(1, look.bottom);
        p.fillRect(body, g);
        p.fillRect(QRect(0, bottom ? h - 2 : 0, w, 1), bottom ? look.border : look.border);
        p.fillRect(QRect(0, bottom ? h - 1 : 1, w, 1), look.border2);
        *centre = body;
        break;
    }
    case Shape::Divider: {
        // The line fades out at both ends. In a picture 30 high the gradient runs from 2 to 28 and
        // has its full colour between 8.5 and 21.5.
        QLinearGradient g(0, 2, 0, h - 2);
        QColor fade = look.top;
        fade.setAlpha(0);
        g.setColorAt(0, fade);
        g.setColorAt(0.25, look.top);
        g.setColorAt(0.75, look.top);
        g.setColorAt(1, fade);
        // Two one-pixel lines side by side make the groove: in a 12-pixel picture this one is
        // column 5 and the highlight below is column 6. The centre rectangle stays the whole
        // picture.
        p.fillRect(QRect(w / 2 - 1, 2, 1, h - 4), g);
        QLinearGradient hl(0, 2, 0, h - 2);
        QColor hfade = look.border;
        hfade.setAlpha(0);
        hl.setColorAt(0, hfade);
        hl.setColorAt(0.5, look.border);
        hl.setColorAt(1, hfade);
        p.fillRect(QRect(w / 2, 2, 1, h - 4), hl);
        break;
    }
    case Shape::Logo: {
        // Leaves at least 6 pixels on each side. For 64 by 52 the mark is 40 and is drawn at 12,6.
        const int mark = qMin(w, h) - 12;
        p.drawImage(QPointF((w - mark) / 2.0, (h - mark) / 2.0), renderLogoMark(mark, look.top, look.bottom));
        break;
    }
    // The centre rectangle is worked out at the end of this case. A 96 by 32 button with radius 7
    // gets corners of 9 and the centre 9,9,78,14. For a 24 by 16 counter 9 would be too much, so
    // the corner is cut to 14 / 2 = 7 and the centre is 7,7,10,2.
    case Shape::Rounded: {
        const qreal bw = look.border.isValid() ? look.borderWidth : 0;
        // A stroke lies half on each side of its path, so the path is inset by half the width.
        // With a width of 1 the border then covers exactly the outermost pixel row. Without a
        // border bw is 0 and the fill reaches the edge.
        const QRectF r = QRectF(0, 0, w, h).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
        QPainterPath path;
        path.addRoundedRect(r, look.radius, look.radius);
        QLinearGradient g(0, 0, 0, h);
        g.setColorAt(0, look.top);
        g.setColorAt(1, look.bottom);
        p.fillPath(path, g);
        if (look.border2.isValid()) {
            // A soft highlight along the top edge.
            QPainterPath inner;
            // One border width further in, so the highlight runs just inside the border, with the
            // radius reduced to follow the curve. Its gradient is gone at 45 percent of the
            // height, about row 14 of 32, which leaves the lower edge without a highlight.
            inner.addRoundedRect(r.adjusted(bw, bw, -bw, -bw), look.radius - 1, look.radius - 1);
            QLinearGradient hg(0, 0, 0, h);
            QColor hc = look.border2;
            QColor none = hc;
            none.setAlpha(0);
            hg.setColorAt(0, hc);
            hg.setColorAt(0.45, none);
            p.strokePath(inner, QPen(QBrush(hg), 1));
        }
        // Stroked last so that the border covers the edge of the fill and of the highlight.
        if (look.border.isValid())
            p.strokePath(path, QPen(look.border, bw));
        // Corners hold the curve; the centre keeps at least 2 by 2 pixels, or no zone
        // would be made of it.
        const int c = qMin(qMax(3, look.radius + 2), qMin(w - 2, h - 2) / 2);
        *centre = QRect(c, c, w - 2 * c, h - 2 * c);
        break;
    }
    }
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

// Collects the result of many writes: once ok is false it stays false, and main turns it into the
// exit code.
struct Writer
{
    QString root;
    bool ok = true;

    // The write stands left of && on purpose. The other way round, one failure would skip all
    // later files.
    void image(const QString &path, const QImage &img) { ok = writeImage(path, img) && ok; }
    void text(const QString &path, const QString &t) { ok = writeText(path, t) && ok; }
};

// For picture files only. "content&infochannelbutton" gets the picture
// content_infochannelbutton.png, while its .skn file keeps the '&' because the element name is
// read from that file name.
QString fileNameOf(const QString &element)
{
    QString f = element;
    f.replace('&', '_');
    return f;
}

// Writes one skin folder in two passes: first images.ini with the toolbar and filter icons, then
// for each row of kRows a picture, its icons and a .skn file that ties them together. Expects the
// folder to be gone beforehand, since icons already there are not drawn again.
void writeSkin(Writer &out, const Skin &skin)
{
    const QString folder = out.root + '/' + skin.name + '/';
    const bool flat = skin.kind == SkinKind::TestFlat;
    QString imagesIni = "[IMAGES]\n";

    // Pictures named in images.ini: toolbar items and filter groups.
    auto listed = [&](const QString &name, const QString &glyph, int size, GlyphVariant v) {
        // The name keeps its slashes in images.ini but not on disk: "filterbar/mouseover/pix" is
        // stored as icons/filterbar_mouseover_pix.png.
        const QString file = "icons/" + QString(name).replace('/', '_') + ".png";
        // The flat skin gets empty icons of the same size, so its lists and files match those of
        // the other skins while nothing covers the flat colours.
        out.image(folder + file, flat ? transparentImage(size, size) : renderGlyph(glyph, size, skin.ink, v));
        imagesIni += name + '=' + file + '\n';
    };
    for (const char *item : kToolbarItems) {
        listed(QString("toolbar/%1").arg(item), item, 32, GlyphVariant::Normal);
        listed(QString("toolbar/mouseover/%1").arg(item), item, 32, GlyphVariant::MouseOver);
    }
    for (const char *group : kFilterGroups) {
        listed(QString("filterbar/%1").arg(group), group, 18, GlyphVariant::Normal);
        listed(QString("filterbar/mouseover/%1").arg(group), group, 18, GlyphVariant::MouseOver);
        listed(QString("filterbar/disabled/%1").arg(group), group, 18, GlyphVariant::Disabled);
    }
    out.text(folder + "images.ini", imagesIni);

    // Position in kRows, used for the flat colours. Inserting a row shifts the colours of the rows
    // after it in testflat.
    int index = 0;
    for (const Row &row : kRows) {
        const QString name = row.name;
        Look look = skin.looks.value(row.look);
        // Replaces the shape too, not just the colours. The logo therefore becomes an ordinary
        // stretched element in this skin and does not take the ZONES branch below.
        if (flat) {
            look = Look();
            look.shape = Shape::Flat;
            look.top = look.bottom = testflatColour(index);
        }
        ++index;
        QRect centre;
        const QImage picture = drawLook(look, row.w, row.h, &centre);
        const QString pictureFile = fileNameOf(name) + ".png";
        out.image(folder + pictureFile, picture);

        QString skn;
        // For the 64 by 52 logo this gives center=0,0,64,52,64,52,toolbar_logo.png,ONCE.
        if (look.shape == Shape::Logo) {
            // Drawn once at its own size, never stretched.
            skn +=
                QString("[ZONES]\ncenter=0,0,%1,%2,%1,%2,%3,ONCE\n").arg(row.w).arg(row.h).arg(pictureFile);
        } else {
            // The rectangle comes from the same drawLook call as the picture, which keeps the two
            // in step. The default skin's search button gives
            // init=9,9,78,14,search_button.png,true.
            skn += QString("[ZONEINITBYRECT]\ninit=%1,%2,%3,%4,%5,true\n")
                       .arg(centre.x())
                       .arg(centre.y())
                       .arg(centre.width())
                       .arg(centre.height())
                       .arg(pictureFile);
        }
        skn += "[PARAMETERS]\n";
        // Has to be expanded before it is split: one placeholder such as {iconbutton} brings in
        // several key=value pairs with their own semicolons.
        const QString params = expand(row.params, skin.texts);
        for (const QString &kv : params.split(';', Qt::SkipEmptyParts))
            skn += kv + '\n';

        QString images;
        if (*row.glyph) {
            // The size is part of the name, so the 20-pixel print icon of the toolbar and the
            // 18-pixel one of the web bar are separate files.
            const QString base = QString("icons/%1_%2").arg(row.glyph).arg(row.glyphSize);
            // The local names are what the parameter sets in commonTexts() refer to; the suffixes
            // belong to the files on disk.
            const struct
            {
                const char *local, *suffix;
                GlyphVariant variant;
            } variants[] = {{"icon", "", GlyphVariant::Normal},
                            {"icon_mouseover", "_mouseover", GlyphVariant::MouseOver},
                            {"icon_disabled", "_disabled", GlyphVariant::Disabled}};
            for (const auto &v : variants) {
                GlyphVariant variant = v.variant;
                // All three local names then lead to the same disabled file, so the button shows
                // it in every state.
                if (row.glyphDisabled)
                    variant = GlyphVariant::Disabled;
                const QString file =
                    base + (row.glyphDisabled ? QString("_disabled") : QString(v.suffix)) + ".png";
                // The rows of one button share their icons: new_search_button writes three files,
                // and the pressed, checked and disabled rows find them in place. This relies on
                // main having removed the old folder, or pictures from an earlier run would be
                // kept.
                if (!QFileInfo::exists(folder + file))
                    out.image(folder + file, flat ? transparentImage(row.glyphSize, row.glyphSize)
                                                  : renderGlyph(row.glyph, row.glyphSize, skin.ink, variant));
                images += QString(v.local) + '=' + file + '\n';
            }
        }
        // Each entry is a local name and a key into Skin::looks, as in "hover=overlay". It is
        // drawn at the size of the row.
        for (const QString &extra : QString(row.extraImages).split(';', Qt::SkipEmptyParts)) {
            const QString local = extra.section('=', 0, 0);
            const QString lookName = extra.section('=', 1);
            QRect unused;
            // The file name holds the look but no size, so rows that share an extra look must have
            // equal sizes; the last one written wins. The three search button rows are all 96 by
            // 32.
            const QString file = "icons/" + lookName + ".png";
            out.image(folder + file, flat ? transparentImage(row.w, row.h)
                                          : drawLook(skin.looks.value(lookName), row.w, row.h, &unused));
            images += local + '=' + file + '\n';
        }
        if (!images.isEmpty())
            skn += "[IMAGES]\n" + images;
        // The element name comes from the file name.
        out.text(folder + name + ".skn", skn);
    }
}

// Written directly into the root, beside the skin folders, so it belongs to no single skin and
// survives their removal in main. Its init rectangle is the whole 8 by 8 picture.
void writeMissingSkin(Writer &out)
{
    QImage magenta(8, 8, QImage::Format_ARGB32);
    magenta.fill(QColor(0xff, 0x00, 0xff));
    out.image(out.root + "/missingskin.png", magenta);
    out.text(out.root + "/missingskin.skn", "[ZONEINITBYRECT]\ninit=0,0,8,8,missingskin.png,true\n");
}

// The compiled-in pictures of the search program's windows.
void writeResources(const QString &root, bool *ok)
{
    // Just its ink is used, so the compiled-in glyphs match the default skin whichever skin is in
    // use.
    const Skin skin = defaultSkin();
    QStringList files;
    auto put = [&](const QString &rel, const QImage &img, const char *format = "PNG") {
        *ok = writeImage(root + '/' + rel, img, format) && *ok;
        // Records the path for the resource list at the end, so a picture written through put()
        // cannot be left out of it. Paths are noted even when the write failed.
        files << rel;
    };
    auto glyph = [&](const QString &rel, const QString &g, int size, GlyphVariant v = GlyphVariant::Normal) {
        put(rel, renderGlyph(g, size, skin.ink, v));
    };
    // File and glyph names differ for "email" because the glyph of that name is the one drawn for
    // the toolbar item.
    const struct
    {
        const char *file, *glyph;
    } entities[] = {{"person", "person"},   {"organization", "organization"}, {"location", "location"},
                    {"website", "website"}, {"email", "entity_email"},        {"phone", "phone"}};
    for (const auto &e : entities)
        glyph(QString("Resources/entities/%1.png").arg(e.file), e.glyph, 16);
    // QExpander loads the plain and active chevrons by these paths, so a renamed file has to be
    // renamed there too.
    glyph("Resources/chevron_left.png", "chevron_left", 16);
    glyph("Resources/chevron_right.png", "chevron_right", 16);
    glyph("Resources/chevron_left_active.png", "chevron_left", 16, GlyphVariant::MouseOver);
    glyph("Resources/chevron_right_active.png", "chevron_right", 16, GlyphVariant::MouseOver);
    glyph("Resources/next_norm.png", "next", 16);
    glyph("Resources/prev_norm.png", "prev", 16);
    glyph("Resources/next_dis.png", "next", 16, GlyphVariant::Disabled);
    glyph("Resources/prev_dis.png", "prev", 16, GlyphVariant::Disabled);
    glyph("Resources/clock.png", "clock", 16);
    for (const char *t : {"comp_network", "folder_closed", "folder_opened", "folder_opened_shared",
                          "hard_disk", "hard_disk_network", "network_neigb"})
        glyph(QString("Resources/TreeView/%1_16.png").arg(t), t, 16);
    glyph("Resources/NetworkAliases/16/01_alias_local_16.png", "alias_local", 16);
    glyph("Resources/NetworkAliases/16/02_alias_global_16.png", "alias_global", 16);
    glyph("Resources/NetworkAliases/16/03_alias_both_16.png", "alias_both", 16);
    // Gives the numbers 00 to 03. The format must be named here, as put() writes PNG by default
    // whatever the extension says.
    for (int step = 0; step < 4; ++step)
        put(QString("Resources/index_wizard_step_%1.bmp").arg(step, 2, 10, QChar('0')),
            renderWizardSide(164, 314, step), "BMP");
    glyph("Resources/ico_background_indexer.png", "indexer", 48);
    // The side tabs of the result pages: a selected cell and 24-pixel icons.
    const struct
    {
        const char *file, *glyph;
    } sideTabs[] = {{"folder", "folder_closed"},
                    {"datacloud", "datacloud"},
                    {"adv_search", "adv_search"},
                    {"query_builder", "query_builder"}};
    for (const auto &t : sideTabs) {
        glyph(QString("Resources/leftPanel/icons24_%1.png").arg(t.file), t.glyph, 24);
        glyph(QString("Resources/leftPanel/mouse_over/icons24_%1.png").arg(t.file), t.glyph, 24,
              GlyphVariant::MouseOver);
    }
    {
        QRect unused;
        // Borrows the skin drawing for a fixed cell of 42 by 32; the centre rectangle is not
        // needed.
        QImage cell = drawLook(rounded("#e3edfc", "#d9e7fb", "#b3cdf4", 5), 42, 32, &unused);
        QPainter p(&cell);
        // A marker 3 pixels wide on the left edge, covering rows 5 to 26, so 5 rows stay free
        // above and below it, as many as the corner radius.
        p.fillRect(QRect(0, 5, 3, 22), QColor("#2f7cf6"));
        p.end();
        put("Resources/leftPanel/active_icon_left_toolbar_bg.png", cell);
    }
    put("Resources/logo.png", renderBanner(554, 73));

    // The resource compiler resolves the paths relative to the .qrc file, which lies in the same
    // root as the pictures. With the prefix "/" they are reached as ":/Resources/...".
    QString qrc = "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/\">\n";
    for (const QString &f : files)
        qrc += "  <file>" + f + "</file>\n";
    qrc += "</qresource>\n</RCC>\n";
    *ok = writeText(root + "/trx_pictures.qrc", qrc) && *ok;
}

} // namespace

// Returns 2 for wrong usage, 1 if any file could not be written and 0 otherwise. A failed write
// does not stop the run, so all failures are reported at once.
int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: trx-skingen <skins folder> <resources folder>\n");
        return 2;
    }
    // Pictures only; no window system is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is chosen in this constructor, so the variable above has to be set
    // before it.
    QGuiApplication app(argc, argv);
    Writer out;
    out.root = QString::fromLocal8Bit(argv[1]);
    writeMissingSkin(out);
    for (const Skin &s : {defaultSkin(), contrastSkin(), testflatSkin()}) {
        // Clears the whole folder, including files put there by hand. Needed because writeSkin
        // skips icons that exist already and would otherwise keep outdated ones. The resources
        // folder is not cleared; its files are just overwritten.
        QDir(out.root + '/' + s.name).removeRecursively();
        writeSkin(out, s);
    }
    // Carries the skins' result on, so a failure there still counts after the resources are
    // written.
    bool ok = out.ok;
    writeResources(QString::fromLocal8Bit(argv[2]), &ok);
    return ok ? 0 : 1;
}
