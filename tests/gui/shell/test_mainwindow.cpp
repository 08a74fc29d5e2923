// The main window: first start, skins, languages and their translations, geometry,
// view options, help and keys.
#include "gui/homepanel/qcautionwidget.h"
#include "gui/homepanel/qkxhomemainwindowskinnedpart.h"
#include "gui/homepanel/statusbarmanager.h"
#include "gui/shell/qkxhomemainwindow.h"

#include "skin/skinnedbutton.h"
#include "skin/skinnedwidget.h"

#include "core/settingsfiles.h"
#include "search/corecomponents.h"
#include "tests/gui/guifixtures.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include <memory>

namespace {

// Adds nothing to the shared fixture except a test group name of its own. The base supplies
// makeWindow(), userSettings() and languageAction(); it also holds the window in window_, so
// window_.reset() is how a test ends the window's life before reading what was saved.
class MainWindowTest : public MainWindowFixture
{
};

// The code runs from the first underscore to the final ".qm": "zorvel_pt_BR.qm" keeps its second
// underscore and gives "pt_BR", and "zorvel_de.old.qm" loses only the last suffix and gives
// "de.old". A name with no underscore, or with nothing after it, gives an empty code.
TEST(MainWindowCodes, LanguageCodeOfTheFileName)
{
    const struct
    {
        const char *file;
        const char *code;
    } cases[] = {{"zorvel_de.qm", "de"},
                 {"zorvel_pt_BR.qm", "pt_BR"},
                 {"zorvel_de.old.qm", "de.old"},
                 {"zorvel_.qm", ""},
                 {"zorvel.qm", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(QKXHomeMainWindow::languageCodeOfFile(c.file), QString(c.code)) << c.file;
}

TEST_F(MainWindowTest, FirstStartIsMaximisedWithTheRestoreSizeAndEnglish)
{
    QKXHomeMainWindow *w = makeWindow();
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->windowState() & Qt::WindowMaximized);
    // The restore size is 750 x 450; the home panel's minimum size may grow it by the
    // menu bar.
    if (w->normalGeometry().isValid()) {
        // The size is compared only when a valid normal geometry is reported; without one these
        // checks are skipped, not failed.
        EXPECT_EQ(w->normalGeometry().width(), 750);
        EXPECT_GE(w->normalGeometry().height(), 450);
    }
    EXPECT_EQ(w->config().language, "en");
    EXPECT_EQ(w->windowTitle(), "Kexora Home");
    EXPECT_FALSE(w->showSnippetsAction()->isChecked());
    EXPECT_TRUE(w->showPreviewAction()->isChecked());
    EXPECT_TRUE(w->statusBarAction()->isChecked());
    // An ASSERT, because the lines below dereference the panel and a null pointer would crash the
    // whole test program instead of failing one test.
    ASSERT_NE(w->homePanel(), nullptr);
    EXPECT_EQ(w->centralWidget(), w->homePanel());
    EXPECT_FALSE(w->homePanel()->showSnippets());
    EXPECT_TRUE(w->homePanel()->showPreview());
    // One empty skin name when no list is configured.
    EXPECT_EQ(w->config().skins, QStringList({""}));
    EXPECT_EQ(w->config().currentSkin, 0);
    // A maximised window leaves the restore place alone and records its state at the end.
    EXPECT_FALSE(userSettings()->contains("SIZE_POS/X"));
    // The window has to be gone before the next reads. show_preview is then stored as true
    // although nothing toggled it, so defaults are written out too.
    window_.reset();
    EXPECT_TRUE(userSettings()->value("SIZE_POS/maximized").toBool());
    EXPECT_TRUE(userSettings()->value("SETTINGS/show_preview").toBool());
}

TEST_F(MainWindowTest, TranslationFilesGiveTheLanguageEntries)
{
    QKXHomeMainWindow *w = makeWindow();
    QStringList codes;
    for (const auto &t : w->translators())
        codes << t->code;
    // Sorted so that the comparison does not depend on the order in which the translation files
    // were found.
    codes.sort();
    EXPECT_EQ(codes, QStringList({"en", "pt_BR", "ru"}));
    ASSERT_NE(languageAction("ru"), nullptr);
    EXPECT_EQ(languageAction("ru")->text(), QString::fromUtf8("Русский"));
    EXPECT_EQ(languageAction("en")->text(), "English");
    // An entry carries its language code as data, apart from its text, which is the language's own
    // name and not a usable code.
    EXPECT_EQ(languageAction("pt_BR")->data().toString(), "pt_BR");
    EXPECT_TRUE(languageAction("en")->isChecked());
    EXPECT_FALSE(languageAction("ru")->isChecked());
}

TEST_F(MainWindowTest, ALanguageSwitchRetranslatesTheWindowAndTheStatusBar)
{
    QKXHomeMainWindow *w = makeWindow();
    StatusBarManager *bar = w->homePanel()->statusBar();
    // Kept as the reference for both directions: the text must differ from it in Russian and equal
    // it again after the switch back.
    const QString englishIdle = bar->text();
    // The spy counts over the whole test: one signal for Russian, one for English and one for
    // English chosen again, which makes the 3 expected at the end.
    QSignalSpy changed(w, &QKXHomeMainWindow::interfaceLanguageChanged);

    w->lang_triggered(languageAction("ru"));
    EXPECT_EQ(userSettings()->value("LANGUAGE/lang").toString(), "ru");
    EXPECT_EQ(w->config().language, "ru");
    EXPECT_EQ(w->homePanel()->config().language, "ru");
    EXPECT_TRUE(languageAction("ru")->isChecked());
    EXPECT_FALSE(languageAction("en")->isChecked());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(w->languageMenu()->title(), QString::fromUtf8("&Язык интерфейса"));
    EXPECT_EQ(w->statusBarAction()->text(), QString::fromUtf8("&Строка состояния"));
    EXPECT_NE(bar->text(), englishIdle);
    EXPECT_TRUE(bar->text().startsWith(QString::fromUtf8("<b>Сейчас:</b>")));
    EXPECT_EQ(
        w->homePanel()->cautionWidget()->text(),
        QString::fromUtf8("Осторожно: расширенные настройки поиска могут сократить число результатов!"));

    // Back to English: the Russian translator goes.
    w->lang_triggered(languageAction("en"));
    EXPECT_EQ(bar->text(), englishIdle);
    EXPECT_EQ(w->languageMenu()->title(), "&Interface Language");
    // The same language again still applies and tells everyone.
    w->lang_triggered(languageAction("en"));
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(MainWindowTest, StoredLanguageWithoutATranslationShowsTheSourceTexts)
{
    // Stored before the window is made, because the window takes its language from the settings as
    // it starts. The unknown code is kept in the config instead of being replaced by "en", so no
    // language entry ends up checked.
    userSettings()->setValue("LANGUAGE/lang", "xx");
    QKXHomeMainWindow *w = makeWindow();
    EXPECT_EQ(w->config().language, "xx");
    for (const auto &t : w->translators())
        EXPECT_FALSE(t->action->isChecked()) << t->code.toStdString();
    EXPECT_EQ(w->languageMenu()->title(), "&Interface Language");
}

// Empty names count as entries, so "Blue,,Dark" has three and "Dark" sits at index 2. A missing
// value becomes a list with one empty name, which leaves index 0 valid.
TEST(MainWindowSkins, SkinListAndCurrentSkin)
{
    // Quoted in the file (one text) or not (a list): the same names.
    EXPECT_EQ(QKXHomeMainWindow::skinListOf(QString("Blue,,Dark")), QStringList({"Blue", "", "Dark"}));
    EXPECT_EQ(QKXHomeMainWindow::skinListOf(QStringList({"default", "contrast"})),
              QStringList({"default", "contrast"}));
    EXPECT_EQ(QKXHomeMainWindow::skinListOf(QVariant()), QStringList({""}));
    const QStringList skins({"Blue", "", "Dark"});
    EXPECT_EQ(QKXHomeMainWindow::skinIndexOf(skins, "Dark"), 2);
    EXPECT_EQ(QKXHomeMainWindow::skinIndexOf(skins, ""), 1);
    // A name that is not in the list selects the first skin.
    EXPECT_EQ(QKXHomeMainWindow::skinIndexOf(skins, "Green"), 0);
    // The comparison is case-sensitive: "dark" does not match "Dark" at index 2 and falls back to
    // 0.
    EXPECT_EQ(QKXHomeMainWindow::skinIndexOf(skins, "dark"), 0);
}

TEST_F(MainWindowTest, ASkinChoiceInRangeIsStored)
{
    QKXHomeMainWindow *w = makeWindow();
    // No list configured: one empty name.
    QKXHomeMainWindowSkinnedPartConfig chosen = w->config();
    // The list has one entry, so only index 0 is in range. Index 7 must change neither the
    // window's config nor the settings file.
    chosen.currentSkin = 7;
    w->event_ConfigChanged(&chosen);
    EXPECT_EQ(w->config().currentSkin, 0);
    EXPECT_FALSE(userSettings()->contains("SKINS/currentskin"));
    // Index 0 is already the current skin, yet choosing it still writes the key, so storing does
    // not depend on a change.
    chosen.currentSkin = 0;
    w->event_ConfigChanged(&chosen);
    EXPECT_TRUE(userSettings()->contains("SKINS/currentskin"));
    EXPECT_EQ(w->homePanel()->config().currentSkin, 0);
}

TEST_F(MainWindowTest, GeometryIsWrittenOnlyWhileNotMaximised)
{
    SettingsPtr user = userSettings();
    // Without this value the window would start maximised, as on a first start, and the stored
    // size and place could not be checked.
    user->setValue("SIZE_POS/maximized", false);
    user->setValue("SIZE_POS/width", 800);
    user->setValue("SIZE_POS/height", 560);
    user->setValue("SIZE_POS/X", 30);
    user->setValue("SIZE_POS/Y", 40);
    QKXHomeMainWindow *w = makeWindow();
    EXPECT_FALSE(w->isMaximized());
    EXPECT_EQ(w->size(), QSize(800, 560));

    w->resize(820, 570);
    QApplication::processEvents();
    EXPECT_EQ(user->value("SIZE_POS/width").toInt(), 820);
    EXPECT_EQ(user->value("SIZE_POS/height").toInt(), 570);

    w->setWindowState(Qt::WindowMaximized);
    QApplication::processEvents();
    ASSERT_TRUE(w->isMaximized());
    // Puts a known X in place, so the check below shows whether the move event sent by hand wrote
    // anything.
    user->setValue("SIZE_POS/X", 30);
    // The system moving a maximised window (a move() would restore it first).
    QMoveEvent moved(QPoint(200, 200), w->pos());
    QApplication::sendEvent(w, &moved);
    QResizeEvent resized(QSize(800, 600), w->size());
    QApplication::sendEvent(w, &resized);
    // Had the events been stored, the width would now be 800 from the resize event; it is still
    // 820 from the resize made before maximising.
    EXPECT_EQ(user->value("SIZE_POS/X").toInt(), 30);
    EXPECT_EQ(user->value("SIZE_POS/width").toInt(), 820);

    w->setWindowState(Qt::WindowNoState);
    QApplication::processEvents();
    w->move(60, 70);
    QApplication::processEvents();
    // Compared with the frame's actual x instead of 60, since the window system may place the
    // window elsewhere. The stored X is that of the frame, not of the client area.
    EXPECT_EQ(user->value("SIZE_POS/X").toInt(), w->frameGeometry().x());
    window_.reset();
    EXPECT_FALSE(user->value("SIZE_POS/maximized").toBool());
}

TEST_F(MainWindowTest, ViewOptionsReachTheHomePanelAndAreSaved)
{
    QKXHomeMainWindow *w = makeWindow();
    // Each trigger() flips a checkable entry from its starting state: snippets go from off to on,
    // the preview and the status bar from on to off.
    w->showSnippetsAction()->trigger();
    EXPECT_TRUE(w->homePanel()->showSnippets());
    w->showPreviewAction()->trigger();
    EXPECT_FALSE(w->homePanel()->showPreview());
    w->statusBarAction()->trigger();
    EXPECT_FALSE(w->homePanel()->statusBar()->isShown());
    window_.reset();
    SettingsPtr user = userSettings();
    EXPECT_TRUE(user->value("SETTINGS/show_snippets").toBool());
    EXPECT_FALSE(user->value("SETTINGS/show_preview").toBool());
    // The status bar choice is not kept.
    makeWindow();
    EXPECT_TRUE(window_->statusBarAction()->isChecked());
    EXPECT_TRUE(window_->homePanel()->statusBar()->isShown());
}

TEST_F(MainWindowTest, HelpShowsThePageOfTheLanguage)
{
    QTemporaryDir help;
    for (const char *code : {"en", "ru"}) {
        // The file is closed when it goes out of scope at the end of each pass, so both pages are
        // completely written before the viewer reads them.
        QFile page(help.path() + "/help-" + code + ".html");
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write(QByteArray("<html><body><h1>page ") + code + "</h1></body></html>");
    }
    QKXHomeMainWindow *w = makeWindow();
    w->helpViewer().setFolder(help.path());
    w->showHelp();
    // A QPointer turns null when its object is deleted, which lets the test prove later that the
    // old window is really gone and not just hidden.
    QPointer<QTextBrowser> first = w->helpViewer().window();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->toPlainText().contains("page en"));
    // The same language again keeps the window.
    w->showHelp();
    EXPECT_EQ(w->helpViewer().window(), first.data());

    // After a language switch the old window is closed first.
    w->lang_triggered(languageAction("ru"));
    w->showHelp();
    QApplication::processEvents();
    EXPECT_TRUE(first.isNull());
    ASSERT_NE(w->helpViewer().window(), nullptr);
    EXPECT_TRUE(w->helpViewer().window()->toPlainText().contains("page ru"));
}

// The panel asks for help by a signal; the window it sits in shows the page.
TEST_F(MainWindowTest, ThePanelsHelpButtonShowsTheHelpPage)
{
    QTemporaryDir help;
    QFile page(help.path() + "/help-en.html");
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body><h1>page en</h1></body></html>");
    // This file object lives until the end of the test, so it is closed here to flush the page
    // before the viewer opens it.
    page.close();
    QKXHomeMainWindow *w = makeWindow();
    w->helpViewer().setFolder(help.path());
    QSkinnedButton *button = w->homePanel()->buttonHelp();
    ASSERT_NE(button, nullptr);
    // No help window may exist yet; otherwise the one found after the click would prove nothing.
    ASSERT_EQ(w->helpViewer().window(), nullptr);
    // Emits the button's signal directly, so the link from panel to window is tested without any
    // mouse events.
    emit button->click(false, button);
    ASSERT_NE(w->helpViewer().window(), nullptr);
    EXPECT_TRUE(w->helpViewer().window()->toPlainText().contains("page en"));
}

TEST(HelpViewer, LanguageCodesAreCheckedBeforeTheyNameAFile)
{
    EXPECT_EQ(HelpViewer::helpFile("/h", "pt_BR"), "/h/help-pt_BR.html");
    // Refused are an empty code, path separators, a space, a dot and a name of 17 letters. Each
    // gives an empty file name, while the underscore in "pt_BR" passes.
    for (const char *bad : {"", "../x", "en/../../etc", "a b", "en.html", "abcdefghijklmnopq"})
        EXPECT_EQ(HelpViewer::helpFile("/h", bad), QString()) << bad;
    HelpViewer viewer;
    viewer.setFolder("/nonexistent");
    // A well-formed code whose page cannot be found returns false and leaves no empty window
    // behind.
    EXPECT_FALSE(viewer.displayTopic("en"));
    EXPECT_EQ(viewer.window(), nullptr);
}

TEST_F(MainWindowTest, KeysBackspaceAndF5AreSwallowed)
{
    QKXHomeMainWindow *w = makeWindow();
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(w, &backspace);
    // QWidget's default handler ignores a key press, so an event that is still accepted after
    // delivery was taken by the window.
    EXPECT_TRUE(backspace.isAccepted());
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(w, &f5);
    EXPECT_TRUE(f5.isAccepted());
}

} // namespace

namespace {

TEST(HomePanel, LoadsTheChosenSkinAndRefusesANameLeavingTheSkinsFolder)
{
    QKXHomeMainWindowSkinnedPartConfig config;
    config.skins = QStringList({"default", "../outside"});
    // Set before the panel is built, because the constructor already loads the current skin from
    // this root.
    QKXHomeMainWindowSkinnedPart::setSkinsRoot(QString(TRX_BINARY_DIR) + "/bin/skins");
    QKXHomeMainWindowSkinnedPart panel(&config, nullptr);
    EXPECT_EQ(panel.skin().skinFolder(), QString(TRX_BINARY_DIR) + "/bin/skins/default/");
    EXPECT_NE(panel.statusBar()->panel()->currentSkin(), nullptr);

    // A name that would leave the skins folder is refused; the panel keeps working.
    config.currentSkin = 1;
    panel.applySkin(&config);
    // The refused skin leaves an empty folder; the panel does not stay on "default", which was
    // loaded before.
    EXPECT_EQ(panel.skin().skinFolder(), QString());
    // Starting a search must still move the status text to code 1, which shows that the panel
    // responds without a loaded skin.
    panel.statusBar()->searchStarted({});
    EXPECT_EQ(panel.statusBar()->textCode(), 1);
}

} // namespace
