/*
 * Maps a language code to a local HTML page and shows it in one reused text-browser window. The
 * code and the file are checked before the window is touched, so a failed request leaves an open
 * page as it was.
 */
#include "gui/shell/helpviewer.h"

#include "platform/paths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QUrl>

HelpViewer::~HelpViewer()
{
    closeAll();
}

bool HelpViewer::isValidLanguage(const QString &code)
{
    static const QRegularExpression kCode(QStringLiteral("^[A-Za-z_]{1,16}$"));
    return kCode.match(code).hasMatch();
}

QString HelpViewer::helpFile(const QString &folder, const QString &code)
{
    if (!isValidLanguage(code))
        return QString();
    // In the folder "/app/help" the code "en" gives "/app/help/help-en.html".
    return folder + QStringLiteral("/help-%1.html").arg(code);
}

QString HelpViewer::defaultFolder()
{
    return plat::programDir() + QStringLiteral("/help");
}

bool HelpViewer::displayTopic(const QString &code)
{
    const QString file = helpFile(m_folder, code);
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return false;
    if (!m_window) {
        m_window = new QTextBrowser;
        m_window->setAttribute(Qt::WA_DeleteOnClose);
        // Closing help must not end the program.
        m_window->setAttribute(Qt::WA_QuitOnClose, false);
        m_window->setOpenExternalLinks(true);
        m_window->resize(640, 520);
    }
    m_window->setWindowTitle(QCoreApplication::translate("HelpViewer", "Trovarex Help"));
    m_window->setSearchPaths({m_folder});
    m_window->setSource(QUrl::fromLocalFile(file));
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    return true;
}

void HelpViewer::closeAll()
{
    // The window deletes itself when the user closes it; the guarded pointer is then null, and
    // nothing is deleted twice.
    if (m_window)
        delete m_window.data();
}
