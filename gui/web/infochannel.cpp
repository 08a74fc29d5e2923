/*
 * Reads web search channels from a content XML file and builds the address a channel opens for a
 * query. readContentXml creates one object per ITEM, and readFromXml fills its names, icon and
 * address entries, which are keyed by language. Later lookups take the language from the config at
 * the time of the call and fall back to the "default" key. searchUrl then picks the entry, encodes
 * the query and places it in the address in the way paramConcat selects.
 */
#include "gui/web/infochannel.h"

#include "skin/skinnedbutton.h"

#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QUrlQuery>

namespace {

// Called with the ITEM and then with its URL element, if there is one, so inner attributes win.
// Parameters add up instead: those of the ITEM come first and are not replaced.
void fillEntry(WebSearchEntry *e, const QDomElement &el)
{
    // An attribute that is absent keeps what an outer element gave.
    auto take = [&el](const char *name, QString *out) {
        const QString key = QString::fromLatin1(name);
        if (el.hasAttribute(key))
            *out = el.attribute(key);
    };
    if (el.hasAttribute(QStringLiteral("url")))
        e->url = QUrl(el.attribute(QStringLiteral("url")), QUrl::TolerantMode);
    take("searchurl", &e->searchUrl);
    take("searchparam", &e->searchParam);
    take("searchparamconcat", &e->paramConcat);
    take("searchparamsep", &e->paramSeparator);
    for (QDomElement p = el.firstChildElement(QStringLiteral("SEARCHURLPARAM")); !p.isNull();
         p = p.nextSiblingElement(QStringLiteral("SEARCHURLPARAM")))
        e->params.append({p.attribute(QStringLiteral("name")), p.attribute(QStringLiteral("value"))});
}

// The query items go through QUrlQuery; every name and value is percent-encoded first,
// so "&", "=", "#" or "+" stay inside their item. The query item gets the prepared query.
QUrl queryItemAddress(const QString &base, const WebSearchEntry &e, const QString &prepared)
{
    QUrl url(base, QUrl::TolerantMode);
    // Without parameters the prepared query is not used and the base address is returned.
    if (e.params.isEmpty())
        return url;
    QUrlQuery q(url);
    for (const auto &p : e.params) {
        // prepared is encoded already; encoding it again would turn "%26" into "%2526". The value
        // stored for the search parameter is ignored.
        const QString value =
            p.first == e.searchParam ? prepared : QString::fromLatin1(QUrl::toPercentEncoding(p.second));
        q.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(p.first)), value);
    }
    url.setQuery(q);
    return url;
}

// Larger files are not channel lists; they are not read.
const qint64 kMaxContentXmlSize = 4 * 1024 * 1024;

} // namespace

QKXInfoChannelCategory::QKXInfoChannelCategory(const QKXHomeMainWindowSkinnedPartConfig *config) : m_config(config) {}

QKXInfoChannelCategory::~QKXInfoChannelCategory()
{
    if (m_button) {
        m_button->setText(QString());
        m_button->setIcons(nullptr, nullptr, nullptr);
    }
}

QString QKXInfoChannelCategory::language() const
{
    return m_config ? m_config->language : QString();
}

void QKXInfoChannelCategory::readFromXml(const QDomElement &item)
{
    m_id = item.attribute(QStringLiteral("id"));
    m_icons[QStringLiteral("default")] = item.attribute(QStringLiteral("icon"));
    m_names[QStringLiteral("default")] = item.attribute(QStringLiteral("name"));
    for (QDomElement n = item.firstChildElement(QStringLiteral("NAME")); !n.isNull();
         n = n.nextSiblingElement(QStringLiteral("NAME")))
        m_names[n.attribute(QStringLiteral("lang"))] = n.attribute(QStringLiteral("name"));
    QDomElement u = item.firstChildElement(QStringLiteral("URL"));
    // With no URL element the ITEM itself describes the address. Otherwise there is no "default"
    // entry unless a URL has that lang, so entry() can return null for a language that is not
    // listed.
    if (u.isNull()) {
        auto e = std::make_shared<WebSearchEntry>();
        fillEntry(e.get(), item);
        m_entries[QStringLiteral("default")] = e;
        return;
    }
    for (; !u.isNull(); u = u.nextSiblingElement(QStringLiteral("URL"))) {
        auto e = std::make_shared<WebSearchEntry>();
        fillEntry(e.get(), item);
        fillEntry(e.get(), u);
        m_entries[u.attribute(QStringLiteral("lang"))] = e;
    }
}

void QKXInfoChannelCategory::setName(const QString &name)
{
    m_names[language()] = name;
}

QString QKXInfoChannelCategory::name() const
{
    return m_names.value(language(), m_names.value(QStringLiteral("default")));
}

void QKXInfoChannelCategory::setIcon(const QString &lang, const QString &icon)
{
    m_icons[lang] = icon;
}

QString QKXInfoChannelCategory::icon() const
{
    return m_icons.value(language(), m_icons.value(QStringLiteral("default")));
}

const WebSearchEntry *QKXInfoChannelCategory::entry() const
{
    auto it = m_entries.constFind(language());
    if (it == m_entries.constEnd())
        it = m_entries.constFind(QStringLiteral("default"));
    return it == m_entries.constEnd() ? nullptr : it->get();
}

QString QKXInfoChannelCategory::prepareQuery(const QString &query, const QString &separator)
{
    // The separator goes in after the encoding and stays as it is: "a b&c" with "+" gives
    // "a+b%26c".
    QStringList words = query.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString &w : words)
        w = QString::fromLatin1(QUrl::toPercentEncoding(w));
    return words.join(separator);
}

QUrl QKXInfoChannelCategory::searchUrl(const QString &query) const
{
    const WebSearchEntry *e = entry();
    if (!e)
        return QUrl();
    if (query.isEmpty() || e->searchUrl.isEmpty())
        return e->url;
    const QString prepared = prepareQuery(query, e->paramSeparator);
    // Both values go into one arg call, so percent signs in the encoded query are not taken for
    // place markers. "s" and "a-b" give "s,a-b.html".
    if (e->paramConcat == QLatin1String("!1"))
        return QUrl(QStringLiteral("%1,%2.html").arg(e->searchUrl, prepared), QUrl::TolerantMode);
    if (e->paramConcat == QLatin1String("!2")) {
        // With exactly one "=" the part after it is an address of its own and gets the query
        // items: "go?u=page" with search parameter q and query x gives "go?u=page?q=x". Otherwise
        // the items go on the whole address.
        const QStringList parts = e->searchUrl.split(QLatin1Char('='));
        if (parts.size() == 2)
            return QUrl(parts[0] + QLatin1Char('=') + queryItemAddress(parts[1], *e, prepared).toString(QUrl::FullyEncoded),
                        QUrl::TolerantMode);
        return queryItemAddress(e->searchUrl, *e, prepared);
    }
    if (e->paramConcat == QLatin1String("!3"))
        return QUrl(e->searchUrl + prepared, QUrl::TolerantMode);
    if (e->paramConcat == QLatin1String("!4")) {
        QString s = e->searchUrl.simplified();
        // Here searchParam is a marker inside the address, and each occurrence is replaced. An
        // empty marker must be skipped, since replace would then insert the query between all
        // characters.
        if (!e->searchParam.isEmpty())
            s.replace(e->searchParam, prepared);
        return QUrl(s, QUrl::TolerantMode);
    }
    return queryItemAddress(e->searchUrl, *e, prepared);
}

bool QKXInfoChannelCategory::readContentXml(const QString &path, const QKXHomeMainWindowSkinnedPartConfig *config,
                                            QList<QKXInfoChannelCategory *> *channels)
{
    // channels is appended to only after the checks have passed, so a false result leaves it
    // unchanged.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxContentXmlSize)
        return false;
    QDomDocument doc;
    if (!doc.setContent(file.read(kMaxContentXmlSize)))
        return false;
    const QDomElement root = doc.documentElement();
    if (root.isNull() || root.tagName().toUpper() != QLatin1String("CONTENT"))
        return false;
    // Only the first child element is looked at, and it must be the toolbar.
    const QDomElement toolbar = root.firstChildElement();
    if (toolbar.isNull() || toolbar.tagName().toUpper() != QLatin1String("TOOLBAR"))
        return false;
    // ITEM is matched in exact case, unlike the two outer tags. A toolbar without one gives true
    // and adds nothing.
    for (QDomElement e = toolbar.firstChildElement(QStringLiteral("ITEM")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("ITEM"))) {
        // The list receives plain pointers and nothing here deletes them, so releasing them is
        // left to the caller.
        auto *item = new QKXInfoChannelCategory(config);
        item->readFromXml(e);
        channels->append(item);
    }
    return true;
}
