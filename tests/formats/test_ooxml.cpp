/*
 * Checks the readers of zipped office documents by building a node over a package, walking its
 * items and comparing their names and texts. Packages come from fixture files or from entries put
 * together in memory, where a part can be made unopenable or given a false size. In the Office
 * packages the content items come first and the summary properties last. The text functions, the
 * property collector and the number format classifier beneath the nodes are also called directly
 * with small inputs. Several tests go on using a node after its walk has ended, because selecting
 * an item by name makes it readable again.
 */
#include "formats/odf/odfnodes.h"
#include "formats/ooxml/officetext.h"
#include "formats/ooxml/ooxmlnodes.h"
#include "formats/ooxml/xlsxworkbook.h"
#include "tests/common/testutil.h"
#include "tests/formats/formathelp.h"
#include "tests/formats/zipfixture.h"

#include <QDate>
#include <QLocale>
#include <QTime>
#include <gtest/gtest.h>

using formathelp::HostNode;
using formathelp::Item;
using zipfixture::Entry;

namespace {

ooxml::ZipPackagePtr fixtureZip(const char *name)
{
    return zipfixture::openZip(testutil::fixture(QStringLiteral("ooxml/") + QLatin1String(name)));
}

// Item names and texts (separator dropped) as the walk reads them.
QList<QPair<QByteArray, QString>> itemsOf(VFSNode *node)
{
    QList<QPair<QByteArray, QString>> out;
    for (const Item &item : formathelp::readItems(node)) {
        QString text = QString::fromUtf8(item.text);
        // Takes off one trailing U+200B at most. One inside the text, or a second at the end,
        // stays and makes an exact comparison fail.
        if (text.endsWith(QChar(0x200B)))
            text.chop(1);
        out.append(qMakePair(item.name, text));
    }
    return out;
}

// The body is pasted in as it is, without escaping or checking, so that a case can hold broken
// markup on purpose.
QByteArray wordXml(const char *body)
{
    return QByteArray("<?xml version=\"1.0\"?><w:document xmlns:w=\"urn:w\"><w:body>") + body +
           "</w:body></w:document>";
}

// The LibreOffice fixtures for text, slides and sheets all begin their summary with these four
// lines in this order. What follows, such as the application lines, is checked separately or left
// open.
const char *const coreLines = "Creator: Marta Quill\nLast Modified By: Ivo Lindqvist\n"
                              "Created: 2024-03-05T10:20:30Z\nModified: 2024-04-06T11:22:33Z\n";

} // namespace

TEST(OoxmlWord, LibreOfficeDocumentGivesTextThenProperties)
{
    HostNode host;
    ooxml::ZippedWordDocumentNode node(fixtureZip("writer.docx"), nullptr, &host, &host, nullptr);
    EXPECT_STREQ(node.mimeType(), "application/msword");
    const auto items = itemsOf(&node);
    ASSERT_EQ(items.size(), 2);
    // The document text is the item with the empty name. Each paragraph puts a line break before
    // its text, which is why the expected string begins with one.
    EXPECT_EQ(items[0].first, QByteArray(""));
    // Tabs and breaks are blanks; the page field gives a blank and its result.
    EXPECT_EQ(items[0].second,
              QStringLiteral("\nQuarterly heading\nAlpha Bravo and Charlie   Delta\nEcho Foxtrot"
                             "\nGolf hotel india\nPage  1 juliet"));
    EXPECT_EQ(items[1].first, QByteArray("Summary Information"));
    EXPECT_TRUE(items[1].second.startsWith(QLatin1String(coreLines) + QLatin1String("Application: ")))
        << items[1].second;
    EXPECT_TRUE(items[1].second.contains(QLatin1String("\nApplication Version: ")));
    EXPECT_EQ(node.compareState(0, 0, 0), 0);

    // The properties can be selected by name, in any case.
    ASSERT_EQ(node.selectItem(VFS_ITEM_TEXT, "summary information"), VFS_OK);
    QByteArray text;
    TextAccumSink sink(&text);
    // The walk above has already used up the items, so this also shows that a selection brings the
    // properties back without a new node.
    EXPECT_EQ(node.readText(&sink), VFS_OK);
    EXPECT_TRUE(QString::fromUtf8(text).startsWith(QLatin1String(coreLines)));
    // An unknown name is refused with a code of its own instead of selecting an empty item.
    EXPECT_EQ(node.selectItem(VFS_ITEM_TEXT, "Nothing"), VFS_NOT_APPLICABLE);
}

TEST(OoxmlWord, DocumentTextCases)
{
    // Runs are joined with nothing between them, so "one", "two" and "three" give "onetwothree",
    // while a tab and both kinds of break give one blank each. Of the page field just a blank and
    // the result 7 remain; the instruction PAGE is dropped.
    struct Case
    {
        const char *body;
        const char *text;
    } cases[] = {
        {"<w:p><w:r><w:t>one</w:t></w:r><w:r><w:t>two</w:t></w:r><w:r><w:t>three</w:t></w:r></w:p>",
         "\nonetwothree"},
        {"<w:p><w:r><w:t>a</w:t><w:tab/><w:t>b</w:t><w:br/><w:t>c</w:t><w:cr/><w:t>d</w:t></w:r></w:p>",
         "\na b c d"},
        {"<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>PAGE</w:instrText></w:r>"
         "<w:r><w:fldChar w:fldCharType=\"SEPARATE\"/></w:r><w:r><w:t>7</w:t></w:r></w:p>",
         "\n 7"},
        // Not well-formed: the text up to the error stays.
        {"<w:p><w:r><w:t>kept</w:t></w:r></w:p><w:p><w:r><w:t>lost</w:x>", "\nkept\nlost"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ooxml::wordDocumentText(wordXml(c.body)), QString::fromUtf8(c.text)) << c.body;
    // No data at all gives an empty string, without even the line break of a first paragraph.
    EXPECT_EQ(ooxml::wordDocumentText(QByteArray()), QString());
    // A document type declaration ends the reading before any entity is expanded.
    EXPECT_EQ(ooxml::wordDocumentText("<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY e \"boom\">]>"
                                      "<w:document xmlns:w=\"urn:w\"><w:p><w:t>&e;</w:t></w:p></w:document>"),
              QString());
}

TEST(OoxmlWord, EmptyPartAndUnopenablePart)
{
    HostNode host;
    auto empty = zipfixture::package({{"word/document.xml", QByteArray()}});
    ooxml::ZippedWordDocumentNode emptyNode(empty, nullptr, &host, &host, nullptr);
    const auto items = itemsOf(&emptyNode);
    // An empty document part still counts as an item, with no text. The package holds no property
    // parts, so nothing follows it.
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].second, QString());

    // A document part that cannot be opened stops the scan: later properties are not read.
    QList<Entry> entries = zipfixture::readZip(testutil::fixture("ooxml/writer.docx"));
    // The scan follows archive order, so the document part is moved to the front. Only there does
    // its failure come before the property parts and can keep them from being read.
    for (int i = 0; i < entries.size(); ++i) {
        if (entries[i].path == "word/document.xml")
            entries.move(i, 0);
    }
    auto readable = zipfixture::package(entries);
    ooxml::ZippedWordDocumentNode whole(readable, nullptr, &host, &host, nullptr);
    // This is the control: with the same order and a readable part both items appear, so the
    // single item below is due to the failed open alone.
    EXPECT_EQ(itemsOf(&whole).size(), 2);
    auto pkg = std::make_shared<zipfixture::MemoryPackage>(entries);
    pkg->unopenable = "word/document.xml";
    ooxml::ZippedWordDocumentNode node(pkg, nullptr, &host, &host, nullptr);
    EXPECT_EQ(itemsOf(&node).size(), 1);
}

TEST(OoxmlProperties, OrderEncodingAndPrefixes)
{
    HostNode host;
    // windows-1251, declared in single quotes, under a prefix other than dc.
    ooxml::ZippedWordDocumentNode cyr(fixtureZip("crafted/cyrillic.docx"), nullptr, &host, &host, nullptr);
    const auto items = itemsOf(&cyr);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].second, QStringLiteral("\nXray"));
    EXPECT_EQ(items[1].second,
              QStringLiteral("Creator: Борис\nLast Modified By: Ivo\nCreated: 2024-03-05T10:20:30Z\n"
                             "Modified: 2024-04-06T11:22:33Z\n"));

    // The application part first in the archive gives its lines first.
    ooxml::OpenXMLFormat props;
    auto pkg = fixtureZip("crafted/order.pptx");
    // Each entry of the archive is offered in turn, as any path may be passed to handlePart(). The
    // lines collect in the order in which the property parts arrive.
    for (int i = 0; i < pkg->count(); ++i)
        props.handlePart(pkg.get(), i, pkg->path(i));
    // The application and core parts feed one shared summary entry, not one entry each.
    ASSERT_EQ(props.properties.size(), 1);
    EXPECT_TRUE(props.properties[0].second.startsWith(
        QLatin1String("Application: Sierra Writer\nApplication Version: 7.4\nCreator: Marta\n")))
        << props.properties[0].second;
    QByteArray name;
    QString value;
    EXPECT_EQ(props.nextProperty(&name, &value), 3);
    EXPECT_EQ(name, QByteArray("Summary Information"));
    // The name is cleared so that the check after the next call shows that nothing was written to
    // it at the end of the list. The first call returned 3 and filled both arguments; the second
    // returns 0.
    name.clear();
    EXPECT_EQ(props.nextProperty(&name, &value), 0);
    EXPECT_TRUE(name.isEmpty());
    // The lookup ignores case, as does the selection by name on the nodes.
    EXPECT_EQ(props.findProperty("summary information", &value), 3);
    // Without a place to put the value, even a name that exists is answered with 0.
    EXPECT_EQ(props.findProperty("summary information", nullptr), 0);
}

TEST(OoxmlProperties, MissingElementsAndRefusedParts)
{
    // The entities are nested: b is three times a, and a is eight letters, so a reader that
    // expanded &b; would get 24 letters. The part must be given up at the declaration, before that
    // happens.
    const QByteArray dtd =
        "<?xml version=\"1.0\"?><!DOCTYPE c [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;\">]>"
        "<c xmlns:dc=\"urn:dc\"><dc:creator>&b;</dc:creator></c>";
    auto pkg =
        zipfixture::package({{"docProps/core.xml", "<c xmlns:dc=\"urn:dc\"><dc:creator>Ann</dc:creator></c>"},
                             {"docProps/app.xml", dtd},
                             {"docProps/custom.xml", "<x/>"}});
    ooxml::OpenXMLFormat props;
    for (int i = 0; i < pkg->count(); ++i)
        props.handlePart(pkg.get(), i, pkg->path(i));
    // Only the four core lines: the part with a document type declaration adds nothing.
    ASSERT_EQ(props.properties.size(), 1);
    // Just the creator is present in the core part. The other three labels are still written, with
    // nothing after the colon, so a readable core part gives four lines whatever it lacks.
    EXPECT_EQ(props.properties[0].second,
              QStringLiteral("Creator: Ann\nLast Modified By: \nCreated: \nModified: \n"));

    ooxml::OpenXMLFormat none;
    auto bad = zipfixture::package({{"DOCPROPS\\CORE.XML", "<c><creator>x</c>"}, {"docProps/app.xml", ""}});
    // The path matches in capitals and with a backslash. The result is true although the XML is
    // broken, so it tells that the path was taken for a property part, not that anything was read
    // from it. The empty application part below behaves the same way.
    EXPECT_TRUE(none.handlePart(bad.get(), 0, bad->path(0)));
    EXPECT_TRUE(none.handlePart(bad.get(), 1, bad->path(1)));
    EXPECT_TRUE(none.properties.isEmpty());
    // A null package is refused even though the path would fit.
    EXPECT_FALSE(none.handlePart(nullptr, 0, "docProps/core.xml"));
}

TEST(OoxmlPresentation, LibreOfficeSlidesThenProperties)
{
    HostNode host;
    ooxml::ZippedPowerPointDocumentNode node(fixtureZip("impress.pptx"), nullptr, &host, &host, nullptr);
    EXPECT_STREQ(node.mimeType(), "application/vnd.ms-powerpoint");
    const auto items = itemsOf(&node);
    // Two slides and the summary.
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].first, QByteArray("Slide 1"));
    EXPECT_TRUE(items[0].second.contains(QLatin1String("Oscar title")) &&
                items[0].second.contains(QLatin1String("Papa body")))
        << items[0].second;
    // Finding a tag here would mean that raw XML had been passed through as text.
    EXPECT_FALSE(items[0].second.contains(QLatin1String("<a:t>")));
    EXPECT_EQ(items[1].first, QByteArray("Slide 2"));
    EXPECT_TRUE(items[1].second.contains(QLatin1String("Romeo body")));
    EXPECT_EQ(items[2].first, QByteArray("Summary Information"));
    EXPECT_TRUE(items[2].second.startsWith(QLatin1String(coreLines)));
}

TEST(OoxmlPresentation, SlidesNumberedInArchiveOrder)
{
    HostNode host;
    // slide2.xml stands first; slide3.xml is not text and gives no item.
    ooxml::ZippedPowerPointDocumentNode node(fixtureZip("crafted/order.pptx"), nullptr, &host, &host,
                                             nullptr);
    const auto items = itemsOf(&node);
    ASSERT_EQ(items.size(), 3);
    // Numbers are counted while walking and not taken from file names: slide2.xml, which stands
    // first, becomes "Slide 1" with "yankee", and slide1.xml becomes "Slide 2" with "zulu". The
    // skipped slide3.xml uses up no number.
    EXPECT_EQ(items[0].first, QByteArray("Slide 1"));
    EXPECT_TRUE(items[0].second.contains(QLatin1String("yankee")));
    EXPECT_EQ(items[1].first, QByteArray("Slide 2"));
    EXPECT_TRUE(items[1].second.contains(QLatin1String("zulu")));
    EXPECT_EQ(items[2].first, QByteArray("Summary Information"));
    const char *name = nullptr;
    // The walk has ended, and asking again keeps giving VFS_ITEM_NONE. The name pointer may then
    // be null.
    EXPECT_EQ(node.nextItem(&name), VFS_ITEM_NONE);
    EXPECT_EQ(node.nextItem(nullptr), VFS_ITEM_NONE);

    // A slide that cannot be extracted ends the items; the properties are not handed out.
    auto broken = std::make_shared<zipfixture::MemoryPackage>(
        zipfixture::readZip(testutil::fixture("ooxml/crafted/order.pptx")));
    // slide1.xml is the second slide in the archive, so "Slide 1" has already been handed out when
    // the failure is met, and one item remains.
    broken->unopenable = "ppt/slides/slide1.xml";
    ooxml::ZippedPowerPointDocumentNode cut(broken, nullptr, &host, &host, nullptr);
    const auto cutItems = itemsOf(&cut);
    ASSERT_EQ(cutItems.size(), 1);
    EXPECT_EQ(cutItems[0].first, QByteArray("Slide 1"));
}

TEST(OoxmlWorkbook, LibreOfficeSheetsThenProperties)
{
    HostNode host;
    ooxml::ZippedExcelDocumentNode node(fixtureZip("calc.xlsx"), nullptr, &host, &host, nullptr);
    EXPECT_STREQ(node.mimeType(), "application/vnd.ms-excel");
    const auto items = itemsOf(&node);
    // Each sheet gives a name item and a content item, so two sheets and the summary make five. In
    // the content, each cell ends with a line break and rows have no mark of their own.
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items[0], qMakePair(QByteArray("Sheet_1_Name"), QStringLiteral("Budget")));
    // The formula gives its cached value.
    EXPECT_EQ(items[1], qMakePair(QByteArray("Sheet_1_Content"), QStringLiteral("Kilo\n12.5\nLima\n25\n")));
    EXPECT_EQ(items[2], qMakePair(QByteArray("Sheet_2_Name"), QStringLiteral("Notes")));
    EXPECT_EQ(items[3], qMakePair(QByteArray("Sheet_2_Content"), QStringLiteral("Mike november\n")));
    EXPECT_EQ(items[4].first, QByteArray("Summary Information"));
    EXPECT_TRUE(items[4].second.startsWith(QLatin1String(coreLines)));
}

TEST(OoxmlWorkbook, FormatsTargetsAndStrings)
{
    // The default locale belongs to the whole process and decides how dates, times and formatted
    // numbers come out. It is kept here and put back at the end. German is set because its decimal
    // comma shows whether the locale was used.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    HostNode host;
    ooxml::ZippedExcelDocumentNode node(fixtureZip("crafted/workbook.xlsx"), nullptr, &host, &host, nullptr);
    const auto items = itemsOf(&node);
    // A default-constructed QLocale takes the default set above, so the expected dates are
    // formatted with the same rules and do not depend on how the locale data spells them.
    const QLocale de;
    // Three sheets with two items each, and the summary.
    ASSERT_EQ(items.size(), 7);
    // The absolute target "/xl/worksheets/sheet1.xml" is found; a fraction is its day.
    EXPECT_EQ(items[0].second, QStringLiteral("Dates"));
    // Excel's day numbers count a 29 February 1900 that the calendar does not have: 59 is 28
    // February and 61 is 1 March. Dates before and after the gap need different offsets, so both
    // sides are checked, with a modern date besides.
    EXPECT_EQ(items[1].second, de.toString(QDate(1900, 2, 28), QLocale::ShortFormat) + "\n" +
                                   de.toString(QDate(1900, 3, 1), QLocale::ShortFormat) + "\n" +
                                   de.toString(QDate(1900, 3, 1), QLocale::ShortFormat) + "\n" +
                                   de.toString(QDate(2023, 3, 15), QLocale::ShortFormat) + "\n");
    // The unformatted number keeps its point, "0.1", while formatted ones follow the locale, as in
    // "12,50%" and "3,00". The last line is bare: a cell without a value still ends with its line
    // break.
    EXPECT_EQ(items[3].second,
              QStringLiteral("0.1\n") + de.toString(QTime(12, 0), QLocale::LongFormat) +
                  QStringLiteral("\n12,50%\n3,00\ntango\nuniform\nvictor\n12,00\nwhiskey\n\n"));
    // A sheet without a relationship is empty.
    EXPECT_EQ(items[4], qMakePair(QByteArray("Sheet_3_Name"), QStringLiteral("Orphan")));
    EXPECT_EQ(items[5], qMakePair(QByteArray("Sheet_3_Content"), QString()));
    EXPECT_EQ(items[6].first, QByteArray("Summary Information"));
    // Sheets are selected by relationship id. The names handed out by the walk, such as
    // "Sheet_1_Name", are not accepted here.
    EXPECT_EQ(node.selectItem(VFS_ITEM_TEXT, "rId2"), VFS_OK);
    EXPECT_EQ(node.selectItem(VFS_ITEM_TEXT, "Sheet_1_Name"), VFS_NOT_APPLICABLE);
    QLocale::setDefault(saved);
}

TEST(OoxmlWorkbook, ClassifiesNumberFormats)
{
    // Judging by the rows, 0 is general or text, 1 a number, 2 a date, 3 a time, 4 a date with a
    // time and 5 a percentage. The hard ones are letters that must not count: the d in "[Red]" and
    // the d and y in the quoted "day". The h in "[h]" does count, and the m in "mm:ss" means
    // minutes, not months.
    const struct
    {
        const char *code;
        int kind;
    } cases[] = {{"General", 0},   {"0.00", 1},      {"#,##0", 1},    {"0%", 5},        {"yyyy-mm-dd", 2},
                 {"d-mmm", 2},     {"h:mm", 3},      {"mm:ss", 3},    {"[h]:mm:ss", 3}, {"dd/mm/yy hh:mm", 4},
                 {"[Red]0.00", 1}, {"\"Word\"@", 0}, {"\"day\"0", 1}, {"@", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(ooxml::classifyNumberFormat(QString::fromUtf8(c.code)), c.kind) << c.code;
}

TEST(OdfDocuments, LibreOfficeTextAndPresentation)
{
    HostNode host;
    odf::ODFWriterDocument text(fixtureZip("writer.odt"), nullptr, &host, &host, nullptr);
    EXPECT_STREQ(text.mimeType(), "application/vnd.oasis.opendocument.text");
    const auto items = itemsOf(&text);
    ASSERT_EQ(items.size(), 1);
    // The heading is kept; tabs, spaces and breaks are blanks and the text after them stays.
    EXPECT_EQ(items[0].second, QStringLiteral(" Quarterly heading Alpha Bravo and Charlie  Delta Echo Foxtrot"
                                              " Golf hotel india Page  juliet"));
    EXPECT_EQ(text.compareState(0, 0, 0), 0);

    odf::ODFImpressDocument slides(fixtureZip("impress.odp"), nullptr, &host, &host, nullptr);
    EXPECT_STREQ(slides.mimeType(), "application/vnd.oasis.opendocument.presentation");
    const auto slideItems = itemsOf(&slides);
    ASSERT_EQ(slideItems.size(), 1);
    // Slides use other separators than text documents: a line break before each paragraph and a
    // blank after it, so that each one starts a line.
    EXPECT_EQ(slideItems[0].second, QStringLiteral("\nOscar title \nPapa body \nQuebec title \nRomeo body "));
}

TEST(OdfDocuments, StreamTextCases)
{
    const QByteArray head = "<office:text xmlns:office=\"urn:o\" xmlns:text=\"urn:t\">";
    EXPECT_EQ(
        ooxml::odfStreamText(head + "<text:p>Hello</text:p><text:p>World</text:p></office:text>", false),
        QStringLiteral(" Hello World"));
    // The flag picks the separators. With false a blank goes before each paragraph, giving " Hello
    // World"; with true a line break goes before and a blank after, giving "\nHello \nWorld ".
    EXPECT_EQ(ooxml::odfStreamText(head + "<text:p>Hello</text:p><text:p>World</text:p></office:text>", true),
              QStringLiteral("\nHello \nWorld "));
    EXPECT_EQ(ooxml::odfStreamText(head + "<text:p>a<text:span>b</text:span>c<text:a>link</text:a>d</text:p>"
                                          "</office:text>",
                                   false),
              QStringLiteral(" abc"));
    // A package without content.xml gives an empty item.
    HostNode host;
    odf::ODFWriterDocument node(zipfixture::package({{"mimetype", "x"}}), nullptr, &host, &host, nullptr);
    const auto items = itemsOf(&node);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].second, QString());
}

TEST(OdfSpreadsheet, SheetsRowsAndGroups)
{
    HostNode host;
    odf::ODFCalcDocument calc(fixtureZip("calc.ods"), nullptr, &host, &host, nullptr);
    EXPECT_STREQ(calc.mimeType(), "application/vnd.oasis.opendocument.spreadsheet");
    const auto items = itemsOf(&calc);
    // Two items per sheet again, but the names repeat from sheet to sheet, so it is the order that
    // tells which sheet an item belongs to. No summary item follows.
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0], qMakePair(QByteArray("Spreadsheet name"), QStringLiteral("Budget")));
    EXPECT_EQ(items[1].first, QByteArray("Spreadsheet content"));
    // Just the end is compared, which leaves open what comes before the first filled row. Each
    // cell is followed by a blank and each row by a line break.
    EXPECT_TRUE(items[1].second.endsWith(QLatin1String("\nKilo 12.5 \nLima 25 \n"))) << items[1].second;
    EXPECT_EQ(items[2], qMakePair(QByteArray("Spreadsheet name"), QStringLiteral("Notes")));
    EXPECT_TRUE(items[3].second.endsWith(QLatin1String("Mike november \n"))) << items[3].second;

    // Header rows are kept; a cell that starts with a span and a spaced cell are whole.
    odf::ODFCalcDocument groups(fixtureZip("crafted/groups.ods"), nullptr, &host, &host, nullptr);
    const auto g = itemsOf(&groups);
    ASSERT_EQ(g.size(), 2);
    EXPECT_EQ(g[1].second, QStringLiteral("\nhead \n\nspanned two words \n"));

    // Selecting moves the walk: the next nextItem() hands out the selected item. Unlike the
    // summary of the Office nodes, the name must match in case, as the last check shows.
    EXPECT_EQ(calc.selectItem(VFS_ITEM_TEXT, "Spreadsheet content"), VFS_OK);
    const char *name = nullptr;
    ASSERT_EQ(calc.nextItem(&name), VFS_ITEM_TEXT);
    EXPECT_STREQ(name, "Spreadsheet content");
    EXPECT_EQ(calc.selectItem(VFS_ITEM_TEXT, "spreadsheet content"), VFS_NOT_APPLICABLE);
}

TEST(OdfSpreadsheet, ContentAboveTheLimitIsNotRead)
{
    HostNode host;
    // Taken by position, so the fixture must keep its content part as the second entry of the
    // archive.
    const QByteArray small = zipfixture::readZip(testutil::fixture("ooxml/crafted/groups.ods")).at(1).data;
    // The size the archive declares decides first...
    auto declared = std::make_shared<zipfixture::MemoryPackage>(QList<Entry>{{"content.xml", small}});
    // The data itself is small and the declared size is one byte above the limit, so a refusal can
    // come from the declaration alone.
    declared->declaredSize = odf::ODFCalcDocument::maxContentBytes + 1;
    odf::ODFCalcDocument big(declared, nullptr, &host, &host, nullptr);
    EXPECT_TRUE(big.tooLarge());
    // Too much content gives no items at all, whereas a package without content.xml gives one
    // empty item.
    EXPECT_TRUE(itemsOf(&big).isEmpty());
    EXPECT_EQ(big.compareState(0, 0, 0), 0);

    // ...and a declared size that lies does not get more read.
    QByteArray padded = small;
    // As many blanks as the limit allows go in before the body, so the part exceeds the limit by
    // the length of the original data. Blanks between elements leave the XML well-formed, so the
    // markup gives no reason for a refusal.
    padded.insert(padded.indexOf("<office:body>"),
                  QByteArray(int(odf::ODFCalcDocument::maxContentBytes), ' '));
    auto lying = std::make_shared<zipfixture::MemoryPackage>(QList<Entry>{{"content.xml", padded}});
    // 100 bytes would pass the first check, so the excess has to be noticed while reading.
    lying->declaredSize = 100;
    odf::ODFCalcDocument liar(lying, nullptr, &host, &host, nullptr);
    EXPECT_TRUE(liar.tooLarge());

    // Exactly at the limit it is read.
    auto fits = std::make_shared<zipfixture::MemoryPackage>(QList<Entry>{{"content.xml", small}});
    fits->declaredSize = odf::ODFCalcDocument::maxContentBytes;
    odf::ODFCalcDocument ok(fits, nullptr, &host, &host, nullptr);
    EXPECT_FALSE(ok.tooLarge());
    EXPECT_EQ(itemsOf(&ok).size(), 2);
}

TEST(OoxmlWorkbook, CellsOfCraftedSheets)
{
    // Three strings, numbered from 0: "plain", "two runs" and "a & b". The cells below refer to
    // them by these numbers.
    const QByteArray strings = "<x:sst xmlns:x=\"urn:s\"><x:si><x:t>plain</x:t></x:si>"
                               "<x:si><x:r><x:t xml:space=\"preserve\">two </x:t></x:r><x:r><x:t>runs</x:t></x:r>"
                               "<x:rPh><x:t>phonetic</x:t></x:rPh></x:si><x:si><x:t>a &amp; b</x:t></x:si></x:sst>";
    // Builds the smallest workbook that can be read: sheet S leads through rId1 to sheet1.xml,
    // with a target relative to "xl/". The cells are pasted unescaped into a single row, so a case
    // can close the row early or break the markup.
    const auto workbook = [&](const QByteArray &sheet, const QByteArray &shared) {
        return QList<Entry>{
            {"xl/workbook.xml", "<workbook xmlns:r=\"urn:r\"><sheets><sheet name=\"S\" r:id=\"rId1\"/></sheets>"
                                "</workbook>"},
            {"xl/_rels/workbook.xml.rels",
             "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
            {"xl/sharedStrings.xml", shared},
            {"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row>" + sheet + "</row></sheetData></worksheet>"}};
    };
    // In the first case the indexes are 1, 0, 2, 3, -1 and x. The first three give "two runs",
    // "plain" and "a & b"; the others match no string, and each leaves just its line break.
    const struct
    {
        const char *sheet;
        const char *content;
    } cases[] = {
        // Cells stay in document order; a string item of several runs is one string, its
        // phonetic run left out; indexes outside the strings read give nothing.
        {"<c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"A1\" t=\"s\"><v>0</v></c><c t=\"s\"><v>2</v></c>"
         "<c t=\"s\"><v>3</v></c><c t=\"s\"><v>-1</v></c><c t=\"s\"><v>x</v></c>",
         "two runs\nplain\na & b\n\n\n\n"},
        // An inline string gathers its runs; a cell with both gives both in order.
        {"<c t=\"inlineStr\"><is><r><t>in</t></r><r><t xml:space=\"preserve\">line </t></r>"
         "<rPh><t>no</t></rPh></is></c><c><is><t>q</t></is><v>7</v></c>",
         "inline \nq\n7\n"},
        // Prefixed names are found by their local part.
        {"<x:c xmlns:x=\"urn:x\" t=\"inlineStr\"><x:is><x:t>prefixed</x:t></x:is></x:c>", "prefixed\n"},
        {"<x:c xmlns:x=\"urn:x\" t=\"s\"><x:v>0</x:v></x:c><x:c xmlns:x=\"urn:x\"><x:V>42</x:V></x:c>",
         "plain\n42\n"},
        // The values of a cell stand together, before a cell written inside it.
        {"<c><v>1</v><c><v>2</v></c><v>3</v></c><c><v><![CDATA[4]]></v></c>", "1\n3\n2\n4\n"},
        // A part that is not well-formed, or declares a document type, gives nothing.
        {"<c><v>1</v></row>", ""},
        {"</row></sheetData></worksheet><!DOCTYPE w [<!ENTITY e \"x\">]><worksheet><sheetData><row>"
         "<c><v>&e;</v></c>",
         ""},
    };
    HostNode host;
    for (const auto &c : cases) {
        ooxml::ZippedExcelDocumentNode node(zipfixture::package(workbook(c.sheet, strings)), nullptr, &host, &host,
                                            nullptr);
        const auto items = itemsOf(&node);
        // The count is 2 even for the broken sheets: the sheet's name comes from the workbook
        // part, and its content item is present but empty.
        ASSERT_EQ(items.size(), 2) << c.sheet;
        EXPECT_EQ(items[1], qMakePair(QByteArray("Sheet_1_Content"), QString::fromUtf8(c.content))) << c.sheet;
    }

    // Damaged shared strings fail alone: the inline string is still read.
    ooxml::ZippedExcelDocumentNode damaged(
        zipfixture::package(workbook("<c t=\"s\"><v>0</v></c><c t=\"inlineStr\"><is><t>kept</t></is></c>",
                                     strings.left(strings.size() - 3))),
        nullptr, &host, &host, nullptr);
    // Cutting three characters leaves the closing tag of the string table unfinished. None of its
    // strings is then used, not even index 0, so the first cell gives an empty line.
    const auto items = itemsOf(&damaged);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[1].second, QStringLiteral("\nkept\n"));

    // Deep nesting costs no stack; a run further down than runs are looked for is left out.
    const int depth = 200000;
    // A reader that called itself once per level would need 200000 nested calls here and could run
    // out of stack.
    const QByteArray deep = "<sst><si>" + QByteArray("<r>").repeated(depth) + "<t>deep</t>" +
                            QByteArray("</r>").repeated(depth) + "</si><si><t>kept</t></si></sst>";
    ooxml::ZippedExcelDocumentNode nested(
        zipfixture::package(workbook("<c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c>", deep)), nullptr, &host,
        &host, nullptr);
    const auto nestedItems = itemsOf(&nested);
    ASSERT_EQ(nestedItems.size(), 2);
    // The string that is too deep still takes its place in the table, as an empty one. Otherwise
    // "kept" would move to index 0 and the second cell would find nothing.
    EXPECT_EQ(nestedItems[1].second, QStringLiteral("\nkept\n"));
}
