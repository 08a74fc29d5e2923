// The web page's browser on Qt WebEngine, when the build found it.
#include "gui/web/webview.h"

#include <QCoreApplication>

#include <unistd.h>

#ifdef TRX_HAVE_WEBENGINE

#include <QAction>
#include <QPrintDialog>
#include <QPrinter>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

// Every top-level navigation, including links the page follows and back/forward, passes
// the view's filter.
class GuardedPage : public QWebEnginePage
{
public:
    // The filter is handed in as a function because acceptNavigationRequest is a virtual of the
    // page, while the filter belongs to the WebView object around it.
    GuardedPage(std::function<bool(const QUrl &)> accept, QObject *parent)
        : QWebEnginePage(parent), m_accept(std::move(accept))
    {
    }

protected:
    // Returning false cancels the navigation before anything is loaded. Frames embedded in a page
    // are let through without asking m_accept.
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        return !isMainFrame || m_accept(url);
    }

private:
    std::function<bool(const QUrl &)> m_accept;
};

class WebEngineView : public WebView
{
public:
    explicit WebEngineView(QObject *parent) : WebView(parent)
    {
        // Created without a parent, so this object deletes it. The pointer is guarded because a
        // window that adopts the widget may delete it first; the methods below then do nothing.
        m_view = new QWebEngineView;
        m_view->setObjectName(QStringLiteral("webBrowser"));
        // The page is the view's child and goes with it.
        auto *page = new GuardedPage([this](const QUrl &url) { return allowed(url); }, m_view);
        m_view->setPage(page);
        // Other schemes would be handed to outside programs.
        page->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
        // An explicitly hidden child stays hidden when its parent is shown, so the view appears
        // only when somebody shows it.
        m_view->hide();
        // At the start of a load url() can still name the previous page, so the requested address
        // is reported.
        connect(page, &QWebEnginePage::loadStarted, this,
                [this] { emit beforeNavigate(m_view->page()->requestedUrl().toString(QUrl::FullyEncoded)); });
        // The success flag is ignored on purpose of the event: a failed load also ends in
        // navigateComplete, which lets the web bar leave its loading state.
        connect(page, &QWebEnginePage::loadFinished, this, [this](bool) {
            emit navigateComplete(m_view->url().toString(QUrl::FullyEncoded));
            commandStates();
        });
        // The address and the history can change without a full load, for example by a jump within
        // the page, so the states are also recomputed here and on changes of the two actions.
        connect(page, &QWebEnginePage::urlChanged, this, [this] { commandStates(); });
        connect(page->action(QWebEnginePage::Back), &QAction::changed, this, [this] { commandStates(); });
        connect(page->action(QWebEnginePage::Forward), &QAction::changed, this, [this] { commandStates(); });
    }

    ~WebEngineView() override { delete m_view.data(); }

    QWidget *widget() override { return m_view; }

    void navigate(const QUrl &url) override
    {
        // Asked before load, although GuardedPage puts the same address to the filter again. A
        // refusal here leaves the current page alone and emits nothing.
        if (m_view && allowed(url))
            m_view->load(url);
    }
    void goBack() override
    {
        if (m_view)
            m_view->back();
    }
    void goForward() override
    {
        if (m_view)
            m_view->forward();
    }
    void refresh() override
    {
        if (m_view)
            m_view->reload();
    }
    void stop() override
    {
        if (m_view)
            m_view->stop();
    }
    void print() override
    {
        if (!m_view)
            return;
        // Allocated on the heap because print returns before the output is finished; the callback
        // below frees it.
        auto *printer = new QPrinter;
        QPrintDialog dialog(printer, m_view);
        // After a cancel no print callback will run, so the printer has to be freed here.
        if (dialog.exec() != QDialog::Accepted) {
            delete printer;
            return;
        }
        // The printer must outlive the asynchronous print.
        m_view->page()->print(printer, [printer](bool) { delete printer; });
    }

private:
    // Compares the history with the states last sent and emits only differences, so overlapping
    // triggers are harmless. The first call sends both, say back false and forward false; after
    // one link is followed, back turns true and only CommandBack is emitted.
    void commandStates()
    {
        if (!m_view)
            return;
        QWebEngineHistory *history = m_view->history();
        const bool back = history->canGoBack();
        const bool forward = history->canGoForward();
        if (back != m_back || !m_known)
            emit commandStateChange(CommandBack, back);
        if (forward != m_forward || !m_known)
            emit commandStateChange(CommandForward, forward);
        m_back = back;
        m_forward = forward;
        m_known = true;
    }

    QPointer<QWebEngineView> m_view;
    // Makes the first report go out even where a state equals its initial false.
    bool m_known = false;
    bool m_back = false;
    bool m_forward = false;
};

// Chromium refuses to start as the superuser with its sandbox, and then ends the whole
// process; it runs there only when the sandbox was switched off on purpose.
bool sandboxBlocksStart()
{
    if (geteuid() != 0)
        return false;
    if (!qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        return false;
    // The variable may hold several switches, so a substring is enough: "--disable-gpu
    // --no-sandbox" permits the start.
    return !qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(QLatin1String("--no-sandbox"));
}

} // namespace

WebView *createWebView(QObject *parent)
{
    // Tested before a WebEngineView is constructed, because starting the engine is what would end
    // the process.
    if (sandboxBlocksStart())
        return new PlainWebView(
            QCoreApplication::translate("WebView", "Web pages are not shown while the program runs as root."), parent);
    return new WebEngineView(parent);
}

bool webEngineBuiltIn()
{
    return true;
}

void prepareWebEngine()
{
    // Qt evaluates this attribute while it constructs the application object, so setting it later
    // has no effect.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

#else

WebView *createWebView(QObject *parent)
{
    return new PlainWebView(QCoreApplication::translate("WebView", "This build shows no web pages."), parent);
}

bool webEngineBuiltIn()
{
    return false;
}

// Empty, so that start-up code can call it in either build.
void prepareWebEngine() {}

#endif
