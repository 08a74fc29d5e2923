// The skins and pictures that the build draws: every element name the home panel asks
// for, pictures that match their zones, distinct flat colours in "testflat", and the
// compiled-in pictures.

#include "skin/skinloader.h"
#include "skin/skinnedwidget.h"
#include "skin/skinpictures.h"
#include "tests/common/testutil.h"
#include "tests/skin/skintest.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QSet>

namespace {

// The elements of the home panel's widgets, and "main_background".
const QStringList &homePanelElements()
{
    // Built once by the lambda on the first call; later calls return the same list.
    static const QStringList names = [] {
        QStringList n = {"transparent",
                         "toolbar",
                         "toolbar_logo",
                         "searchbar",
                         "search_divider",
                         "filterbar",
                         "filter_divider",
                         "filter_button",
                         "filter_button_checked",
                         "filter_button_disabled",
                         "filter_counter",
                         "filter_counter_disabled",
                         "tool_button",
                         "tool_button_checked",
                         "content&infochannelbutton",
                         "statusbar",
                         "web_bar",
                         "web_urltitle",
                         "web_url",
                         "main_background"};
        // Each base name gives four elements: the plain name and its pressed, checked and disabled
        // forms.
        for (const char *b :
             {"search_button", "new_search_button", "preview_button", "print_button", "help_button"})
            n << QString(b) << QString(b) + "_pressed" << QString(b) + "_checked" << QString(b) + "_disabled";
        // Here the normal state has a suffix of its own, so "web_back" gives "web_back_button"
        // beside "web_back_pressed", and no element is called just "web_back".
        for (const char *w : {"web_forward", "web_back", "web_stop", "web_refresh", "web_print"})
            n << QString(w) + "_button" << QString(w) + "_pressed" << QString(w) + "_checked"
              << QString(w) + "_disabled";
        return n;
    }();
    return names;
}

// Picture names of the filter bar. The test looks each one up in the normal, mouse-over and
// disabled folders.
const char *const kGroups[] = {"msword", "msexcel",     "msppoint",    "office",  "txt",       "pix", "sound",
                               "video",  "files_plain", "mail_attach", "archive", "file_name", "all"};

// The skins are read from a folder under the test binaries' directory, so they have to be there
// before these tests run.
QString skinsRoot()
{
    return testutil::binDir() + "/skins";
}

// The parameter is the skin's folder name, and the test body runs once for each name given to the
// suite below.
class GeneratedSkin : public ::testing::TestWithParam<const char *>
{
};

} // namespace

// Goes from the outside in: the skin must load without complaint, then hold the named elements and
// pictures, and at last every element it has is checked for zones and icons that fit together. The
// last part also covers elements that are not in the home panel's list.
TEST_P(GeneratedSkin, HoldsEveryElementAndImageOfTheHomePanel)
{
    // Load errors that would open a box are collected in a list instead, so the run cannot block
    // and the file names can be shown on failure.
    skintest::RecordingLoader loader;
    loader.setSkinsRoot(skinsRoot());
    // Loading has to succeed before going on, as all later checks read from the loaded skin.
    ASSERT_TRUE(loader.loadSkin(GetParam()));
    EXPECT_TRUE(loader.asked.isEmpty()) << loader.asked.join(",").toStdString();
    for (const QString &name : homePanelElements())
        EXPECT_TRUE(loader.elements().value(name)) << name.toStdString();
    EXPECT_TRUE(loader.elements().value("missingskin"));

    QStringList images = {"toolbar/files_on_pc", "toolbar/email", "toolbar/mouseover/files_on_pc",
                          "toolbar/mouseover/email"};
    // Thirteen groups in three folders, with the four toolbar pictures above, make 43 names.
    for (const char *g : kGroups)
        images << QString("filterbar/%1").arg(g) << QString("filterbar/mouseover/%1").arg(g)
               << QString("filterbar/disabled/%1").arg(g);
    for (const QString &name : images) {
        const QPixmap *p = loader.images().find(name);
        // Stops the test on a missing picture, because the next line uses the pointer.
        ASSERT_TRUE(p) << name.toStdString();
        EXPECT_FALSE(p->isNull()) << name.toStdString();
    }

    TWidgetSkin *background = loader.skinElement("main_background");
    // Only the number of values is checked here, not what they hold.
    EXPECT_GE(background->parameter("text_searchbar").size(), 3);
    EXPECT_GE(background->parameter("text_statusbar").size(), 3);

    // Pictures and zones agree: every zone lies inside its picture, every icon parameter
    // names a picture of its element.
    for (const QString &name : loader.elements().names()) {
        const TWidgetSkin *e = loader.elements().value(name);
        // ContrastDiffersFromDefault reads this zone without checking the pointer, so a skin
        // without it would crash that test.
        EXPECT_TRUE(e->zone("center")) << name.toStdString();
        for (const QString &z : e->zoneNames()) {
            const TSkinZone *zone = e->zone(z);
            // Checked first, since a null picture has an empty rectangle and the bounds check
            // after it would say little.
            ASSERT_FALSE(zone->picture.isNull()) << name.toStdString();
            // The source rectangle is the part of the picture that belongs to the zone. One that
            // reached past the edge would take in pixels that do not exist.
            EXPECT_TRUE(zone->picture.rect().contains(zone->source))
                << name.toStdString() << " " << z.toStdString();
        }
        for (const char *icon : {"icon", "icon_mouseover", "icon_disabled"}) {
            // Icons are optional, so an element without this parameter is skipped. If it is given,
            // it must have exactly one value, and that value is looked up among the element's own
            // pictures.
            const QStringList f = e->parameter(icon);
            if (f.isEmpty())
                continue;
            ASSERT_EQ(f.size(), 1);
            ASSERT_TRUE(e->image(f[0])) << name.toStdString() << " " << icon;
            EXPECT_FALSE(e->image(f[0])->isNull());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Skins, GeneratedSkin, ::testing::Values("default", "contrast", "testflat"));

// "testflat" paints every element in its own flat colour, never the missing-skin magenta.
TEST(GeneratedSkins, TestflatHasOneDistinctColourPerElement)
{
    QSkinLoader loader;
    loader.setSkinsRoot(skinsRoot());
    ASSERT_TRUE(loader.loadSkin("testflat"));
    // Centre colours met so far. Each element is compared with those before it, which is enough to
    // find any repeat among the 60 names.
    QSet<QRgb> seen;
    for (const QString &name : homePanelElements()) {
        // A new panel for each element, so nothing of the previous skin can show through.
        QSkinnedPanel panel;
        panel.resize(60, 50);
        panel.setNormalSkin(loader.skinElement(name));
        QImage img(panel.size(), QImage::Format_ARGB32);
        // Starting from transparent makes an unpainted centre fail the alpha check below, as its
        // alpha would be 0 and not 255.
        img.fill(Qt::transparent);
        QPainter p(&img);
        // Painted straight into the image, so the panel never has to be shown.
        panel.paintZones(&p);
        // The painter is ended before the pixels are read.
        p.end();
        const QRgb centre = img.pixel(30, 25);
        EXPECT_EQ(qAlpha(centre), 255) << name.toStdString();
        // The mask drops the alpha byte, leaving red, green and blue to compare with magenta. An
        // element missing from the skin would get that colour from the loader.
        EXPECT_NE(centre & 0xffffff, 0xff00ffu) << name.toStdString();
        EXPECT_FALSE(seen.contains(centre)) << name.toStdString();
        seen.insert(centre);
    }
    // The missing-skin element is magenta.
    QSkinnedPanel missing;
    missing.resize(10, 10);
    missing.setNormalSkin(loader.skinElement("no such element"));
    QImage img(missing.size(), QImage::Format_ARGB32);
    QPainter p(&img);
    missing.paintZones(&p);
    p.end();
    // qRgb sets alpha to 255, so this also checks that the magenta is opaque.
    EXPECT_EQ(img.pixel(5, 5), qRgb(255, 0, 255));
}

// The two real skins differ: a skin switch shows.
TEST(GeneratedSkins, ContrastDiffersFromDefault)
{
    // Two loaders keep both skins loaded at the same time, so their pictures can be compared
    // directly.
    QSkinLoader a, b;
    a.setSkinsRoot(skinsRoot());
    b.setSkinsRoot(skinsRoot());
    ASSERT_TRUE(a.loadSkin("default"));
    ASSERT_TRUE(b.loadSkin("contrast"));
    const QImage da = a.skinElement("searchbar")->zone("center")->picture.toImage();
    const QImage db = b.skinElement("searchbar")->zone("center")->picture.toImage();
    // One sample pixel is compared, so the two skins have to differ at this very point of the
    // search bar's centre picture.
    EXPECT_NE(da.pixel(2, 2), db.pixel(2, 2));
}

// Loads each picture by its resource path. A name that is not compiled in, or data that Qt cannot
// decode, gives a null pixmap.
TEST(GeneratedSkins, CompiledInPictures)
{
    // Called before the first lookup, so that the pictures are in place when the paths are
    // resolved.
    initSkinPictures();
    const char *const paths[] = {"entities/person.png",
                                 "entities/organization.png",
                                 "entities/location.png",
                                 "entities/website.png",
                                 "entities/email.png",
                                 "entities/phone.png",
                                 "chevron_left.png",
                                 "chevron_left_active.png",
                                 "chevron_right.png",
                                 "chevron_right_active.png",
                                 "next_norm.png",
                                 "prev_norm.png",
                                 "next_dis.png",
                                 "prev_dis.png",
                                 "clock.png",
                                 "TreeView/comp_network_16.png",
                                 "TreeView/folder_closed_16.png",
                                 "TreeView/folder_opened_16.png",
                                 "TreeView/folder_opened_shared_16.png",
                                 "TreeView/hard_disk_16.png",
                                 "TreeView/hard_disk_network_16.png",
                                 "TreeView/network_neigb_16.png",
                                 "NetworkAliases/16/01_alias_local_16.png",
                                 "NetworkAliases/16/02_alias_global_16.png",
                                 "NetworkAliases/16/03_alias_both_16.png",
                                 "index_wizard_step_00.bmp",
                                 "index_wizard_step_01.bmp",
                                 "index_wizard_step_02.bmp",
                                 "index_wizard_step_03.bmp",
                                 "ico_background_indexer.png",
                                 "logo.png",
                                 "leftPanel/active_icon_left_toolbar_bg.png",
                                 "leftPanel/icons24_folder.png",
                                 "leftPanel/icons24_datacloud.png",
                                 "leftPanel/icons24_adv_search.png",
                                 "leftPanel/icons24_query_builder.png",
                                 "leftPanel/mouse_over/icons24_folder.png",
                                 "leftPanel/mouse_over/icons24_datacloud.png",
                                 "leftPanel/mouse_over/icons24_adv_search.png",
                                 "leftPanel/mouse_over/icons24_query_builder.png"};
    // A failed check does not end the loop, so one run names all the pictures that do not load.
    for (const char *p : paths) {
        const QPixmap pic(QString(":/Resources/") + p);
        EXPECT_FALSE(pic.isNull()) << p;
    }
    EXPECT_EQ(QPixmap(":/Resources/clock.png").size(), QSize(16, 16));
    // The path is written with a second slash here and must lead to the same picture as the form
    // used in the loop. The logo has a least size only, while the clock icon must be exactly 16 by
    // 16.
    EXPECT_GE(QPixmap("://Resources/logo.png").width(), 554);
    EXPECT_GE(QPixmap("://Resources/logo.png").height(), 73);
}
