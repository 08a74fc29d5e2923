#pragma once
// One entry of the home panel's toolbar beyond files and mail: a web page or web search
// read from an ITEM element of "content.xml", with names, icons and search rules per
// interface language.

#include "gui/common/homepanelconfig.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>

class QDomElement;
class QSkinnedButton;

struct WebSearchEntry
{
    QString paramConcat;
    QString paramSeparator = QStringLiteral("+");
    QString searchUrl;
    QString searchParam;
    QList<QPair<QString, QString>> params;
    QUrl url;
};

class QKXInfoChannelCategory
{
public:
    explicit QKXInfoChannelCategory(const QKXHomeMainWindowSkinnedPartConfig *config);
    virtual ~QKXInfoChannelCategory();
    QKXInfoChannelCategory(const QKXInfoChannelCategory &) = delete;
    QKXInfoChannelCategory &operator=(const QKXInfoChannelCategory &) = delete;

    void readFromXml(const QDomElement &item);
    void setId(const QString &id) { m_id = id; }
    QString id() const { return m_id; }
    void setName(const QString &name);
    QString name() const;
    void setIcon(const QString &language, const QString &icon);
    QString icon() const;
    QUrl searchUrl(const QString &query) const;

    QSkinnedButton *button() const { return m_button; }
    void setButton(QSkinnedButton *button) { m_button = button; }

    // The channels of a "content.xml" file in toolbar order, appended to channels (the
    // caller owns them). False, with none added, for a missing, oversized or malformed
    // file, or one without "CONTENT" and, as its first child, "TOOLBAR".
    static bool readContentXml(const QString &path, const QKXHomeMainWindowSkinnedPartConfig *config,
                               QList<QKXInfoChannelCategory *> *channels);

    // The query with white space runs made one space, each space replaced by the
    // separator and each word percent-encoded, so "&" or "#" cannot cut the address.
    static QString prepareQuery(const QString &query, const QString &separator);

private:
    QString language() const;
    const WebSearchEntry *entry() const;

    const QKXHomeMainWindowSkinnedPartConfig *m_config;
    QString m_id;
    QMap<QString, QString> m_names;
    QMap<QString, QString> m_icons;
    QMap<QString, std::shared_ptr<WebSearchEntry>> m_entries;
    QPointer<QSkinnedButton> m_button;
};
