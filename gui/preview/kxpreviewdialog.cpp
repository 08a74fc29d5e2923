/*
 * Shows one document's text with its header fields, a list of named entities, a search bar and
 * printing. PreviewExtraction reads the document on its own thread and hands it to the dialog's
 * callback member, whose signals return queued and fill the widgets. The text goes to the view,
 * whose reader thread works through it; the view's reports drive the counter, the arrow buttons
 * and the entity tree. Printing waits until extraction and reader are through, then runs on a
 * further thread. Because the callback is part of the dialog, the extraction must be stopped
 * before the dialog is destroyed.
 */
#include "gui/preview/kxpreviewdialog.h"

#include "core/settingsfiles.h"
#include "search/corecomponents.h"
#include "search/searchengine.h"
#include "search/searchquery.h"
#include "skin/expander.h"
#include "skin/netreeview.h"
#include "skin/textview.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMutexLocker>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QResizeEvent>
#include <QSpacerItem>
#include <QTextBrowser>
#include <QTextDocument>
#include <QThread>
#include <QVBoxLayout>

#include <atomic>
#include <memory>

namespace {

constexpr const char *kContext = "KXPreviewDialogClass";

// Extraction threads inside their body.
std::atomic<int> g_runningExtractions{0};

QString tr2(const char *text)
{
    return QCoreApplication::translate(kContext, text);
}

// One choice for the whole process, returned by reference so that setPrinterChoice() can replace
// it. While it is empty, printNow() shows the print dialog.
std::function<bool(QPrinter *, QWidget *)> &printerChoice()
{
    static std::function<bool(QPrinter *, QWidget *)> choose;
    return choose;
}

} // namespace

// ---- the extraction worker ----

template <class F> bool PreviewExtraction::deliver(F call)
{
    // The lock is held during the call, not just for the test. requestStop() therefore waits for a
    // call in progress, and once it has returned no further call begins.
    QMutexLocker lock(&m_lock);
    if (m_stop)
        return false;
    call();
    return true;
}

// Forwards the document to the dialog's callback and notes that something arrived.
class PreviewExtraction::Receiver : public KXTextCallbacks
{
public:
    explicit Receiver(PreviewExtraction *owner) : m_owner(owner) {}
    void documentFields(const GrowPtrArray *names, const GrowPtrArray *texts, const char *mimeType,
                        const char *location) override
    {
        // Set even if deliver() then refuses because of a stop: the document did arrive, so run()
        // must not take it for an unreadable location.
        delivered = true;
        m_owner->deliver([&] { m_owner->m_callback->documentFields(names, texts, mimeType, location); });
    }
    bool delivered = false;

private:
    PreviewExtraction *m_owner;
};

// The callback is borrowed and must stay alive until requestStop() has returned. The extractor is
// created here rather than in run(), so a stop that comes before the thread starts still finds it.
PreviewExtraction::PreviewExtraction(const vfs::VFSLoc &location, PreviewTextCallback *callback)
    : m_location(location), m_callback(callback), m_extractor(std::make_unique<TextExtractor>(1))
{
}

PreviewExtraction::~PreviewExtraction()
{
    // A QThread must not be destroyed while it runs, so the destructor blocks until run() has
    // ended.
    requestStop();
    wait();
}

void PreviewExtraction::requestStop()
{
    // The same lock guards run()'s hand-over of the extractor, so stop() is not called on one
    // being destroyed. The pointer is null once run() is through, and a repeated stop does no
    // harm.
    QMutexLocker lock(&m_lock);
    m_stop = true;
    if (m_extractor)
        m_extractor->stop();
}

int PreviewExtraction::running()
{
    return g_runningExtractions.load();
}

void PreviewExtraction::run()
{
    ++g_runningExtractions;
    // Counts down in a destructor, so the early return below is covered too. Declared first, it is
    // destroyed last, after the extractor has gone.
    struct Counted
    {
        ~Counted() { --g_runningExtractions; }
    } counted;
    TextExtractor *extractor = nullptr;
    {
        QMutexLocker lock(&m_lock);
        if (m_stop)
            return;
        // Only the pointer is fetched under the lock. Holding it during the extraction would keep
        // requestStop() out until the document was finished. The pointer stays good because
        // nothing but the end of run() takes the extractor away.
        extractor = m_extractor.get();
    }
    Receiver receiver(this);
    extractor->extract(m_location, &receiver, 2000);
    // The extractor calls nobody when the location cannot be resolved or read: say so
    // rather than show an empty preview.
    if (!receiver.delivered)
        deliver([&] { m_callback->failed(m_location); });
    // The extractor's end may wait for another extraction of the process: here, not on
    // the GUI thread.
    std::unique_ptr<TextExtractor> done;
    {
        // Only the move happens under the lock. The extractor is destroyed when the function ends,
        // with the lock released, so requestStop() on the GUI thread does not wait for that.
        QMutexLocker lock(&m_lock);
        done = std::move(m_extractor);
    }
}

// ---- the dialog ----

KXPreviewDialog::KXPreviewDialog(QKXSearchEngine *source, const vfs::VFSLoc &location)
    : QDialog(nullptr), m_source(source), m_location(location), m_callback(source)
{
    // Loaded before buildForm(), which gives the two arrow buttons their first pictures from these
    // members.
    m_nextIcon = QIcon(QStringLiteral(":/Resources/next_norm.png"));
    m_prevIcon = QIcon(QStringLiteral(":/Resources/prev_norm.png"));
    m_nextDisabledIcon = QIcon(QStringLiteral(":/Resources/next_dis.png"));
    m_prevDisabledIcon = QIcon(QStringLiteral(":/Resources/prev_dis.png"));
    buildForm();

    m_expander = new QExpander(tr2("Named Entities"));
    // Created ahead of the view, whose constructor takes the tree.
    m_tree = new NETreeView;
    m_expander->setWidget(m_tree);

    // The callback emits on the extraction thread; its fields arrive here queued.
    const auto q = Qt::QueuedConnection;
    connect(&m_callback, &PreviewTextCallback::preview_text, this, &KXPreviewDialog::preview_text, q);
    connect(&m_callback, &PreviewTextCallback::title, this, &KXPreviewDialog::setTitle, q);
    connect(
        &m_callback, &PreviewTextCallback::filename, this, [this](const QString &t) { label->setText(t); },
        q);
    connect(&m_callback, &PreviewTextCallback::from, this, &KXPreviewDialog::setFromField, q);
    connect(&m_callback, &PreviewTextCallback::date, this, &KXPreviewDialog::setDateField, q);
    connect(&m_callback, &PreviewTextCallback::to, this, &KXPreviewDialog::setToField, q);
    connect(&m_callback, &PreviewTextCallback::attach, this, &KXPreviewDialog::setAttachField, q);
    connect(&m_callback, &PreviewTextCallback::preview_type, this, &KXPreviewDialog::setPreviewType, q);
    connect(btnPrint, &QPushButton::clicked, this, &KXPreviewDialog::OnPrintClick);
    connect(btNextEntry, &QPushButton::clicked, this, &KXPreviewDialog::onNextEntryClicked);
    connect(btPrevousEntry, &QPushButton::clicked, this, &KXPreviewDialog::onPrevEntryClicked);
    connect(edKeyWord, &QLineEdit::textChanged, this, &KXPreviewDialog::onReqChanged);

    // Each link may be missing: without a source, components or query the view is given a null
    // highlighter.
    CoreComponents *components = source ? source->components() : nullptr;
    SearchQuery *query = components ? components->indexQuery() : nullptr;
    TextViewHighlighter *highlighter = query ? query->createTextHighlighter() : nullptr;
    m_view = new MyTextView(highlighter, source, m_tree);
    m_expander->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    hboxLayout4->addWidget(m_expander, 0);
    hboxLayout4->addWidget(m_view, 1);
    connect(m_view, &MyTextView::changedItemQuantity, this, &KXPreviewDialog::setFindQuantity);
    connect(m_view, &MyTextView::changedItemNumber, this, &KXPreviewDialog::setCurrentItemNumber);
    connect(m_view, &MyTextView::endOfSearchConsecution, this, &KXPreviewDialog::setNextButtonDisabled);

    // The counter is kept in two halves, so position and total can change separately and the total
    // can be hidden. It starts as "Match 0 of 0".
    m_matchText = tr2("Match %1").arg(0);
    m_countText = tr2(" of %2").arg(0);
    m_showCount = true;
    showCounter();

    // Started after the connections above, since a signal emitted before its connection exists
    // would be lost.
    m_extraction = new PreviewExtraction(location, &m_callback);
    m_extraction->start();

    setWindowFlags(Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // Both arrows stay off until the view reports matches or a search word is typed.
    setButton(btNextEntry, false, true);
    setButton(btPrevousEntry, false, false);

    lbFileName->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard |
                                        Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // Paints the text box in the button colour in all three states, so the selectable file name
    // looks like a label.
    QPalette pal = lbFileName->palette();
    const QColor button = pal.color(QPalette::Button);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(group, QPalette::Base, button);
    lbFileName->setPalette(pal);

    // Replaces the size set by buildForm(). Maximizing comes last, so the stored size remains the
    // one to go back to when the window is restored.
    SettingsPtr user = userSettings();
    move(user->value(QStringLiteral("PREVIEW/x"), 251).toInt(),
         user->value(QStringLiteral("PREVIEW/y"), 239).toInt());
    resize(user->value(QStringLiteral("PREVIEW/width"), 700).toInt(),
           user->value(QStringLiteral("PREVIEW/height"), 570).toInt());
    if (user->value(QStringLiteral("PREVIEW/maximized"), false).toBool())
        setWindowState(windowState() | Qt::WindowMaximized);
}

KXPreviewDialog::~KXPreviewDialog()
{
    // Must come first: m_callback is destroyed with this dialog, and the worker uses it until
    // stopped. After a close this call finds nothing left to do.
    stopExtraction();
    // The view stops its reader and deletes the highlighter.
    delete m_view;
    m_view = nullptr;
}

void KXPreviewDialog::stopExtraction()
{
    if (!m_extraction)
        return;
    // After the stop the worker never reaches this dialog again; one still inside a
    // document goes by itself when it ends.
    m_extraction->requestStop();
    // Connected before the test below. A worker that ends in between is deleted through the
    // signal, while one that had ended earlier will not signal again and is deleted directly.
    connect(m_extraction, &QThread::finished, m_extraction, &QObject::deleteLater);
    if (m_extraction->isFinished())
        delete m_extraction; // a deferred delete already posted goes with it
    // Marks the extraction as given up, so a second call returns at once and waitForWholeText()
    // does not wait for it.
    m_extraction = nullptr;
}

void KXPreviewDialog::buildForm()
{
    setObjectName(QStringLiteral("KXPreviewDialogClass"));
    resize(831, 581);
    setSizeGripEnabled(true);
    setWindowTitle(tr2("Preview"));
    QFont bold = font();
    bold.setBold(true);

    vboxLayout = new QVBoxLayout(this);
    vboxLayout->setObjectName(QStringLiteral("vboxLayout"));
    vboxLayout->setSpacing(6);
    vboxLayout->setContentsMargins(9, 9, 9, 9);
    // Adds each row to the main layout as it is created, so the order of the calls is the order on
    // screen: search bar, file name, From and Date, To and File, tree and text, buttons.
    auto row = [&](const char *name) {
        auto *h = new QHBoxLayout;
        h->setObjectName(QString::fromLatin1(name));
        h->setSpacing(6);
        vboxLayout->addLayout(h);
        return h;
    };
    hboxLayout = row("hboxLayout");
    hboxLayout1 = row("hboxLayout1");
    hboxLayout2 = row("hboxLayout2");
    hboxLayout3 = row("hboxLayout3");
    hboxLayout4 = row("hboxLayout4");
    // The row with the text takes the spare height when the window grows.
    vboxLayout->setStretchFactor(hboxLayout4, 1);
    hboxLayout5 = row("hboxLayout5");
    hboxLayout5->setContentsMargins(0, 0, 0, 0);

    lbFind = new QLabel(tr2("Find"), this);
    lbFind->setObjectName(QStringLiteral("lbFind"));
    lbFind->setFont(bold);
    edKeyWord = new QLineEdit(this);
    edKeyWord->setObjectName(QStringLiteral("edKeyWord"));
    edKeyWord->setMaximumWidth(10000);
    btPrevousEntry = new QPushButton(m_prevIcon, QString(), this);
    btPrevousEntry->setObjectName(QStringLiteral("btPrevousEntry"));
    btNextEntry = new QPushButton(m_nextIcon, QString(), this);
    btNextEntry->setObjectName(QStringLiteral("btNextEntry"));
    lbFindNum1 = new QLabel(tr2("Mtching X of Y"), this);
    lbFindNum1->setObjectName(QStringLiteral("lbFindNum1"));
    lbFindNum1->setFixedWidth(100);
    lbFindNum1->setLayoutDirection(Qt::RightToLeft);
    hboxLayout->addWidget(lbFind);
    hboxLayout->addWidget(edKeyWord);
    hboxLayout->addWidget(btPrevousEntry);
    hboxLayout->addWidget(btNextEntry);
    hboxLayout->addItem(new QSpacerItem(20, 10, QSizePolicy::Fixed, QSizePolicy::Minimum));
    hboxLayout->addWidget(lbFindNum1);

    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    label->setFont(bold);
    lbFileName = new QTextBrowser(this);
    lbFileName->setObjectName(QStringLiteral("lbFileName"));
    lbFileName->setMaximumHeight(20);
    lbFileName->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lbFileName->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lbFileName->setLineWrapMode(QTextEdit::NoWrap);
    lbFileName->setFrameShape(QFrame::NoFrame);
    hboxLayout1->addWidget(label);
    hboxLayout1->addWidget(lbFileName);

    btnPrint = new QPushButton(tr2("Print"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnPrint->setMinimumSize(80, 25);
    btnClose = new QPushButton(tr2("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setMinimumSize(80, 25);
    // Keeps Enter in the search field from pressing Close.
    btnClose->setAutoDefault(false);
    hboxLayout5->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    hboxLayout5->addWidget(btnPrint);
    hboxLayout5->addWidget(btnClose);
    // Two slots run in this order: accept() sets the result and hides the window but sends no
    // close event; close() then leads to closeEvent(), which stops the extraction and schedules
    // the deletion.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnClose, &QPushButton::clicked, this, &KXPreviewDialog::on_btnClose_clicked);
}

void KXPreviewDialog::setButton(QPushButton *button, bool enabled, bool next)
{
    // State and picture change together, so buttons should be switched through here; next selects
    // the pair of pictures.
    button->setEnabled(enabled);
    button->setIcon(next ? (enabled ? m_nextIcon : m_nextDisabledIcon)
                         : (enabled ? m_prevIcon : m_prevDisabledIcon));
}

void KXPreviewDialog::showCounter()
{
    // With 3 of 12 matches this shows "Match 3 of 12", or just "Match 3" while a search word is
    // typed.
    lbFindNum1->setText(m_showCount ? m_matchText + m_countText : m_matchText);
}

QString KXPreviewDialog::counterText() const
{
    return lbFindNum1->text();
}

void KXPreviewDialog::preview_text(const QString &text)
{
    m_textReceived = true;
    // Cleared before set_text(), because the end of an earlier reader says nothing about the new
    // text.
    m_readerDone = false;
    m_view->set_text(text);
    // The reader's end, not a wait for it, lets a waiting print go.
    if (MyTextViewReaderThread *reader = m_view->reader()) {
        connect(
            reader, &QThread::finished, this,
            [this, reader] {
                // The end arrives queued, so the view may have another reader by then; a signal
                // from a replaced one is ignored.
                if (m_view && m_view->reader() == reader) {
                    m_readerDone = true;
                    printWhenWhole();
                }
            },
            Qt::QueuedConnection);
        // Covers a reader that ended before the connection was made and whose signal was therefore
        // missed.
        if (reader->isFinished())
            m_readerDone = true;
    }
    // Also needed when the view has no reader: a waiting print then starts right here.
    printWhenWhole();
}

void KXPreviewDialog::setTitle(const QString &text)
{
    setWindowTitle(text);
    // The title fills both the window caption and lbFileName, while the callback's filename signal
    // goes to the bold label in front of it.
    lbFileName->setPlainText(text);
}

void KXPreviewDialog::addHeaderRow(QHBoxLayout *row, const QString &caption, const QString &value, bool keep)
{
    QFont bold = font();
    bold.setBold(true);
    auto *cap = new QLabel(caption + QStringLiteral(": "), this);
    cap->setFont(bold);
    // The caption gets exactly the width it needs, which leaves the rest of the row to the
    // wrapping value.
    cap->setFixedWidth(cap->sizeHint().width());
    cap->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *val = new QLabel(value, this);
    val->setWordWrap(true);
    val->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The value comes from the document, so markup in it is shown as typed and not rendered.
    val->setTextFormat(Qt::PlainText);
    row->addWidget(cap, 0, Qt::AlignTop);
    row->addWidget(val, 1, Qt::AlignTop);
    // Kept rows are returned by headerRows() and printed. An attachment is only remembered in
    // m_attachValue, so with several of them attachmentText() gives the last.
    if (keep)
        m_headerRows.append(qMakePair(cap, val));
    else
        m_attachValue = val;
}

void KXPreviewDialog::setFromField(const QString &text)
{
    addHeaderRow(hboxLayout2, tr2("From"), text, true);
}

void KXPreviewDialog::setDateField(const QString &text)
{
    static const char *const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The text holds milliseconds since 1970 in decimal. "0" in a UTC zone is weekday 4 and month
    // 1, so days[3] and months[0] give "Thu, 1 Jan 1970   00:00". Text that is no number also
    // converts to 0.
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(text.toLongLong()).toLocalTime();
    const int day = when.date().dayOfWeek();
    const int month = when.date().month();
    // Qt counts weekdays from 1 for Monday and returns 0 for an invalid date, which the range test
    // turns into "[error]" instead of an index of -1.
    const QString dayName = day >= 1 && day <= 7 ? tr2(days[day - 1]) : QStringLiteral("[error]");
    const QString monthName = month >= 1 && month <= 12 ? tr2(months[month - 1]) : QStringLiteral("[error]");
    const QString shown = dayName + QStringLiteral(", ") + QString::number(when.date().day()) +
                          QLatin1Char(' ') + monthName + QLatin1Char(' ') +
                          when.toString(QStringLiteral("yyyy   hh:mm"));
    addHeaderRow(hboxLayout2, tr2("Date"), shown, true);
}

void KXPreviewDialog::setToField(const QString &text)
{
    addHeaderRow(hboxLayout3, tr2("To"), text, true);
}

void KXPreviewDialog::setAttachField(const QString &text)
{
    addHeaderRow(hboxLayout3, tr2("File"), text, false);
}

void KXPreviewDialog::setPreviewType(int kind)
{
    // Used by printText(): kind 1 puts the header lines in front of the printed text.
    m_kind = kind;
}

QList<QPair<QString, QString>> KXPreviewDialog::headerRows() const
{
    QList<QPair<QString, QString>> rows;
    // The captions include the ": " that addHeaderRow() appended.
    for (const auto &r : m_headerRows)
        rows.append(qMakePair(r.first->text(), r.second->text()));
    return rows;
}

QString KXPreviewDialog::attachmentText() const
{
    return m_attachValue ? m_attachValue->text() : QString();
}

void KXPreviewDialog::onReqChanged(const QString &text)
{
    // With a word typed both arrows are on and the total is hidden. Once the field is emptied, the
    // arrows follow the match position again: at 3 of 12 both are on, at 12 of 12 Next goes off,
    // and at 0 or 1 Previous does.
    if (!text.isEmpty()) {
        setButton(btNextEntry, true, true);
        setButton(btPrevousEntry, true, false);
        m_showCount = false;
    } else {
        m_showCount = true;
        if (m_current == 0 || m_current == 1) {
            setButton(btPrevousEntry, false, false);
        } else if (m_current < m_count) {
            setButton(btNextEntry, true, true);
            setButton(btPrevousEntry, true, false);
        } else {
            setButton(btNextEntry, false, true);
        }
    }
    showCounter();
    // The request is set first, so findNext() already looks for the new text.
    m_view->setSearchRequest(text);
    m_view->findNext();
}

void KXPreviewDialog::onNextEntryClicked()
{
    m_view->findNext();
}

void KXPreviewDialog::onPrevEntryClicked()
{
    m_view->findPrevious();
}

void KXPreviewDialog::setCurrentItemNumber(int n)
{
    m_current = n;
    setButton(btPrevousEntry, n > 1, false);
    // With a typed word Next stays on whatever the total; otherwise it goes off at the last match,
    // 12 of 12.
    setButton(btNextEntry, edKeyWord->text().isEmpty() ? n != m_count : true, true);
    m_matchText = tr2("Match %1").arg(n);
    showCounter();
}

void KXPreviewDialog::setFindQuantity(int n)
{
    m_count = n;
    setButton(btNextEntry, n != 0, true);
    m_countText = tr2(" of %2").arg(n);
    showCounter();
    // The view's hits are passed to the tree when a total arrives, grouped under the names given
    // here.
    TreeModel *model = m_tree->entityModel();
    for (const QString &a : m_view->addressHits())
        model->addEntity(QStringLiteral("Addresses"), a);
    for (const QString &w : m_view->websiteHits())
        model->addEntity(QStringLiteral("Websites"), w);
    for (const QString &p : m_view->phoneHits())
        model->addEntity(QStringLiteral("Phone numbers"), p);
}

void KXPreviewDialog::setNextButtonDisabled()
{
    setButton(btNextEntry, false, true);
}

bool KXPreviewDialog::waitForWholeText(int ms)
{
    QElapsedTimer clock;
    clock.start();
    // One time budget covers both waits: of 1000 ms, an extraction taking 700 leaves 300 for the
    // reader. The floor at 0 matters because a negative rest cast to unsigned long would become an
    // enormous wait.
    auto left = [&] { return std::max<qint64>(0, ms - clock.elapsed()); };
    // Blocks the calling thread, so the queued fields cannot arrive by themselves and are
    // delivered by hand below. A stopped extraction is null and is not waited for.
    if (m_extraction && !m_extraction->wait(static_cast<unsigned long>(left())))
        return false;
    // The fields that the finished extraction queued for this dialog.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    if (!m_textReceived)
        return false;
    // Asked for only now, since the delivery above may have run preview_text() and changed the
    // reader.
    MyTextViewReaderThread *reader = m_view->reader();
    return !reader || reader->wait(static_cast<unsigned long>(left()));
}

QString KXPreviewDialog::printText()
{
    QString out;
    // For other kinds only the view's text is printed. The attachment row is absent from
    // m_headerRows and so from the print.
    if (m_kind == 1) {
        out += label->text() + lbFileName->toPlainText() + QLatin1Char('\n');
        for (const auto &r : m_headerRows)
            out += r.first->text() + r.second->text() + QLatin1Char('\n');
    }
    return out + m_view->text();
}

bool KXPreviewDialog::hasWholeText() const
{
    // Before the text arrives the view may have no reader either, which must not pass for a
    // finished text.
    if (!m_textReceived)
        return false;
    MyTextViewReaderThread *reader = m_view ? m_view->reader() : nullptr;
    return !reader || m_readerDone || reader->isFinished();
}

void KXPreviewDialog::setPrinterChoice(std::function<bool(QPrinter *, QWidget *)> choose)
{
    printerChoice() = std::move(choose);
}

bool KXPreviewDialog::printTo(QPrinter *printer)
{
    // The whole text, not what the view's reader has split so far.
    if (!hasWholeText())
        return false;
    // Prints on the calling thread and returns when done, unlike printNow().
    QTextDocument doc;
    doc.setPlainText(printText());
    doc.print(printer);
    return true;
}

void KXPreviewDialog::OnPrintClick()
{
    if (m_printWaiting)
        return;
    // Only notes the wish: if the text is complete, the print starts at once, otherwise
    // preview_text() or the reader's end calls printWhenWhole() again.
    m_printWaiting = true;
    btnPrint->setEnabled(false);
    printWhenWhole();
}

void KXPreviewDialog::printWhenWhole()
{
    if (!m_printWaiting || !hasWholeText())
        return;
    // Cleared before printNow(), whose print dialog runs an event loop of its own: a reader's end
    // delivered there must not start a second print.
    m_printWaiting = false;
    btnPrint->setEnabled(true);
    printNow();
}

void KXPreviewDialog::printNow()
{
    auto printer = std::make_shared<QPrinter>(QPrinter::ScreenResolution);
    bool chosen = false;
    if (printerChoice()) {
        chosen = printerChoice()(printer.get(), this);
    } else {
        QPrintDialog dialog(printer.get(), this);
        chosen = dialog.exec() == QDialog::Accepted;
    }
    if (!chosen) {
        // Emitted after a cancelled choice as well, so whoever waits for the signal is released
        // either way.
        emit printDone();
        return;
    }
    // Laying out and writing a long text takes seconds: on a worker of its own, so the
    // window keeps answering. The worker owns the printer from here on.
    QThread *worker = QThread::create(
        [printer, text = printText()]() mutable {
            // The text was copied on the GUI thread when the lambda was made, so the worker
            // touches no widget, and the document lives entirely on this thread.
            QTextDocument doc;
            doc.setPlainText(text);
            doc.print(printer.get());
            printer.reset();
        });
    // The finished signal comes after the file is written and closed.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    // One print of the window at a time.
    btnPrint->setEnabled(false);
    // With the dialog as context the lambda is dropped if the window is deleted first; the worker
    // still finishes and deletes itself.
    connect(worker, &QThread::finished, this, [this] {
        btnPrint->setEnabled(true);
        emit printDone();
    });
    // A print in hand at the program's end is finished first, not cut off half written.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, worker, [worker] { worker->wait(); });
    // Started last, so that a very short print cannot finish before the connections exist.
    worker->start();
}

void KXPreviewDialog::on_btnClose_clicked()
{
    close();
}

void KXPreviewDialog::saveGeometrySettings()
{
    SettingsPtr user = userSettings();
    // While the window is maximized its position and size are not stored, so the last normal
    // geometry survives for the next window.
    if (!isMaximized()) {
        user->setValue(QStringLiteral("PREVIEW/x"), pos().x());
        user->setValue(QStringLiteral("PREVIEW/y"), pos().y());
        user->setValue(QStringLiteral("PREVIEW/width"), width());
        user->setValue(QStringLiteral("PREVIEW/height"), height());
    }
    user->setValue(QStringLiteral("PREVIEW/maximized"), isMaximized());
    user->sync();
}

void KXPreviewDialog::resizeEvent(QResizeEvent *event)
{
    // The geometry is stored when the window is hidden or closed, not at every step of a
    // drag (each would write user.ini).
    QDialog::resizeEvent(event);
}

void KXPreviewDialog::hideEvent(QHideEvent *event)
{
    // Hiding stores the geometry too, since accept() hides the window without a close event.
    saveGeometrySettings();
    QDialog::hideEvent(event);
}

void KXPreviewDialog::closeEvent(QCloseEvent *event)
{
    saveGeometrySettings();
    // Stops the worker now rather than at the later deletion, so a closed window receives nothing
    // more from the document.
    stopExtraction();
    QDialog::closeEvent(event);
    // The dialog deletes itself once control is back in the event loop, so it must be created with
    // new and its pointer not used after closing.
    deleteLater();
}
