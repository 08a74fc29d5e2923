#pragma once
// The browser behind the web page: navigation for the web bar and the three events the
// bar follows. The real one is Qt WebEngine (gui/web/webengineview.cpp); without it, or when
// it may not start, a plain view names the address it would show.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QLabel;
class QWidget;

class WebView : public QObject
{
    Q_OBJECT
public:
    // The command numbers of commandStateChange.
    enum Command { CommandForward = 1, CommandBack = 2 };
    // Decides whether an address may be loaded; a refused one is never fetched.
    using Filter = std::function<bool(const QUrl &)>;

    using QObject::QObject;
    virtual QWidget *widget() = 0;
    virtual void navigate(const QUrl &url) = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;
    virtual void refresh() = 0;
    virtual void stop() = 0;
    // Prints the page after the print dialog, like the print button of a browser.
    virtual void print() = 0;
    void setFilter(Filter filter) { m_filter = std::move(filter); }

signals:
    void beforeNavigate(const QString &address);
    void navigateComplete(const QString &address);
    void commandStateChange(int command, bool enabled);

protected:
    bool allowed(const QUrl &url) const { return !m_filter || m_filter(url); }

private:
    Filter m_filter;
};

// Shows the address it was asked for in place of the page; it has no history.
class PlainWebView : public WebView
{
    Q_OBJECT
public:
    explicit PlainWebView(const QString &reason, QObject *parent = nullptr);
    ~PlainWebView() override;
    QWidget *widget() override;
    void navigate(const QUrl &url) override;
    void goBack() override {}
    void goForward() override {}
    void refresh() override {}
    void stop() override {}
    void print() override {}

private:
    QString m_reason;
    QPointer<QLabel> m_label;
};

// The browser this build and process can run: WebEngine when it was built in and may
// start, else a plain view saying why not.
WebView *createWebView(QObject *parent);
// True when the browser of this build is WebEngine.
bool webEngineBuiltIn();
// WebEngine's widgets share OpenGL contexts: call before the application object exists.
void prepareWebEngine();
