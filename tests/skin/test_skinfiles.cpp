// Skin folders and element files: zone derivation, the grammar of both file kinds, the
// order of loading and the error box.

#include "skin/skinini.h"
#include "skin/skinloader.h"
#include "skin/skinnedwidget.h"
#include "tests/skin/skintest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

using namespace skintest;

namespace {

// Gives each test its own temporary tree with a skins root and the path of one skin, "one". The
// loader is only pointed at the root, so a test writes its files first and then loads, either a
// single element, the skin's elements or the whole skin.
class SkinFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes googletest skip the test body, so no file is written
        // below an invalid path.
        ASSERT_TRUE(dir.isValid());
        // Both paths end in a slash because file names are appended to them as they are.
        root = dir.path() + "/skins/";
        skin = root + "one/";
        loader.setSkinsRoot(root);
    }
    // One element file in the skin folder.
    void element(const QString &name, const QByteArray &text) { writeText(skin + name, text); }

    QTemporaryDir dir;
    QString root, skin;
    RecordingLoader loader;
};

// Returns the zones an element has in the order of kNineZoneNames, not in the order they were
// made, so expected lists must follow that order too. Zones with other names, such as "corner",
// are left out.
QStringList zoneList(const TWidgetSkin *e)
{
    QStringList out;
    for (const char *n : kNineZoneNames)
        if (e->zone(QLatin1String(n)))
            out << QLatin1String(n);
    return out;
}

} // namespace

TEST(SkinIni, ValuesKeepTheirBlanksAndCommas)
{
    SkinIniFile ini;
    // Section A appears twice and is merged: k1 keeps its first place among the keys but takes the
    // later value, and k0 comes after k2. The line without an equals sign yields no key.
    ini.parse("; comment\n[A]\nk1 = a, b ,c\r\nk2=\"x, y\"\n# other\n[B]\nk1=1\n[A]\nk0=z\nk1=last\n"
              "toolbar/files_on_pc=pic.png\nnoequals\n");
    EXPECT_EQ(ini.keys("A"), QStringList({"k1", "k2", "k0", "toolbar/files_on_pc"}));
    EXPECT_EQ(ini.value("A", "k1"), "last");
    EXPECT_EQ(splitSkinFields(" a, b ,c"), QStringList({" a", " b ", "c"}));
    // The quotes are gone from the value, yet they do not protect the comma: the text still splits
    // in two, and the blank before y stays.
    EXPECT_EQ(splitSkinFields(ini.value("A", "k2")), QStringList({"x", " y"}));
    // Empty fields count, even the one after the last comma. This matters because element lines
    // are accepted or refused by their number of fields.
    EXPECT_EQ(splitSkinFields("1,,2,"), QStringList({"1", "", "2", ""}));
    EXPECT_EQ(ini.value("A", "toolbar/files_on_pc"), "pic.png");
    EXPECT_EQ(ini.value("B", "k1"), "1");
    EXPECT_FALSE(ini.contains("a", "k1")); // sections compare exactly
    EXPECT_TRUE(ini.keys("missing").isEmpty());

    // A byte order mark in front of the first section must not hide that section.
    ini.parse("\xEF\xBB\xBF[IMAGES]\r\nname=pic.png\r\n");
    EXPECT_EQ(ini.value("IMAGES", "name"), "pic.png");
}

// The centre rectangle of a 30x20 picture gives the nine zones; 1-pixel strips are not made.
TEST_F(SkinFiles, ZoneTableFromInitRectangle)
{
    writeFlat(skin + "p.png", 30, 20, Qt::red);
    // The init fields are x, y, width, height, picture and flag. Columns are x, width and 30 - x -
    // width wide; rows are y, height and 20 - y - height high. "5,4,24,12" gives columns 5, 24 and
    // 1, so the right column is dropped; "5,0,20,19" gives rows 0, 19 and 1, so only the middle
    // row is left. A missing picture has no size, so nothing remains to the right of or below the
    // centre.
    struct Case
    {
        const char *init;
        QStringList zones;
        // 1 is the mode that SCALE gives in a [ZONES] line and 2 the one TILE gives. Only "true",
        // in any letter case shown, selects 1; "yes", "1" and " true" with its blank give 2.
        int mode;
    } cases[] = {
        {"5,4,20,12,p.png,true",
         {"up-left", "up", "up-right", "left", "center", "right", "down-left", "down", "down-right"},
         1},
        {"0,4,20,12,p.png,TRUE", {"up", "up-right", "center", "right", "down", "down-right"}, 1},
        {"1,4,20,12,p.png,True", {"up", "up-right", "center", "right", "down", "down-right"}, 1},
        {"5,4,24,12,p.png,yes", {"up-left", "up", "left", "center", "down-left", "down"}, 2},
        {"5,0,20,19,p.png,1", {"left", "center", "right"}, 2},
        {"5,4,20,12,p.png, true",
         QStringList{"up-left", "up", "up-right", "left", "center", "right", "down-left", "down",
                     "down-right"},
         2},
        {"5,4,1,12,p.png,true", {"up-left", "up-right", "left", "right", "down-left", "down-right"}, 1},
        {"5,4,20,12,nopicture.png,true", {"up-left", "up", "left", "center"}, 1},
    };
    int n = 0;
    for (const Case &c : cases) {
        // Each case gets its own element name, so no case meets an element loaded before it; e0 is
        // looked at again after the loop.
        const QString name = QString("e%1").arg(n++);
        element(name + ".skn", QByteArray("[ZONEINITBYRECT]\ninit=") + c.init + "\n");
        loader.setSkinName("one");
        loader.loadSkinElement(skin, name + ".skn");
        const TWidgetSkin *e = loader.elements().value(name);
        ASSERT_TRUE(e) << c.init;
        EXPECT_EQ(zoneList(e), c.zones) << c.init;
        for (const QString &z : c.zones)
            EXPECT_EQ(e->zone(z)->mode, c.mode) << c.init << " " << z.toStdString();
    }
    const TWidgetSkin *e = loader.elements().value("e0");
    EXPECT_EQ(e->zone("up-left")->source, QRect(0, 0, 5, 4));
    EXPECT_EQ(e->zone("up")->source, QRect(5, 0, 20, 4));
    EXPECT_EQ(e->zone("up-right")->source, QRect(25, 0, 5, 4));
    EXPECT_EQ(e->zone("center")->source, QRect(5, 4, 20, 12));
    // The last column starts at 5 + 20 = 25 and the last row at 4 + 12 = 16. The size rectangle
    // keeps only the extent and starts at 0,0.
    EXPECT_EQ(e->zone("down-right")->source, QRect(25, 16, 5, 4));
    EXPECT_EQ(e->zone("down-right")->size, QRect(0, 0, 5, 4));
    EXPECT_FALSE(e->zone("center")->picture.isNull());
    // A picture that cannot be found is not a format fault: the last case names one, and still
    // nobody was asked.
    EXPECT_TRUE(loader.asked.isEmpty());
}

TEST_F(SkinFiles, ZonesSectionModesAndFieldCounts)
{
    writeFlat(skin + "p.png", 10, 10, Qt::red);
    // Eight fields are needed: the source's x, y, width and height, the size's width and height,
    // the picture and the mode. Further fields are ignored. The mode is compared without regard to
    // case but in full, so "Tiled" and " SCALE" with its blank both fall to mode 0.
    element("z.skn", "[ZONES]\n"
                     "center=1,2,3,4,5,6,p.png,scale\n"
                     "left=0,0,2,2,2,2,p.png,Tiled\n"
                     "right=0,0,2,2,2,2,p.png, SCALE\n"
                     "up=0,0,2,2,7,8,p.png,TILE,extra,fields\n"
                     "down=0,0,2,2,2,2,p.png\n"
                     "corner=x,0,2,2,2,2,p.png,tile\n");
    loader.setSkinName("one");
    loader.loadSkinElement(skin, "z.skn");
    const TWidgetSkin *e = loader.elements().value("z");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->zone("center")->mode, 1);
    EXPECT_EQ(e->zone("center")->source, QRect(1, 2, 3, 4));
    EXPECT_EQ(e->zone("center")->size, QRect(0, 0, 5, 6));
    EXPECT_EQ(e->zone("left")->mode, 0);
    EXPECT_EQ(e->zone("right")->mode, 0);
    EXPECT_EQ(e->zone("up")->mode, 2);
    EXPECT_EQ(e->zone("up")->size, QRect(0, 0, 7, 8));
    EXPECT_FALSE(e->zone("down"));                           // 7 fields: skipped
    EXPECT_EQ(e->zone("corner")->source, QRect(0, 0, 2, 2)); // not a number counts as 0
    // The file is reported once, by its name without the folder, and its other zones are kept.
    EXPECT_EQ(loader.asked, QStringList({"z.skn"}));
}

TEST_F(SkinFiles, InitLineWinsOverZonesAndParametersAndImagesAreRead)
{
    writeFlat(skin + "p.png", 10, 10, Qt::red);
    writeFlat(skin + "icon.png", 4, 4, Qt::blue);
    element("both.skn", "[ZONEINITBYRECT]\ninit=2,2,6,6,p.png,true\n"
                        "[ZONES]\nextra=0,0,2,2,2,2,p.png,TILE\n"
                        "[PARAMETERS]\ntext_normal=#ff0000,128,9,iu\nsize_hint=0,30\n"
                        "[IMAGES]\nicon=icon.png\nnone=absent.png\n");
    loader.setSkinName("one");
    loader.loadSkinElement(skin, "both.skn");
    const TWidgetSkin *e = loader.elements().value("both");
    ASSERT_TRUE(e);
    // The init line alone decides the zones here. With 2,2,6,6 on a 10x10 picture each direction
    // splits into 2, 6 and 2, which gives all nine, and the [ZONES] line is passed over.
    EXPECT_FALSE(e->zone("extra"));
    EXPECT_EQ(zoneList(e).size(), 9);
    EXPECT_EQ(e->parameter("text_normal"), QStringList({"#ff0000", "128", "9", "iu"}));
    EXPECT_TRUE(e->parameter("absent").isEmpty());
    ASSERT_TRUE(e->image("icon"));
    EXPECT_EQ(e->image("icon")->size(), QSize(4, 4));
    // hasImage tells that the element names a picture, image whether there is one to draw. A
    // caller has to check the pointer even when hasImage is true.
    EXPECT_TRUE(e->hasImage("none"));
    EXPECT_FALSE(e->image("none"));
}

TEST_F(SkinFiles, ElementNameIsTheCompleteBaseName)
{
    element("a.b.skn", "[PARAMETERS]\nx=1\n");
    element("search_button.skn", "[PARAMETERS]\nx=1\n");
    element("UPPER.SKN", "[PARAMETERS]\nx=1\n"); // not an element file: names are exact
    loader.setSkinName("one");
    loader.loadSkinElements();
    // Only the last suffix is cut off, so "a.b.skn" becomes "a.b" and not "a".
    EXPECT_EQ(loader.elements().names(), QStringList({"a.b", "search_button"}));
}

// The shared missingskin is loaded first, so a skin's own one is never read.
TEST_F(SkinFiles, FirstFileOfANameWins)
{
    writeText(root + "missingskin.skn", "[PARAMETERS]\nfrom=shared\n");
    element("missingskin.skn", "[PARAMETERS]\nfrom=skin\n");
    element("button.skn", "[PARAMETERS]\nfrom=button\n");
    loader.loadSkin("one");
    ASSERT_TRUE(loader.skinElement("missingskin"));
    EXPECT_EQ(loader.skinElement("missingskin")->parameter("from"), QStringList({"shared"}));
    EXPECT_EQ(loader.skinElement("button")->parameter("from"), QStringList({"button"}));
    // An unknown name falls back to missingskin.
    EXPECT_EQ(loader.skinElement("nothing"), loader.skinElement("missingskin"));
}

TEST_F(SkinFiles, MissingFolderGivesMissingskinOrNothing)
{
    writeText(root + "missingskin.skn", "[PARAMETERS]\nfrom=shared\n");
    loader.loadSkin("absent");
    // The one element is the shared missingskin, which loads although the skin's folder does not
    // exist; the lookup of "button" below is answered by it.
    EXPECT_EQ(loader.elements().count(), 1);
    EXPECT_TRUE(loader.skinElement("button"));

    QSkinLoader bare;
    bare.setSkinsRoot(dir.path() + "/nowhere");
    bare.loadSkin("one");
    // With no missingskin either, the fallback has nothing to give and the result is null, so
    // callers must be ready for that.
    EXPECT_FALSE(bare.skinElement("button"));
}

// Each picture is read from disk once; a name of images.ini is never read elsewhere.
TEST_F(SkinFiles, PicturesAreLoadedOnce)
{
    writeFlat(skin + "shared.png", 6, 6, Qt::green);
    writeFlat(skin + "listed.png", 6, 6, Qt::red);
    writeFlat(skin + "named.png", 6, 6, Qt::blue); // same name as the list's key
    writeFlat(skin + "broken.png", 1, 1, Qt::red);
    // The picture just written is replaced by text, so the file exists but cannot be decoded.
    writeText(skin + "broken.png", "not a picture");
    writeText(skin + "images.ini", "[IMAGES]\nnamed.png=listed.png\nbad=broken.png\n"
                                   "toolbar/mouseover/email=listed.png\n[OTHER]\nx=shared.png\n");
    element("a.skn", "[IMAGES]\ni=shared.png\nj=named.png\n");
    element("b.skn", "[IMAGES]\ni=shared.png\nk=bad\nguessed=shared\nupper=SHARED.PNG\n");
    loader.loadSkin("one");
    const TWidgetSkin *a = loader.skinElement("a");
    const TWidgetSkin *b = loader.skinElement("b");
    ASSERT_TRUE(a && b && a != b);
    ASSERT_TRUE(a->image("i"));
    // Comparing pointers, not pixels, shows that both elements share one loaded picture.
    EXPECT_EQ(a->image("i"), b->image("i"));
    EXPECT_EQ(loader.images().find("shared.png"), a->image("i"));
    ASSERT_TRUE(a->image("j"));
    // Red proves that "named.png" was taken as a key of the list, which leads to listed.png, and
    // not as the blue file of the same name.
    EXPECT_EQ(a->image("j")->toImage().pixelColor(2, 2), QColor(Qt::red));
    // A listed picture that fails to load is kept as an empty one.
    ASSERT_TRUE(b->image("k"));
    EXPECT_TRUE(b->image("k")->isNull());
    // Names are exact: no guessed suffix, no other letter case.
    EXPECT_FALSE(b->image("guessed"));
    EXPECT_FALSE(b->image("upper"));
    EXPECT_TRUE(loader.images().find("toolbar/mouseover/email"));
    EXPECT_FALSE(loader.images().find("Toolbar/Mouseover/Email"));
    EXPECT_FALSE(loader.images().find("x"));
    // Three keys come from the list, and "shared.png" joins under its own name when an element
    // asks for it. Failed lookups such as "guessed" add no entry, and neither does the [OTHER]
    // section.
    EXPECT_EQ(loader.images().count(), 4);
}

TEST_F(SkinFiles, FaultyFileIsReportedOnceAndNoSilencesTheRest)
{
    writeFlat(skin + "p.png", 10, 10, Qt::red);
    // An init line needs exactly six fields. This one has five, the next file's has seven, and
    // both are refused.
    element("five.skn", "[ZONEINITBYRECT]\ninit=1,1,5,5,p.png\n[PARAMETERS]\nkept=1\n");
    element("seven.skn", "[ZONEINITBYRECT]\ninit=1,1,5,5,p.png,true,x\n");
    writeText(root + "missingskin.skn", "[ZONEINITBYRECT]\ninit=1,1\n");
    loader.loadSkin("one");
    // The order is that of loading, with the shared missingskin ahead of the skin's own files.
    EXPECT_EQ(loader.asked, QStringList({"missingskin.skn", "five.skn", "seven.skn"}));
    const TWidgetSkin *five = loader.skinElement("five");
    ASSERT_TRUE(five);
    EXPECT_TRUE(five->zoneNames().isEmpty());
    // A refused init line costs the element its zones only; the sections after it are still read.
    EXPECT_EQ(five->parameter("kept"), QStringList({"1"}));

    RecordingLoader silenced;
    silenced.setSkinsRoot(root);
    // This is the reply to the error question. After the first "no" showSkinErrors is off, so the
    // two later faulty files load without a question.
    silenced.answer = false;
    silenced.loadSkin("one");
    EXPECT_EQ(silenced.asked, QStringList({"missingskin.skn"}));
    EXPECT_FALSE(silenced.showSkinErrors());
    EXPECT_TRUE(silenced.skinElement("seven"));
}

// A skin name from the settings never leads out of the skins folder.
TEST_F(SkinFiles, SkinNameStaysInsideTheSkinsFolder)
{
    writeText(dir.path() + "/outside/evil.skn", "[PARAMETERS]\nx=1\n");
    for (const QString &bad :
         QStringList{"", ".", "..", "../outside", "a/b", "..\\outside", QString("a") + QChar(0)})
        EXPECT_TRUE(QSkinLoader::skinFolderFor(root, bad).isEmpty()) << bad.toStdString();
    EXPECT_EQ(QSkinLoader::skinFolderFor(root, "default"), root + "default/");
    // A root without a closing slash gets one, and a dot inside a name is allowed; only "." and
    // ".." as whole names are refused.
    EXPECT_EQ(QSkinLoader::skinFolderFor(dir.path() + "/skins", "x.y"), root + "x.y/");
    EXPECT_FALSE(loader.loadSkin("../outside"));
    // The collection is asked directly, because skinElement would answer an unknown name with
    // missingskin if one were loaded.
    EXPECT_FALSE(loader.elements().value("evil"));
}

// Picture names in "images.ini" and in element files never reach a picture outside the
// skin folder: not by "..", not by an absolute name, not through a link.
TEST_F(SkinFiles, PictureNamesStayInsideTheSkinFolder)
{
    writeFlat(skin + "sub/inside.png", 4, 4, Qt::green);
    writeFlat(dir.path() + "/secret.png", 4, 4, Qt::red);
    ASSERT_TRUE(QFile::link(dir.path() + "/secret.png", skin + "link.png"));
    const QString absolute = dir.path() + "/secret.png";
    // "round" contains ".." but ends inside the skin folder and must load, so the decision rests
    // on where a path leads, not on how it is spelt.
    writeText(skin + "images.ini", ("[IMAGES]\nin=sub/inside.png\nup=../../secret.png\nabs=" + absolute +
                                    "\nlinked=link.png\nround=sub/../sub/inside.png\n")
                                       .toUtf8());
    element("e.skn", ("[IMAGES]\nok=sub/inside.png\nup=../../secret.png\nabs=" + absolute +
                      "\nlinked=link.png\n[ZONES]\nz=0,0,2,2,2,2,../../secret.png,SCALE\n")
                         .toUtf8());
    loader.loadSkin("one");
    QImageCollection &images = loader.images();
    ASSERT_TRUE(images.find("in"));
    EXPECT_FALSE(images.find("in")->isNull());
    ASSERT_TRUE(images.find("round"));
    EXPECT_FALSE(images.find("round")->isNull());
    // A refused entry of the list stays as an empty picture under its key. In an element file the
    // same names give a null pointer instead, and a zone is made with an empty picture.
    for (const char *key : {"up", "abs", "linked"}) {
        ASSERT_TRUE(images.find(key)) << key;
        EXPECT_TRUE(images.find(key)->isNull()) << key;
    }
    const TWidgetSkin *e = loader.skinElement("e");
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->image("ok"));
    EXPECT_FALSE(e->image("up"));
    EXPECT_FALSE(e->image("abs"));
    EXPECT_FALSE(e->image("linked"));
    ASSERT_TRUE(e->zone("z"));
    EXPECT_TRUE(e->zone("z")->picture.isNull());

    // The content folder's parts are checked the same way as a skin name.
    for (const QString &bad : QStringList{"", "..", "../en", "en/../..", "x\\y"})
        EXPECT_FALSE(QSkinLoader::isPlainFolderName(bad)) << bad.toStdString();
    EXPECT_TRUE(QSkinLoader::isPlainFolderName("en"));
}

TEST_F(SkinFiles, ContentImages)
{
    const QString list = dir.path() + "/content/images.ini";
    writeFlat(dir.path() + "/c/one.png", 3, 3, Qt::red);
    writeFlat(dir.path() + "/c/three.png", 3, 3, Qt::red);
    loader.loadContentImages(list);
    EXPECT_FALSE(loader.contentImagesLoaded());

    // Paths are taken as written, not relative to the list's folder.
    writeText(list, QString("[IMAGES]\none=%1/c/one.png\ntwo=%1/c/missing.png\nthree=%1/c/three.png\n")
                        .arg(dir.path())
                        .toUtf8());
    // Entries are read in the order of the list, and the first missing picture ends the loading:
    // "one" is in, "three" is not reached. The loaded flag stays false until a list goes through
    // completely.
    loader.loadContentImages(list);
    EXPECT_FALSE(loader.contentImagesLoaded());
    EXPECT_TRUE(loader.contentImages().find("one"));
    EXPECT_FALSE(loader.contentImages().find("three"));

    writeText(list, QString("[IMAGES]\nthree=%1/c/three.png\n").arg(dir.path()).toUtf8());
    loader.loadContentImages(list);
    EXPECT_TRUE(loader.contentImagesLoaded());
    EXPECT_TRUE(loader.contentImages().find("three"));
}

// Numbers from a skin file are bounded: huge values neither overflow nor hang painting.
TEST_F(SkinFiles, HugeNumbersAreBounded)
{
    writeFlat(skin + "p.png", 10, 10, Qt::red);
    // These are the largest 32-bit integers, so adding x and width unbounded would overflow.
    element("huge.skn", "[ZONEINITBYRECT]\ninit=2147483647,2147483647,2147483647,2147483647,p.png,true\n");
    element("tiles.skn", "[ZONES]\ncenter=0,0,2147483647,2147483647,2147483647,2147483647,p.png,TILE\n"
                         "left=-2147483648,0,-5,3,2,2,p.png,TILE\n");
    loader.setSkinName("one");
    loader.loadSkinElements();
    ASSERT_TRUE(loader.skinElement("huge"));
    EXPECT_TRUE(loader.skinElement("huge")->zone("up-left"));
    const TWidgetSkin *tiles = loader.skinElement("tiles");
    ASSERT_TRUE(tiles && tiles->zone("center"));
    // Lengths are cut to 1 << 20, which is 1048576 pixels.
    EXPECT_EQ(tiles->zone("center")->source.width(), 1 << 20);
    QSkinnedPanel panel;
    panel.resize(50, 40);
    panel.setNormalSkin(loader.skinElement("tiles"));
    panel.setStateSkin(loader.skinElement("huge"), 1);
    QImage img(panel.size(), QImage::Format_ARGB32);
    // The painter is declared after the image so that it is destroyed first; a QPainter must not
    // outlive the device it paints on.
    QPainter p(&img);
    panel.paintZones(&p);
    panel.setState(1);
    // No pixel is compared. The check is that painting returns in both states, first with the
    // tiled element and then with the huge one.
    panel.paintZones(&p);
}
