/*
 * Runs the PDF plug-in over fixture files and generated documents and checks what it recognises,
 * what text it gives and how it fails. Bytes are wrapped in a stream, the provider turns the
 * stream into a node, and the node's single text item is read into UTF-8 and compared. The fixture
 * class holds a registry with the PDF plug-in alone, so no other format can claim a stream. Tests
 * that need their own task kind or task state make another provider set from that registry. The
 * order inside a node matters throughout: an item has to be selected before its text is read, and
 * it can be read once.
 */
#include "core/errorjournal.h"
#include "formats/pdf/pdfplugin.h"
#include "formats/registerformats.h"
#include "tests/common/testutil.h"
#include "tests/formats/formathelp.h"
#include "vfs/vfsregistry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using formathelp::HostNode;
using formathelp::ScriptedStream;

namespace {

QByteArray pdfFixture(const char *name)
{
    return testutil::readFile(testutil::fixture(QStringLiteral("pdf/") + QLatin1String(name)));
}

// A document of the given pages, each with its word and a long comment before it in
// its content stream (content streams skip comments), the cross-reference table at
// its true offsets.
QByteArray padded(int pages, int padding)
{
    // The first two entries are placeholders for objects 1 and 2, the catalog and the page tree.
    // They are filled in after the loop, because the page tree lists every page's object number.
    QList<QByteArray> objects{QByteArray(), QByteArray(),
                              "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    QByteArray kids;
    for (int page = 0; page < pages; ++page) {
        const QByteArray content = "% " + QByteArray(padding, 'x') + "\nBT /F1 12 Tf 72 720 Td (pageword" +
                                   QByteArray::number(page) + ") Tj ET";
        objects << "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content +
                       "\nendstream";
        // PDF object numbers start at 1, so the list's size right after an append is the number of
        // the object just added. Page 0 gets stream 4 and page object 5, page 1 gets 6 and 7.
        const int stream = objects.size();
        objects << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                       QByteArray::number(stream) + " 0 R /Resources << /Font << /F1 3 0 R >> >> >>";
        kids += QByteArray::number(objects.size()) + " 0 R ";
    }
    objects[0] = "<< /Type /Catalog /Pages 2 0 R >>";
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>";
    QByteArray out = "%PDF-1.4\n";
    QList<int> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // The offset has to be taken before the object is appended, as the table must point at the
        // first digit of "N 0 obj".
        offsets << out.size();
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const int xref = out.size();
    // The count is one more than the objects because entry 0, the head of the free list, comes
    // first. Each entry must be exactly 20 bytes, including the space before the line feed, since
    // readers find an entry by multiplying.
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (int offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

struct PdfTest : ::testing::Test
{
    PdfTest() : registry(QVector<VFSPluginFactory>{&createPdfPlugin})
    {
        set = registry.createProviders(VFS_TASK_EXTRACT, nullptr);
        provider = set->providerForScheme("pdf");
    }

    // Takes over the stream and replaces whatever the caller's node held. The local holder ends
    // with this call while callers read the node afterwards, so the node has to keep for itself
    // what it needs of the stream.
    int recognise(SBStream_ *stream, std::unique_ptr<VFSNode> &node)
    {
        SBStreamHolder h(stream);
        VFSNode *raw = nullptr;
        const int r = provider->recognise(h, &host, &host, "doc.pdf", &raw);
        node.reset(raw);
        return r;
    }

    int recognise(const QByteArray &bytes, std::unique_ptr<VFSNode> &node)
    {
        return recognise(new SBMemoryStream_(bytes), node);
    }

    // Recognises and reads the one text item; "<...>" when that fails.
    QString text(SBStream_ *stream, int *result = nullptr)
    {
        std::unique_ptr<VFSNode> node;
        // When recognition fails, *result is left untouched; callers preset it to -1 so that this
        // cannot pass for a real result code.
        if (recognise(stream, node) != VFS_OK || !node)
            return QStringLiteral("<not recognised>");
        return formathelp::firstText(node.get(), result);
    }

    VFSPluginRegistry registry;
    VFSProviders *set;
    VFSProvider *provider;
    HostNode host;
};

TEST_F(PdfTest, PluginConstants)
{
    VFSPlugin *plugin = registry.pluginById("pdf");
    ASSERT_NE(plugin, nullptr);
    EXPECT_STREQ(plugin->displayName(), "Pdf Document");
    EXPECT_EQ(plugin->priority(), 200);
    EXPECT_EQ(plugin->interfaceVersion(), 1);
    EXPECT_FALSE(plugin->isLocationPlugin());
    EXPECT_EQ(plugin->mainExtensions(), QStringLiteral("pdf"));
    EXPECT_TRUE(plugin->officeExtensions().isEmpty());
}

TEST_F(PdfTest, DocumentsFromLibreOfficeScriptAndQpdf)
{
    struct
    {
        const char *file;
        QStringList words;
    } cases[] = {
        {"lo_pages.pdf",
         {QStringLiteral("Quarterly harvest report"), QStringLiteral("marmalade plums"),
          QStringLiteral("lighthouse keeper Ignatius"), QString::fromUtf8("синица и брусника")}},
        {"script_pages.pdf",
         {QStringLiteral("zucchini"), QStringLiteral("parsnips"), QStringLiteral("kumquat")}},
        // A wrong startxref: the cross-reference table is rebuilt from the objects.
        {"script_noxref.pdf", {QStringLiteral("zucchini"), QStringLiteral("kumquat")}},
        // Encrypted with an empty user password (AES-256 and RC4-128).
        {"enc_empty_user.pdf", {QStringLiteral("marmalade plums"), QStringLiteral("Ignatius")}},
        {"enc_empty_user_rc4.pdf", {QStringLiteral("marmalade plums"), QStringLiteral("Ignatius")}},
    };
    for (const auto &c : cases) {
        std::unique_ptr<VFSNode> node;
        ASSERT_EQ(recognise(pdfFixture(c.file), node), VFS_OK) << c.file;
        EXPECT_STREQ(node->mimeType(), "application/pdf");
        const QList<formathelp::Item> items = formathelp::readItems(node.get());
        ASSERT_EQ(items.size(), 1) << c.file;
        EXPECT_EQ(items[0].name, "<null>");
        EXPECT_EQ(items[0].result, VFS_OK) << c.file;
        const QString text = QString::fromUtf8(items[0].text);
        for (const QString &w : c.words)
            EXPECT_TRUE(text.contains(w)) << c.file << ": " << w.toStdString() << "\n" << text.toStdString();
        // No form feed between pages; the item ends with the separator.
        EXPECT_FALSE(text.contains(QLatin1Char('\f'))) << c.file;
        EXPECT_TRUE(text.endsWith(QChar(0x200B))) << c.file;
        // Together with the check of the ending, a count of one means that no separator stands
        // between pages.
        EXPECT_EQ(text.count(QChar(0x200B)), 1) << c.file;
    }
}

TEST_F(PdfTest, Recognition)
{
    struct
    {
        QByteArray bytes;
        int result;
    } cases[] = {
        {"%PDF", VFS_NOT_APPLICABLE}, // 4 bytes
        {"", VFS_NOT_APPLICABLE},
        {"junk" + pdfFixture("script_pages.pdf"), VFS_NOT_APPLICABLE}, // header not at 0
        {"%pdf-1.4\n", VFS_NOT_APPLICABLE},
        {"%PDF-", VFS_OK},
        {pdfFixture("broken.pdf"), VFS_OK},
    };
    // The accepted cases show that recognition rests on the five bytes "%PDF-" at offset 0: the
    // bare header and a broken document both give a node, and their defects show up only later.
    for (const auto &c : cases) {
        std::unique_ptr<VFSNode> node;
        EXPECT_EQ(recognise(c.bytes, node), c.result) << c.bytes.left(12).constData();
        EXPECT_EQ(node != nullptr, c.result == VFS_OK);
    }

    // A non-null start value, never dereferenced, makes the null check below prove that the
    // provider clears the output pointer even when it refuses.
    VFSNode *raw = reinterpret_cast<VFSNode *>(1);
    SBStreamHolder none;
    EXPECT_EQ(provider->recognise(none, &host, &host, "x", &raw), VFS_NOT_APPLICABLE);
    EXPECT_EQ(raw, nullptr);
    SBStreamHolder h(new SBMemoryStream_(pdfFixture("script_pages.pdf")));
    EXPECT_EQ(provider->recognise(h, &host, nullptr, "x", &raw), VFS_NOT_APPLICABLE);
    std::unique_ptr<VFSNode> node;
    // A stream failing from its first byte must be reported as a read error, not as a stream of
    // some other format.
    EXPECT_EQ(recognise(new ScriptedStream(pdfFixture("script_pages.pdf"), 0), node), VFS_READ_ERROR);
}

TEST_F(PdfTest, DocumentsThatDoNotOpenGiveTwo)
{
    for (const char *file : {"broken.pdf", "enc_user_password.pdf"}) {
        std::unique_ptr<VFSNode> node;
        ASSERT_EQ(recognise(pdfFixture(file), node), VFS_OK) << file;
        // The downcast holds because the registry contains no plug-in but the PDF one.
        auto *pdf = static_cast<PdfNode *>(node.get());
        EXPECT_FALSE(pdf->isOk()) << file;
        // The expected value comes from the file name: true for the password-protected file, false
        // for the broken one, so the two causes of failure stay distinguishable.
        EXPECT_EQ(pdf->needsPassword(), QByteArray(file) == "enc_user_password.pdf") << file;
        EXPECT_STREQ(node->mimeType(), "application/pdf");
        const QList<formathelp::Item> items = formathelp::readItems(node.get());
        ASSERT_EQ(items.size(), 1);
        EXPECT_EQ(items[0].result, VFS_READ_ERROR) << file;
        EXPECT_TRUE(items[0].text.isEmpty()) << file;
    }
}

TEST_F(PdfTest, TextItemIsReadOnce)
{
    std::unique_ptr<VFSNode> node;
    ASSERT_EQ(recognise(pdfFixture("script_pages.pdf"), node), VFS_OK);
    QByteArray out;
    TextAccumSink sink(&out);
    EXPECT_EQ(node->readText(&sink), VFS_UNSUPPORTED); // before nextItem
    EXPECT_EQ(node->selectItem(VFS_ITEM_TEXT, nullptr), VFS_OK);
    EXPECT_EQ(node->readText(&sink), VFS_OK);
    EXPECT_TRUE(out.contains("zucchini"));
    // A snapshot to compare with after the refused second read, which must add nothing to the
    // sink.
    const QByteArray first = out;
    EXPECT_EQ(node->readText(&sink), VFS_UNSUPPORTED);
    EXPECT_EQ(out, first);
    EXPECT_EQ(node->nextItem(nullptr), VFS_ITEM_NONE);

    // A new node is needed, as the item of the previous one is used up.
    ASSERT_EQ(recognise(pdfFixture("script_pages.pdf"), node), VFS_OK);
    EXPECT_EQ(node->selectItem(VFS_ITEM_TEXT, "named"), VFS_NOT_APPLICABLE);
}

TEST_F(PdfTest, StreamsOfUnknownSizeAreReadWholeFirst)
{
    // A stream that cannot tell its size, and a file on disk.
    auto *sizeless = new ScriptedStream(pdfFixture("lo_pages.pdf"));
    // Must be set before text() takes the stream over; the pointer is not used after that.
    sizeless->sizeKnown = false;
    const QString sizelessText = text(sizeless);
    EXPECT_TRUE(sizelessText.contains(QStringLiteral("Ignatius"))) << sizelessText;
    auto *file = new QFileSBStream_(testutil::fixture(QStringLiteral("pdf/script_pages.pdf")));
    ASSERT_TRUE(file->open());
    EXPECT_TRUE(text(file).contains(QStringLiteral("kumquat")));
}

TEST_F(PdfTest, DocumentsLargerThanWhatIsKeptReadWhole)
{
    // Over a megabyte: its parts are read, dropped and read again, and objects straddle
    // the pieces it is read in.
    const QByteArray bytes = padded(48, 30000);
    // Guards the premise of the test: 48 pages of 30,000 padding bytes give at least 1,440,000
    // bytes. With smaller numbers the test could pass without anything being dropped and read
    // again.
    ASSERT_GT(bytes.size(), 1400000);
    QStringList words;
    for (int page = 0; page < 48; ++page)
        words << QStringLiteral("pageword%1").arg(page);
    const QString expected = words.join(QLatin1Char('\n'));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.pdf"));
    ASSERT_TRUE(testutil::writeFile(path, bytes));
    auto *file = new QFileSBStream_(path);
    ASSERT_TRUE(file->open());
    const QList<SBStream_ *> streams{new SBMemoryStream_(bytes), file};
    for (SBStream_ *stream : streams) {
        int result = -1;
        // The local variable hides the method of the same name, even within its own initialiser,
        // hence "this->".
        const QString text = this->text(stream, &result);
        EXPECT_EQ(result, VFS_OK);
        // simplified() turns line breaks on both sides into single spaces, so the words and their
        // order are compared, not the kind of break between pages.
        EXPECT_EQ(text.simplified().remove(QChar(0x200B)), expected.simplified()) << text.left(200);
    }

    // A stream that fails two thirds in, before the cross-reference table: that document
    // fails, and the program goes on.
    int result = -1;
    const QString cut = text(new ScriptedStream(bytes, bytes.size() * 2 / 3), &result);
    EXPECT_EQ(result, VFS_READ_ERROR);
    EXPECT_TRUE(cut.isEmpty()) << cut.left(200);
}

TEST_F(PdfTest, TwoThreadsExtractAtOnce)
{
    const char *files[] = {"lo_pages.pdf", "script_pages.pdf", "enc_empty_user.pdf", "broken.pdf"};
    // What one thread alone reads.
    QStringList expected;
    for (const char *f : files)
        expected << text(new SBMemoryStream_(pdfFixture(f)));

    // Each task has its own provider set, as the walk's threads do.
    std::vector<QStringList> got(2);
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        VFSProviders *own =
            registry.createProviders(t == 0 ? VFS_TASK_FOREGROUND : VFS_TASK_BACKGROUND, nullptr);
        // "t" and "own" are copied because they change or end with each turn of the loop; the rest
        // is captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t, own] {
            VFSProvider *p = own->providerForScheme("pdf");
            HostNode parent;
            for (int round = 0; round < 4; ++round) {
                for (const char *f : files) {
                    SBStreamHolder h(new SBMemoryStream_(pdfFixture(f)));
                    VFSNode *raw = nullptr;
                    p->recognise(h, &parent, &parent, f, &raw);
                    std::unique_ptr<VFSNode> node(raw);
                    got[size_t(t)] << (node ? formathelp::firstText(node.get()) : QStringLiteral("<none>"));
                }
            }
        });
    }
    for (auto &th : threads)
        th.join();
    for (int t = 0; t < 2; ++t) {
        // Four rounds over four files give 16 texts per thread. Entry 6, for example, is the third
        // file of the second round, and 6 % 4 = 2 picks its expected text.
        ASSERT_EQ(got[size_t(t)].size(), 16);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(got[size_t(t)][i], expected[i % 4]) << t << " " << i;
    }
}

// A task state that asks for a stop, or reports the object's time as used up, from its
// given call on.
struct StoppingState final : TaskState
{
    StoppingState(bool timeOut, int quietCalls) : timeOut(timeOut), quietCalls(quietCalls) {}
    // Only the chosen kind of query counts, as the && leaves the counter alone otherwise. With
    // quietCalls 40, calls 1 to 40 answer false and call 41 and later ones answer true.
    bool isStopped() override { return !timeOut && ++calls > quietCalls; }
    bool isTimedOut() override { return timeOut && ++calls > quietCalls; }

    const bool timeOut;
    const int quietCalls;
    std::atomic<int> calls{0};
};

TEST_F(PdfTest, AStopOrTheTimeLimitEndsTheReadingWithTheTextSoFar)
{
    const int pages = 300;
    const QByteArray bytes = padded(pages, 10);
    struct Case
    {
        const char *name;
        bool timeOut;
        int quietCalls;
    } cases[] = {{"stop at once", false, 0},
                 {"stop after some pages", false, 40},
                 {"time out at once", true, 0},
                 {"time out after some pages", true, 40},
                 {"never", false, 1 << 30}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the node, so it is destroyed after it; the provider set is given only
        // its address.
        StoppingState state(c.timeOut, c.quietCalls);
        VFSProviders *own = registry.createProviders(VFS_TASK_FOREGROUND, &state);
        SBStreamHolder h(new SBMemoryStream_(bytes));
        VFSNode *raw = nullptr;
        // Recognition must succeed even under a state that stops at its first query; the stop
        // shows in the amount of text, while the item's result stays VFS_OK.
        ASSERT_EQ(own->providerForScheme("pdf")->recognise(h, &host, &host, "doc.pdf", &raw), VFS_OK);
        std::unique_ptr<VFSNode> node(raw);
        int result = -1;
        const QString text = formathelp::firstText(node.get(), &result);
        EXPECT_EQ(result, VFS_OK);
        const int read = text.count(QStringLiteral("pageword"));
        if (c.quietCalls == 0) {
            EXPECT_EQ(read, 0) << text.left(200);
        } else if (c.quietCalls < pages) {
            // What was read before the stop is kept, in order.
            EXPECT_GT(read, 0);
            // Holds only if the reading queries the state more than 40 times before the last of
            // the 300 pages, so querying much less often would fail here.
            EXPECT_LT(read, pages);
            EXPECT_TRUE(text.contains(QStringLiteral("pageword0")));
            EXPECT_FALSE(text.contains(QStringLiteral("pageword%1").arg(pages - 1)));
        } else {
            EXPECT_EQ(read, pages);
        }
    }
}

TEST_F(PdfTest, LibraryMessagesGoToTheErrorJournal)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("errors.log"));
    ErrorJournal journal(path);
    setFormatErrorJournal(&journal);
    int result = -1;
    text(new SBMemoryStream_(pdfFixture("broken.pdf")), &result);
    // The journal is a local object, so the global pointer to it has to be cleared before the test
    // returns.
    setFormatErrorJournal(nullptr);
    EXPECT_EQ(result, VFS_READ_ERROR);
    // Read while the journal still exists, so its entries must reach the disk as they are written,
    // not when it is destroyed.
    const QByteArray log = testutil::readFile(path);
    EXPECT_TRUE(log.startsWith("PDF ")) << log.constData();

    // Without a journal the messages are dropped.
    text(new SBMemoryStream_(pdfFixture("broken.pdf")));
    EXPECT_EQ(testutil::readFile(path), log);
}

} // namespace
