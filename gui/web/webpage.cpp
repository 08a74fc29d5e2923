/*
 * Connects the web bar, the browser and the home panel's web page. QKXContentPageWeb::navigate
 * checks an address, creates the browser on first need, binds the controller to it and then starts
 * the load. Clicks travel from the bar through the controller to the browser, and the browser's
 * events come back through the controller's slots to the address field and the buttons. The page
 * owns the browser while the controller holds only a guarded pointer, so the page must release the
 * controller before it deletes the browser.
 */
#include "gui/web/webpage.h"

#include "gui/web/webview.h"

#include "core/settingsfiles.h"
#include "skin/skinnedbutton.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

QKXWebBrowserController::QKXWebBrowserController(QSkinnedTextEdit *addressEdit, QSkinnedButton *forward,
                                                 QSkinnedButton *back, QSkinnedButton *print,
                                                 QSkinnedButton *refresh, QSkinnedButton *stop, QObject *parent)
    : QObject(parent)
{
    setButtons(addressEdit, forward, back, print, refresh, stop);
    // Clicks are connected here only, to whichever buttons are not null. setButtons replaces the
    // stored pointers and leaves these connections alone.
    const std::pair<QSkinnedButton *, void (QKXWebBrowserController::*)(bool, QObject *)> wiring[] = {
        {forward, &QKXWebBrowserController::forward_click}, {back, &QKXWebBrowserController::back_click},
        {print, &QKXWebBrowserController::print_click},     {refresh, &QKXWebBrowserController::refresh_click},
        {stop, &QKXWebBrowserController::stop_click}};
    for (const auto &s : wiring)
        if (s.first)
            connect(s.first, &QSkinnedButton::click, this, s.second);
    // No browser is bound yet, so this just empties the address and disables the buttons.
    detach();
}

void QKXWebBrowserController::setButtons(QSkinnedTextEdit *addressEdit, QSkinnedButton *forward,
                                         QSkinnedButton *back, QSkinnedButton *print, QSkinnedButton *refresh,
                                         QSkinnedButton *stop)
{
    m_addressEdit = addressEdit;
    m_forwardButton = forward;
    m_backButton = back;
    m_printButton = print;
    m_refreshButton = refresh;
    m_stopButton = stop;
}

namespace {

void setEnabled(QSkinnedButton *button, bool enabled)
{
    if (button)
        button->setEnabledState(enabled);
}

} // namespace

void QKXWebBrowserController::detach()
{
    // Cuts only the connections from this browser to this controller. Without it, a browser that
    // was let go could still change the address and the buttons.
    if (m_browser)
        disconnect(m_browser, nullptr, this, nullptr);
    m_browser = nullptr;
    if (m_addressEdit)
        m_addressEdit->setText(QString());
    for (QSkinnedButton *b : {m_forwardButton, m_backButton, m_printButton, m_refreshButton, m_stopButton})
        setEnabled(b, false);
}

void QKXWebBrowserController::attach(WebView *browser)
{
    // Detaching first keeps a second attach of the same browser from doubling its connections, and
    // makes attach(nullptr) equal to a plain detach.
    detach();
    m_browser = browser;
    if (!browser)
        return;
    // Refresh and print are usable at once; stop, back and forward stay disabled until an event of
    // the browser enables them.
    setEnabled(m_refreshButton, true);
    setEnabled(m_printButton, true);
    connect(browser, &WebView::navigateComplete, this, &QKXWebBrowserController::on_WebBrowser_NavigateComplete);
    connect(browser, &WebView::commandStateChange, this,
            &QKXWebBrowserController::on_WebBrowser_CommandStateChange);
    connect(browser, &WebView::beforeNavigate, this, &QKXWebBrowserController::on_WebBrowser_BeforeNavigate);
}

// Goes through the completion slot, so besides setting the text it disables stop and enables
// print.
void QKXWebBrowserController::showAddress(const QString &text)
{
    on_WebBrowser_NavigateComplete(text);
}

void QKXWebBrowserController::forward_click(bool, QObject *)
{
    if (m_browser)
        m_browser->goForward();
}

void QKXWebBrowserController::back_click(bool, QObject *)
{
    if (m_browser)
        m_browser->goBack();
}

void QKXWebBrowserController::refresh_click(bool, QObject *)
{
    if (m_browser)
        m_browser->refresh();
}

void QKXWebBrowserController::stop_click(bool, QObject *)
{
    if (m_browser)
        m_browser->stop();
}

void QKXWebBrowserController::print_click(bool, QObject *)
{
    if (m_browser)
        m_browser->print();
}

void QKXWebBrowserController::on_WebBrowser_NavigateComplete(const QString &address)
{
    if (m_addressEdit)
        m_addressEdit->setText(address); // puts the cursor at the start
    setEnabled(m_stopButton, false);
    setEnabled(m_printButton, true);
}

// Command 2 with enabled true enables the back button, for instance; a number other than 1 or 2
// changes nothing.
void QKXWebBrowserController::on_WebBrowser_CommandStateChange(int command, bool enabled)
{
    if (command == WebView::CommandForward)
        setEnabled(m_forwardButton, enabled);
    else if (command == WebView::CommandBack)
        setEnabled(m_backButton, enabled);
}

// Stop is offered and print withheld until on_WebBrowser_NavigateComplete reverses both. The
// address is unused, so the field keeps its text until then.
void QKXWebBrowserController::on_WebBrowser_BeforeNavigate(const QString &)
{
    setEnabled(m_stopButton, true);
    setEnabled(m_printButton, false);
}

// ---- the page --------------------------------------------------------------------------

QKXContentPageWeb::QKXContentPageWeb(QKXWebBrowserController *controller, QObject *parent)
    : QKXContentPage(parent), m_controller(controller),
      m_contentFolder(QDir(dataDirPath()).filePath(QStringLiteral("content")))
{
}

QKXContentPageWeb::~QKXContentPageWeb()
{
    // The controller may be bound to another browser by now, and that binding must survive.
    // Deleting the browser alone would clear the controller's pointer but leave the bar's text and
    // buttons as they were.
    if (m_controller && m_browser && m_controller->browser() == m_browser)
        m_controller->detach();
    delete m_browser;
}

WebView *QKXContentPageWeb::browser()
{
    if (!m_browser) {
        m_browser = createWebView(nullptr);
        // Set before the browser is handed out, so no load can precede the filter. The lambda
        // reads m_contentFolder at each call, so a later setContentFolder applies to the existing
        // browser too.
        m_browser->setFilter([this](const QUrl &url) { return isAllowedAddress(url, m_contentFolder); });
    }
    return m_browser;
}

QWidget *QKXContentPageWeb::activate(int)
{
    return browser()->widget();
}

void QKXContentPageWeb::deactivate(int)
{
    // Uses m_browser rather than browser(), which would start a browser merely to hide it.
    if (m_browser && m_browser->widget())
        m_browser->widget()->hide();
}

bool QKXContentPageWeb::navigate(const QUrl &url)
{
    // Tested before browser() is called, so a refused address does not even create the browser.
    if (!isAllowedAddress(url, m_contentFolder)) {
        qWarning("web page: refused to show %s", qPrintable(url.toString(QUrl::FullyEncoded)));
        return false;
    }
    WebView *view = browser();
    m_address = url;
    // Bound before the load starts, because PlainWebView emits its events inside navigate and they
    // would otherwise be missed.
    if (m_controller) {
        m_controller->detach();
        m_controller->attach(view);
    }
    const QString text = url.toString(QUrl::FullyEncoded);
    view->navigate(url);
    // Shows the requested address at once, without waiting for an engine that reports completion
    // later.
    if (m_controller)
        m_controller->showAddress(text);
    return true;
}

bool QKXContentPageWeb::isAllowedAddress(const QUrl &url, const QString &contentFolder)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    if (scheme != QLatin1String("file") || contentFolder.isEmpty() || !url.host().isEmpty())
        return false;
    // Links and "..", resolved on both sides, must stay below the folder.
    const QString folder = QFileInfo(contentFolder).canonicalFilePath();
    // The canonical path is empty for a file that does not exist, so such an address is refused
    // below.
    const QString file = QFileInfo(url.toLocalFile()).canonicalFilePath();
    if (folder.isEmpty() || file.isEmpty())
        return false;
    return file.startsWith(folder + QLatin1Char('/'));
}
