#include "gui/contentpages.h"

#include "search/resultmodels.h"
#include "search/resultviews.h"
#include "search/searchengine.h"
#include "skin/skinnedbutton.h"

#include <QHeaderView>
#include <QLabel>

using namespace search;

QKXContentPageSearchEngineTableResult::QKXContentPageSearchEngineTableResult(bool mail, searchOptionsRecord *,
                                                                             QObject *panel, QKXSearchEngine *engine,
                                                                             QList<QSkinnedButton *> *filterButtons)
    : QKXContentPage(panel), m_engine(engine), m_filterButtons(filterButtons)
{
    m_view = new QTreeViewRMBNotify;
    m_viewAlive = m_view;
    m_view->setObjectName(mail ? QStringLiteral("mailResultView") : QStringLiteral("fileResultView"));
    if (mail)
        m_model = new QKXSearchResultModelMail(this);
    else
        m_model = new QKXSearchResultModelFile(this);
    m_view->setModel(m_model);
    m_view->setRootIsDecorated(false);
    m_view->setUniformRowHeights(true);
    m_view->setAlternatingRowColors(true);
    m_view->header()->setStretchLastSection(true);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->hide();
    if (m_filterButtons) {
        for (QSkinnedButton *b : *m_filterButtons)
            connect(b, &QSkinnedButton::click, this, &QKXContentPageSearchEngineTableResult::click_filter);
    }
}

QKXContentPageSearchEngineTableResult::~QKXContentPageSearchEngineTableResult()
{
    // The view may already be gone with the panel's widgets.
    delete m_viewAlive.data();
}

QWidget *QKXContentPageSearchEngineTableResult::activate(int)
{
    return m_viewAlive;
}

int QKXContentPageSearchEngineTableResult::resultCount() const
{
    return m_model ? m_model->rowCount() : 0;
}

void QKXContentPageSearchEngineTableResult::setShowSnippets(bool on)
{
    if (auto *m = qobject_cast<QKXSearchResultModel *>(m_model))
        m->setShowSnippets(on);
}

void QKXContentPageSearchEngineTableResult::click_filter(bool, QObject *)
{
    emit resultsfiltered(resultCount());
}

void QKXContentPageSearchEngineTableResult::newsearch()
{
    if (auto *m = qobject_cast<QKXSearchResultModel *>(m_model))
        m->clear();
}

QKXWebBrowserController::QKXWebBrowserController(QSkinnedTextEdit *url, QSkinnedButton *forward, QSkinnedButton *back,
                                                 QSkinnedButton *print, QSkinnedButton *refresh, QSkinnedButton *stop,
                                                 QObject *parent)
    : QObject(parent)
{
    setButtons(url, forward, back, print, refresh, stop);
}

void QKXWebBrowserController::setButtons(QSkinnedTextEdit *url, QSkinnedButton *forward, QSkinnedButton *back,
                                         QSkinnedButton *print, QSkinnedButton *refresh, QSkinnedButton *stop)
{
    m_url = url;
    m_forward = forward;
    m_back = back;
    m_print = print;
    m_refresh = refresh;
    m_stop = stop;
}

void QKXWebBrowserController::showAddress(const QUrl &url)
{
    if (m_url)
        m_url->setText(url.toString());
}

QKXContentPageWeb::QKXContentPageWeb(QKXWebBrowserController *controller, QObject *parent)
    : QKXContentPage(parent), m_controller(controller)
{
    m_label = new QLabel;
    m_label->setObjectName(QStringLiteral("webPage"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_label->hide();
    retranslate();
}

QKXContentPageWeb::~QKXContentPageWeb()
{
    delete m_label.data();
}

QWidget *QKXContentPageWeb::activate(int)
{
    return m_label;
}

void QKXContentPageWeb::navigate(const QUrl &url)
{
    m_address = url;
    if (m_controller)
        m_controller->showAddress(url);
    retranslate();
}

void QKXContentPageWeb::retranslate()
{
    if (!m_label)
        return;
    m_label->setText(tr("This build shows no web pages.") + QStringLiteral("\n") +
                     m_address.toString(QUrl::FullyEncoded));
}
