// The home panel's part in the data cloud's keywords: the query text rewritten for the
// clicked word and searched again, after a running search has reported its end.
#include "gui/cloud/cloudkeywords.h"
#include "gui/homepanel/qkxhomemainwindowskinnedpart.h"

#include "gui/results/advancedsearchpage.h"
#include "search/searchengine.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

void QKXHomeMainWindowSkinnedPart::onAddKeywordAndStartSearch(const QString &keyword, bool andFlag)
{
    if (!m_engine || !m_engine->isSearching()) {
        addKeywordAndSearch(keyword, andFlag);
        return;
    }
    // The engine reports the stop with searchaborted(), which runs the pending action.
    m_pendingKeyword = keyword;
    m_pendingKeywordAnd = andFlag;
    m_pendingKeywordAction = 2;
    m_engine->stopSearch();
}

void QKXHomeMainWindowSkinnedPart::onRemoveKeywordAndStartSearch(const QString &keyword)
{
    if (!m_engine || !m_engine->isSearching()) {
        removeKeywordAndSearch(keyword);
        return;
    }
    m_pendingKeyword = keyword;
    m_pendingKeywordAction = 1;
    m_engine->stopSearch();
}

void QKXHomeMainWindowSkinnedPart::addKeywordAndSearch(const QString &keyword, bool andFlag)
{
    const QString current = m_engine ? m_engine->queryText() : QString();
    m_comboSearch->setEditText(cloudkeywords::addedText(current, keyword, andFlag));
    m_buttonSearch_clicked(false, m_buttonSearch);
}

void QKXHomeMainWindowSkinnedPart::removeKeywordAndSearch(const QString &keyword)
{
    const QString current = m_engine ? m_engine->queryText() : QString();
    QString text;
    const bool caseSensitive = m_searchOptions.valid && m_searchOptions.caseSensitive;
    if (!cloudkeywords::removedText(current, keyword, caseSensitive, &text))
        return;
    m_comboSearch->setEditText(text);
    m_buttonSearch_clicked(false, m_buttonSearch);
}

bool QKXHomeMainWindowSkinnedPart::isDataCloudAndSelected() const
{
    const AdvancedSearchPage *page = advancedPage();
    return page && page->ui.rbtDataCloudAND && page->ui.rbtDataCloudAND->isChecked();
}
