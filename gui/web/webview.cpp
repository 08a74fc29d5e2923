/*
 * Stands in for a browser with a text label, and answers an allowed navigate with the start and
 * completion events before the call returns.
 */
#include "gui/web/webview.h"

#include <QLabel>

PlainWebView::PlainWebView(const QString &reason, QObject *parent) : WebView(parent), m_reason(reason)
{
    m_label = new QLabel;
    m_label->setObjectName(QStringLiteral("webPage"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    // Keeps markup within an address from being rendered.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_label->setText(m_reason);
    m_label->hide();
}

PlainWebView::~PlainWebView()
{
    delete m_label.data();
}

QWidget *PlainWebView::widget()
{
    return m_label;
}

void PlainWebView::navigate(const QUrl &url)
{
    if (!allowed(url))
        return;
    const QString address = url.toString(QUrl::FullyEncoded);
    emit beforeNavigate(address);
    // Rebuilt from m_reason, so earlier addresses do not pile up.
    if (m_label)
        m_label->setText(m_reason + QStringLiteral("\n") + address);
    emit navigateComplete(address);
}
