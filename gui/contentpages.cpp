/*
 * Builds a result page around a tree view and a model, with one flag choosing between mail and
 * files. The page owns the view but the panel's widgets may destroy it first, so a guarded pointer
 * stands beside the plain one. Clicks on the filter buttons are answered with a signal carrying
 * the model's row count.
 */
#include "gui/contentpages.h"

#include "search/resultmodels.h"
#include "search/resultviews.h"
#include "search/searchengine.h"
#include "skin/skinnedbutton.h"

#include <QHeaderView>

using namespace search;

QKXContentPageSearchEngineTableResult::QKXContentPageSearchEngineTableResult(bool mail, searchOptionsRecord *,
                                                                             QObject *panel, QKXSearchEngine *engine,
                                                                             QList<QSkinnedButton *> *filterButtons)
    : QKXContentPage(panel), m_engine(engine), m_filterButtons(filterButtons)
{
    m_view = new QTreeViewRMBNotify;
    // This pointer turns null when the view is destroyed; m_view does not, so test this one before
    // using m_view.
    m_viewAlive = m_view;
    m_view->setObjectName(mail ? QStringLiteral("mailResultView") : QStringLiteral("fileResultView"));
    if (mail)
        m_model = new QKXSearchResultModelMail(this);
    else
        m_model = new QKXSearchResultModelFile(this);
    m_view->setModel(m_model);
    m_view->setRootIsDecorated(false);
    // Lets the view measure one row for all, which holds only while rows are equally high.
    m_view->setUniformRowHeights(true);
    m_view->setAlternatingRowColors(true);
    m_view->header()->setStretchLastSection(true);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->hide();
    // The button list may be null. Buttons added to it after construction are not connected.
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
    // Gives null once the view is gone. The view was hidden at construction and is not shown here.
    return m_viewAlive;
}

int QKXContentPageSearchEngineTableResult::resultCount() const
{
    return m_model ? m_model->rowCount() : 0;
}

void QKXContentPageSearchEngineTableResult::setShowSnippets(bool on)
{
    // A model of another class makes the cast null, and the call then does nothing.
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
