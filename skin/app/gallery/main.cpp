// Shows the skinned widgets of one skin in every state and saves the window as a PNG:
//   trx-skingallery [--skin NAME] [--skins FOLDER] [--out FILE.png]
// Without --out the window stays open.

#include "skin/sidetabs.h"
#include "skin/skinloader.h"
#include "skin/skinnedbutton.h"
#include "skin/skinpictures.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// Builds the window from one skin. The skin must be loaded before build runs, and build must set
// root before it calls the helpers, since panel and button pass root on to their widgets.
struct Gallery
{
    // Widgets receive pointers obtained from this loader, so main deletes the window while the
    // gallery still exists.
    QSkinLoader skin;
    QSkinnedPanel *root = nullptr;

    TWidgetSkin *el(const QString &name) { return skin.skinElement(name); }

    // Sets the normal element only; panels in this window have no other state.
    QSkinnedPanel *panel(const QString &element, QWidget *parent)
    {
        auto *p = new QSkinnedPanel(root, parent);
        p->setNormalSkin(el(element));
        return p;
    }

    // A button with its four state elements (a base name and the suffixes of its row).
    QSkinnedButton *button(const QString &caption, int mode, const QStringList &elements, QWidget *parent,
                           bool embossed = false)
    {
        // The list must hold four names in the order normal, pressed, checked, disabled. They are
        // read by index without a check, so a shorter list is an error.
        auto *b = new QSkinnedButton(QString(), caption, mode, root, parent, el(elements[0]),
                                     Qt::WindowFlags(), embossed);
        b->setPressedSkin(el(elements[1]));
        b->setCheckedSkin(el(elements[2]));
        b->setDisabledSkin(el(elements[3]));
        // The size hint becomes the lower limit, so a layout can stretch the button but not
        // squeeze it.
        b->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
        return b;
    }
    QSkinnedButton *filterButton(const QString &group, QWidget *parent)
    {
        // The normal element also serves as the pressed one. The group name selects three icons:
        // "pix" gives "filterbar/pix", "filterbar/mouseover/pix" and "filterbar/disabled/pix".
        auto *b = button(
            QString(), 2,
            {"filter_button", "filter_button", "filter_button_checked", "filter_button_disabled"}, parent);
        b->setIcons(skin.images().find("filterbar/" + group),
                    skin.images().find("filterbar/mouseover/" + group),
                    skin.images().find("filterbar/disabled/" + group));
        return b;
    }
    QSkinnedButton *counter(const QString &text, QWidget *parent)
    {
        // Three of the four states share one element; only the disabled state has its own.
        return button(text, 2,
                      {"filter_counter", "filter_counter", "filter_counter", "filter_counter_disabled"},
                      parent);
    }
    QSkinnedButton *toolButton(const QString &caption, const QString &item, QWidget *parent)
    {
        // Only the checked state has its own element. No third icon is passed, where filterButton
        // gives one from its disabled folder.
        auto *b = button(caption, 0, {"tool_button", "tool_button", "tool_button_checked", "tool_button"},
                         parent, true);
        b->setMinimumWidth(110);
        b->setIcons(skin.images().find("toolbar/" + item), skin.images().find("toolbar/mouseover/" + item),
                    nullptr);
        return b;
    }
    // For elements whose base name is not itself an element: "web_back" gives "web_back_button",
    // "web_back_pressed", "web_back_checked" and "web_back_disabled".
    static QStringList four(const QString &base, const QString &normalSuffix = "_button")
    {
        return {base + normalSuffix, base + "_pressed", base + "_checked", base + "_disabled"};
    }
    // For elements whose base name is already the normal one: "search_button" gives
    // "search_button", "search_button_pressed" and so on. Mixing this up with four asks for the
    // wrong normal element.
    static QStringList fourButton(const QString &base)
    {
        return {base, base + "_pressed", base + "_checked", base + "_disabled"};
    }

    QLabel *label(const QString &text, QWidget *parent, const char *style = "text_searchbar")
    {
        auto *l = new QLabel(text, parent);
        // The text style is always looked up in the main background element, whichever panel the
        // label sits on.
        applySkinTextStyle(el("main_background"), style, l);
        return l;
    }

    QWidget *build();
};

// Skinned panels take their height from their layout's minimum size.
void fit(QLayout *l)
{
    l->setSizeConstraint(QLayout::SetMinimumSize);
}

// Shows the mouse-over look without a real pointer. sendEvent delivers at once and does not take
// ownership, so the event can live on the stack.
void hover(QWidget *w)
{
    QEvent e(QEvent::Enter);
    QApplication::sendEvent(w, &e);
}

// Stacks the bars and the state table from top to bottom in one column. The result has no parent
// and belongs to the caller; deleting it deletes the widgets inside.
QWidget *Gallery::build()
{
    // Has to come first: the helpers below hand this panel to the widgets they create. It gets no
    // root itself, as it is the root.
    root = new QSkinnedPanel(nullptr, nullptr);
    root->setNormalSkin(el("main_background"));
    auto *outer = new QVBoxLayout(root);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    fit(outer);

    // Toolbar: the two built-in items and the logo.
    auto *toolbar = panel("toolbar", root);
    auto *tl = new QHBoxLayout(toolbar);
    tl->setSpacing(1);
    fit(tl);
    auto *files = toolButton(QApplication::translate("Gallery", "Files on PC"), "files_on_pc", toolbar);
    // One item is checked and the other is not, so the toolbar shows both looks.
    files->setChecked(true);
    tl->addWidget(files);
    tl->addWidget(toolButton(QApplication::translate("Gallery", "E-mails"), "email", toolbar));
    tl->addStretch();
    tl->addWidget(panel("toolbar_logo", toolbar));
    outer->addWidget(toolbar);

    // Search bar.
    auto *search = panel("searchbar", root);
    auto *sl = new QHBoxLayout(search);
    sl->setContentsMargins(38, 6, 12, 6);
    sl->setSpacing(5);
    fit(sl);
    sl->addWidget(label(QApplication::translate("Gallery", "Search for:"), search));
    auto *combo = new QComboBox(search);
    combo->setEditable(true);
    combo->setFrame(false);
    combo->setMinimumWidth(260);
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    combo->setEditText("annual report 2026");
    sl->addWidget(combo, 1);
    sl->addSpacing(10);
    auto *find = button(QApplication::translate("Gallery", "Find"), 4, fourButton("search_button"), search);
    sl->addWidget(find);
    auto *stop = button(QApplication::translate("Gallery", "Stop"), 4, fourButton("search_button"), search);
    stop->setEnabledState(false);
    sl->addWidget(stop);
    // A divider is a button with a normal element only. The empty names are there because button
    // reads four entries.
    auto *divider = button(QString(), 0, {"search_divider", "", "", ""}, search);
    sl->addWidget(divider);
    for (const char *b : {"new_search_button", "preview_button", "print_button", "help_button"})
        sl->addWidget(button(QString(), 0, fourButton(b), search));
    outer->addWidget(search);

    // Filter bar: the thirteen groups with their counters and three dividers.
    auto *filter = panel("filterbar", root);
    auto *fl = new QHBoxLayout(filter);
    fl->setSpacing(4);
    fit(fl);
    // A "|" stands for a divider. It takes no number, so n counts the groups only and the samples
    // below do not depend on where the dividers are.
    const char *groups[] = {"msword",  "msexcel",   "msppoint", "|",  "office",      "txt",
                            "pix",     "sound",     "video",    "|",  "files_plain", "mail_attach",
                            "archive", "file_name", "|",        "all"};
    int n = 0;
    for (const char *g : groups) {
        if (QString(g) == "|") {
            fl->addWidget(button(QString(), 0, {"filter_divider", "", "", ""}, filter));
            continue;
        }
        auto *cell = new QVBoxLayout;
        cell->setSpacing(2);
        auto *fb = filterButton(g, filter);
        // Leaves the groups numbered 3 and 8, "office" and "files_plain", unchecked, so both looks
        // appear in the bar.
        fb->setChecked(n % 5 != 3);
        cell->addWidget(fb, 0, Qt::AlignHCenter);
        // Spreads sample counts over the groups, always with two digits: group 0 shows 00, group 1
        // shows 37, group 3 shows 11 (111 modulo 100) and group 11 shows 07. Only the first group
        // is zero, so it alone shows the counter without the non-zero flag.
        auto *c = counter(QString("%1").arg((n * 37) % 100, 2, 10, QChar('0')), filter);
        c->setNonZero((n * 37) % 100 > 0);
        c->updateState();
        cell->addWidget(c, 0, Qt::AlignHCenter);
        fl->addLayout(cell);
        ++n;
    }
    fl->addStretch();
    outer->addWidget(filter);

    // The state table.
    auto *content = panel("content&infochannelbutton", root);
    // Column 0 holds the row titles, columns 1 to 5 the states, column 6 is an empty spacer, and
    // column 7 takes the side tabs and pictures.
    auto *grid = new QGridLayout(content);
    grid->setContentsMargins(24, 16, 24, 16);
    grid->setHorizontalSpacing(22);
    grid->setVerticalSpacing(10);
    fit(grid);
    const QStringList heads = {
        QApplication::translate("Gallery", "normal"), QApplication::translate("Gallery", "mouse over"),
        QApplication::translate("Gallery", "pressed"), QApplication::translate("Gallery", "checked"),
        QApplication::translate("Gallery", "disabled")};
    for (int c = 0; c < heads.size(); ++c)
        grid->addWidget(label(heads[c], content, "text_statusbar"), 0, c + 1, Qt::AlignCenter);
    // A row keeps a function instead of a widget, because each of its five cells needs a button of
    // its own.
    struct RowSpec
    {
        QString title;
        std::function<QSkinnedButton *()> make;
    };
    // The functions capture local variables by reference, so they may only be called before build
    // returns.
    const QList<RowSpec> rows = {
        {"Search", [&] { return button("Find", 4, fourButton("search_button"), content); }},
        {"New search", [&] { return button(QString(), 0, fourButton("new_search_button"), content); }},
        {"Open", [&] { return button(QString(), 0, fourButton("preview_button"), content); }},
        {"Print", [&] { return button(QString(), 0, fourButton("print_button"), content); }},
        {"Help", [&] { return button(QString(), 0, fourButton("help_button"), content); }},
        {"Filter", [&] { return filterButton("pix", content); }},
        {"Counter",
         [&] {
             auto *c = counter("12", content);
             c->setNonZero(true);
             return c;
         }},
        {"Tool", [&] { return toolButton("E-mails", "email", content); }},
        {"Web", [&] { return button(QString(), 0, four("web_back"), content); }},
    };
    int r = 1;
    for (const RowSpec &row : rows) {
        grid->addWidget(label(row.title, content, "text_statusbar"), r, 0);
        // The columns follow the headings: normal, mouse over, pressed, checked, disabled. Mouse
        // over is state 0 plus an Enter event, checked goes through setChecked, and disabled is
        // state 3 plus a disabled widget.
        for (int c = 0; c < 5; ++c) {
            QSkinnedButton *b = row.make();
            static const int states[5] = {0, 0, 1, 2, 3};
            if (c == 3)
                b->setChecked(true);
            else
                b->setState(states[c]);
            if (c == 1)
                hover(b);
            if (c == 4)
                b->setEnabled(false);
            // Comes after all the changes above, so that the button is updated from its final
            // state.
            b->updateState();
            grid->addWidget(b, r, c + 1, Qt::AlignCenter);
        }
        ++r;
    }
    // Side tabs and the compiled-in pictures beside the table.
    auto *side = new ExpandableTabWidget(content);
    for (const char *t : {"folder", "datacloud", "adv_search", "query_builder"}) {
        auto *page = new QLabel(QApplication::translate("Gallery", "side page"));
        page->setAlignment(Qt::AlignCenter);
        // The tab gets its normal picture, its mouse-over picture and the background for the
        // active tab. "folder" becomes "icons24_folder.png" in the two folders.
        side->addIconTab(page, QPixmap(QString(":/Resources/leftPanel/icons24_%1.png").arg(t)),
                         QPixmap(QString(":/Resources/leftPanel/mouse_over/icons24_%1.png").arg(t)),
                         QPixmap(":/Resources/leftPanel/active_icon_left_toolbar_bg.png"));
    }
    side->setMinimumSize(200, 130);
    // The right-hand column is shared out by rows: the tabs take 1 to 4, the small pictures 5 and
    // 6, the indexer picture 7 and 8. The table's nine rows run beside them, so a change here must
    // keep these ranges apart.
    grid->addWidget(side, 1, 7, 4, 1);
    auto *pics = new QGridLayout;
    const char *resources[] = {"entities/person",
                               "entities/organization",
                               "entities/location",
                               "entities/website",
                               "entities/email",
                               "entities/phone",
                               "TreeView/hard_disk_16",
                               "TreeView/hard_disk_network_16",
                               "TreeView/comp_network_16",
                               "TreeView/network_neigb_16",
                               "TreeView/folder_opened_shared_16",
                               "NetworkAliases/16/01_alias_local_16",
                               "NetworkAliases/16/02_alias_global_16",
                               "NetworkAliases/16/03_alias_both_16",
                               "chevron_left",
                               "chevron_right_active",
                               "next_norm",
                               "prev_dis"};
    int i = 0;
    for (const char *res : resources) {
        QString path = QString(":/Resources/%1").arg(res);
        // A path stays without an extension only if it ends in "_16" and lies outside the tree
        // view and alias folders. All names listed above therefore get ".png".
        if (!path.endsWith("_16") || path.contains("TreeView") || path.contains("Aliases"))
            path += ".png";
        auto *l = new QLabel(content);
        // A picture that cannot be loaded gives a null pixmap and no error, so it shows up as a
        // gap in the grid.
        l->setPixmap(QPixmap(path));
        // Six pictures to a row: number 7 goes to row 1, column 1, and the 18 pictures fill three
        // rows.
        pics->addWidget(l, i / 6, i % 6);
        ++i;
    }
    grid->addLayout(pics, 5, 7, 2, 1);
    auto *indexer = new QLabel(content);
    indexer->setPixmap(QPixmap(":/Resources/ico_background_indexer.png"));
    grid->addWidget(indexer, 7, 7, 2, 1, Qt::AlignLeft);
    // The empty column takes the spare width, which keeps the table together and pushes the side
    // column to the right.
    grid->setColumnStretch(6, 1);
    // Only the content has a stretch factor, so extra window height goes to it and the bars keep
    // theirs.
    outer->addWidget(content, 1);

    // Web bar and status bar.
    auto *web = panel("web_bar", root);
    auto *wl = new QHBoxLayout(web);
    wl->setSpacing(4);
    fit(wl);
    // A caption in the form of a button; with the same element in all four places it looks the
    // same in every state.
    auto *title = button("URL:", 0, {"web_urltitle", "web_urltitle", "web_urltitle", "web_urltitle"}, web);
    wl->addWidget(title);
    auto *url = new QSkinnedTextEdit(root, web);
    url->setNormalSkin(el("web_url"));
    url->setText("https://www.example.org/search?q=annual+report");
    wl->addWidget(url, 1);
    for (const char *b : {"web_back", "web_forward", "web_stop", "web_refresh", "web_print"}) {
        auto *wb = button(QString(), 0, four(b), web);
        // One button of the row is switched off, so that both looks can be compared in place.
        if (QString(b) == "web_forward")
            wb->setEnabledState(false);
        wl->addWidget(wb);
    }
    outer->addWidget(web);

    auto *status = panel("statusbar", root);
    auto *stl = new QHBoxLayout(status);
    fit(stl);
    // The text contains bold markup, which QLabel recognises and renders by itself.
    stl->addWidget(label(
        QApplication::translate("Gallery", "<b>Search</b> done. Search time: 0.21 s, display time: 0.05 s"),
        status, "text_statusbar"));
    outer->addWidget(status);
    return root;
}

} // namespace

// Returns 1 if the skin cannot be loaded or the picture cannot be saved, 0 after a successful
// save, and otherwise the event loop's result.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    initSkinPictures();
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"skin", "Skin name.", "name", "default"});
    parser.addOption({"skins", "Folder of the skins.", "folder"});
    parser.addOption({"out", "Save the window as this PNG and quit.", "file"});
    parser.addOption({"size", "Window size WxH.", "size", "1100x760"});
    // Ends the program by itself for the help option and for options it does not know.
    parser.process(app);

    // Declared after the application, so the loader is destroyed before it.
    Gallery g;
    // The folder has to be set before loadSkin looks for the name.
    if (parser.isSet("skins"))
        g.skin.setSkinsRoot(parser.value("skins"));
    if (!g.skin.loadSkin(parser.value("skin"))) {
        std::fprintf(stderr, "trx-skingallery: no skin named %s\n", qPrintable(parser.value("skin")));
        return 1;
    }
    QWidget *w = g.build();
    w->setWindowTitle(QApplication::translate("Gallery", "Skin gallery: %1").arg(parser.value("skin")));
    // "1100x760" gives 1100 and 760. A missing or unreadable part becomes 0, and the layout's
    // minimum size then decides that dimension.
    const QStringList size = parser.value("size").split('x');
    w->resize(size.value(0).toInt(), size.value(1).toInt());
    w->show();
    if (parser.isSet("out")) {
        // Lets the pending layout and show events run first, so that the picture has the final
        // arrangement.
        QApplication::processEvents();
        const bool ok = w->grab().save(parser.value("out"), "PNG");
        // Deleted here, as before the other return, while the skin and the application still
        // exist.
        delete w;
        return ok ? 0 : 1;
    }
    const int rc = app.exec();
    delete w;
    return rc;
}
