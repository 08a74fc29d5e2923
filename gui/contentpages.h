#pragma once
// The content pages of the home panel: the file and mail result pages (a result view for
// now, filled by the engine's result sets) and the web page with its web bar controller.

#include "gui/retranslatable.h"
#include "gui/searchoptions.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class AdvancedSearchPage;
class QKXSearchEngine;
class QLabel;
class QLineEdit;
class QSkinCollection;
class QSkinnedButton;
class QSkinnedTextEdit;
namespace search {
class QTreeViewRMBNotify;
}
using search::QTreeViewRMBNotify;
class QWidget;
class QAbstractItemModel;

class QKXContentPage : public QObject, public QRetranslatable
{
    Q_OBJECT
public:
    using QObject::QObject;
    // The page's widget, shown by the panel; none for a page without one.
    virtual QWidget *activate(int argument) = 0;
    virtual void deactivate(int argument) { Q_UNUSED(argument) }
    // The skin hook: the pages take nothing from the skin.
    virtual void setSkin(QSkinCollection *elements) { Q_UNUSED(elements) }
    void retranslate() override {}
};

class QKXContentPageSearchEngineTableResult : public QKXContentPage
{
    Q_OBJECT
public:
    QKXContentPageSearchEngineTableResult(bool mail, searchOptionsRecord *options, QObject *panel,
                                          QKXSearchEngine *engine, QList<QSkinnedButton *> *filterButtons);
    ~QKXContentPageSearchEngineTableResult() override;

    QWidget *activate(int argument) override;
    QTreeViewRMBNotify *resultView() const { return m_viewAlive ? m_view : nullptr; }
    int resultCount() const;
    void setShowSnippets(bool on);
    void setShowPreview(bool on) { m_showPreview = on; }
    bool showPreview() const { return m_showPreview; }
    // The advanced-search page of the side tabs; null on the mail page.
    AdvancedSearchPage *advancedSearchPage() const { return m_advancedSearchPage; }

signals:
    void resultsfiltered(int count);

public slots:
    void click_filter(bool checked, QObject *button);
    void newsearch();

private:
    QKXSearchEngine *m_engine;
    QList<QSkinnedButton *> *m_filterButtons;
    QAbstractItemModel *m_model = nullptr;
    QTreeViewRMBNotify *m_view = nullptr;
    QPointer<QWidget> m_viewAlive; // the view may go with the panel's widgets
    bool m_showPreview = true;
    AdvancedSearchPage *m_advancedSearchPage = nullptr;
};

class QKXContentPageSearchEngineTableResultFile : public QKXContentPageSearchEngineTableResult
{
    Q_OBJECT
public:
    QKXContentPageSearchEngineTableResultFile(searchOptionsRecord *options, QObject *panel, QKXSearchEngine *engine,
                                              QList<QSkinnedButton *> *filterButtons)
        : QKXContentPageSearchEngineTableResult(false, options, panel, engine, filterButtons)
    {
    }
};

class QKXContentPageSearchEngineTableResultMail : public QKXContentPageSearchEngineTableResult
{
    Q_OBJECT
public:
    QKXContentPageSearchEngineTableResultMail(searchOptionsRecord *options, QObject *panel, QKXSearchEngine *engine,
                                              QList<QSkinnedButton *> *filterButtons)
        : QKXContentPageSearchEngineTableResult(true, options, panel, engine, filterButtons)
    {
    }
};

// Drives the web bar: the address field and its five buttons.
class QKXWebBrowserController : public QObject
{
    Q_OBJECT
public:
    QKXWebBrowserController(QSkinnedTextEdit *url, QSkinnedButton *forward, QSkinnedButton *back,
                            QSkinnedButton *print, QSkinnedButton *refresh, QSkinnedButton *stop,
                            QObject *parent = nullptr);
    void setButtons(QSkinnedTextEdit *url, QSkinnedButton *forward, QSkinnedButton *back, QSkinnedButton *print,
                    QSkinnedButton *refresh, QSkinnedButton *stop);
    void showAddress(const QUrl &url);

private:
    QPointer<QSkinnedTextEdit> m_url;
    QPointer<QSkinnedButton> m_forward, m_back, m_print, m_refresh, m_stop;
};

// There is no embedded browser in this build: the page names the address it would show.
class QKXContentPageWeb : public QKXContentPage
{
    Q_OBJECT
public:
    explicit QKXContentPageWeb(QKXWebBrowserController *controller, QObject *parent = nullptr);
    ~QKXContentPageWeb() override;
    QWidget *activate(int argument) override;
    void navigate(const QUrl &url);
    QUrl address() const { return m_address; }
    void retranslate() override;

private:
    QKXWebBrowserController *m_controller;
    QPointer<QLabel> m_label;
    QUrl m_address;
};
