// The home panel's result actions: open a found file with its default program, open its
// folder, show its text in a preview window, print it through one.
#include "gui/homepanel/qkxhomemainwindowskinnedpart.h"
#include "gui/preview/kxpreviewdialog.h"
#include "gui/results/resultactions.h"

#include "vfs/vfsregistry.h"

#include <QFileInfo>
#include <QMessageBox>

namespace {

// The row the user has chosen on a result page; a null result without one.
QKXSearchEngineResult currentResultOf(QKXContentPage *page)
{
    auto *results = qobject_cast<QKXContentPageSearchEngineTableResult *>(page);
    return results ? results->currentResult() : QKXSearchEngineResult();
}

} // namespace

void QKXHomeMainWindowSkinnedPart::result_action(const QString &action, const QKXSearchEngineResult &result)
{
    if (action == QLatin1String("previewastext"))
        previewResultAsText(result);
    else if (action == QLatin1String("open"))
        openResult(result);
    else if (action == QLatin1String("openfolder"))
        openResultFolder(result);
}

void QKXHomeMainWindowSkinnedPart::openResult(const QKXSearchEngineResult &result)
{
    const vfs::VFSLoc location = result.location();
    if (result.isNull() || location.isEmpty())
        return;
    if (location.at(0).scheme == "lotusNotes") {
        // The plug-in opens the item in its own client.
        VFSPluginRegistry::instance()->openLocation(location);
        return;
    }
    const QString path = resultactions::locationFilePath(location);
    if (path.isEmpty())
        return;
    // The file system and the desktop's type table are asked on a worker; the answer
    // comes back here.
    resultactions::shellExecuteAsync(
        this, path,
        [this](int code) {
            if (code != resultactions::NotWanted && code <= 32)
                showShellError(code, tr("Preview error"));
        },
        [](const QString &file) { return QFileInfo(file).isFile(); });
}

void QKXHomeMainWindowSkinnedPart::openResultFolder(const QKXSearchEngineResult &result)
{
    if (result.isNull())
        return;
    const QString path = resultactions::locationFilePath(result.location());
    if (path.isEmpty())
        return;
    // A result that is gone opens nothing; its folder is taken from the path alone.
    const QString folder = QFileInfo(path).absolutePath();
    resultactions::shellExecuteAsync(
        this, folder,
        [this](int code) {
            if (code != resultactions::NotWanted && code <= 32)
                showShellError(code, tr("Open directory error"));
        },
        [path](const QString &) { return QFileInfo::exists(path); });
}

void QKXHomeMainWindowSkinnedPart::previewResultAsText(const QKXSearchEngineResult &result)
{
    if (result.isNull())
        return;
    auto *dialog = new KXPreviewDialog(m_engine, result.location());
    dialog->setParent(this, dialog->windowFlags());
    addDialog(dialog);
    dialog->show();
}

void QKXHomeMainWindowSkinnedPart::openCurrentResult()
{
    if (!m_engine || m_currentPage != 0)
        return;
    openResult(currentResultOf(m_contentPages.value(0)));
}

void QKXHomeMainWindowSkinnedPart::m_buttonPreview_clicked(bool, QObject *)
{
    openCurrentResult();
}

void QKXHomeMainWindowSkinnedPart::m_buttonPrint_clicked(bool, QObject *)
{
    if (!m_engine)
        return;
    QKXContentPage *page = m_contentPages.value(m_currentPage);
    if (!page)
        return;
    const QKXSearchEngineResult result = currentResultOf(page);
    if (result.isNull())
        return;
    // A hidden preview reads the text; it prints once the whole text is there and then
    // goes. The panel takes it along when it goes first.
    auto *dialog = new KXPreviewDialog(m_engine, result.location());
    dialog->setParent(this, dialog->windowFlags());
    connect(dialog, &KXPreviewDialog::printDone, dialog, &QObject::deleteLater);
    dialog->OnPrintClick();
}

void QKXHomeMainWindowSkinnedPart::showShellError(int code, const QString &title)
{
    QMessageBox box(QMessageBox::Critical, title, resultactions::shellErrorMessage(code), QMessageBox::Ok, this);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}
