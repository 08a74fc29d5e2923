#pragma once
// The content pages of the home panel: the file and mail result pages (a result view for
// now, filled by the engine's result sets); the web page is in gui/webpage.h.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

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
// The advanced-search options the pages fill and the panel keeps; the advanced-search
// page that fills them comes with the result pages.
struct searchOptionsRecord
{
    bool searchMetadata = false;
    bool fuzzy = false;
    double similarity = 0.5;
    bool caseSensitive = false;
};

class QRetranslatable
{
public:
    virtual ~QRetranslatable() = default;
    virtual void retranslate() = 0;
};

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
