#pragma once
// The web page of the home panel and the controller of its web bar. The page shows the
// info channels' addresses in the browser of gui/web/webview.h; the controller drives the
// browser from the bar's five buttons and keeps their enabled states in step with the
// browser's events.

#include "gui/results/contentpages.h"

#include <QPointer>
#include <QString>
#include <QUrl>

class QSkinnedButton;
class QSkinnedTextEdit;
#include "gui/web/webview.h"

class QKXWebBrowserController : public QObject
{
    Q_OBJECT
public:
    QKXWebBrowserController(QSkinnedTextEdit *addressEdit, QSkinnedButton *forward, QSkinnedButton *back,
                            QSkinnedButton *print, QSkinnedButton *refresh, QSkinnedButton *stop,
                            QObject *parent = nullptr);
    // The same six widgets again after a skin change; connections stay as they were.
    void setButtons(QSkinnedTextEdit *addressEdit, QSkinnedButton *forward, QSkinnedButton *back,
                    QSkinnedButton *print, QSkinnedButton *refresh, QSkinnedButton *stop);
    // Lets go of the browser: empty address, all five buttons disabled.
    void detach();
    void attach(WebView *browser);
    void showAddress(const QString &text);

    WebView *browser() const { return m_browser; }
    QSkinnedTextEdit *addressEdit() const { return m_addressEdit; }
    QSkinnedButton *forwardButton() const { return m_forwardButton; }
    QSkinnedButton *backButton() const { return m_backButton; }
    QSkinnedButton *printButton() const { return m_printButton; }
    QSkinnedButton *refreshButton() const { return m_refreshButton; }
    QSkinnedButton *stopButton() const { return m_stopButton; }

public slots:
    void forward_click(bool checked, QObject *sender);
    void back_click(bool checked, QObject *sender);
    void refresh_click(bool checked, QObject *sender);
    void stop_click(bool checked, QObject *sender);
    void print_click(bool checked, QObject *sender);
    void on_WebBrowser_NavigateComplete(const QString &address);
    void on_WebBrowser_CommandStateChange(int command, bool enabled);
    void on_WebBrowser_BeforeNavigate(const QString &address);

private:
    QPointer<WebView> m_browser;
    QPointer<QSkinnedTextEdit> m_addressEdit;
    QPointer<QSkinnedButton> m_forwardButton, m_backButton, m_printButton, m_refreshButton, m_stopButton;
};

class QKXContentPageWeb : public QKXContentPage
{
    Q_OBJECT
public:
    explicit QKXContentPageWeb(QKXWebBrowserController *controller, QObject *parent = nullptr);
    ~QKXContentPageWeb() override;

    // The browser starts with the first showing of the page, not with the panel.
    QWidget *activate(int argument) override;
    void deactivate(int argument) override;
    // Shows the address; false, with nothing changed, for an address the page refuses.
    bool navigate(const QUrl &url);
    // The last address shown.
    QUrl address() const { return m_address; }
    WebView *browser();
    QKXWebBrowserController *controller() const { return m_controller; }

    // The folder below which local files may be shown; the data folder's "content".
    void setContentFolder(const QString &folder) { m_contentFolder = folder; }
    QString contentFolder() const { return m_contentFolder; }
    // The addresses come from a file the user can edit: only web pages over http or
    // https, and files inside the content folder, are shown.
    static bool isAllowedAddress(const QUrl &url, const QString &contentFolder);

private:
    QPointer<QKXWebBrowserController> m_controller;
    WebView *m_browser = nullptr;
    QString m_contentFolder;
    QUrl m_address;
};
