#pragma once
// The program's help: our own HTML pages, "help/help-<language>.html" beside the
// program, shown in a text-browser window. The language code is checked before it
// becomes part of a path, so a setting can never point the window elsewhere.

#include <QPointer>
#include <QString>
#include <QTextBrowser>

class HelpViewer
{
public:
    HelpViewer() = default;
    ~HelpViewer();
    HelpViewer(const HelpViewer &) = delete;
    HelpViewer &operator=(const HelpViewer &) = delete;

    // Letters and "_" only, 1 to 16 of them.
    static bool isValidLanguage(const QString &code);
    // The help page of a language in folder; empty for an invalid code.
    static QString helpFile(const QString &folder, const QString &code);
    // The folder of the help pages: "help" beside the program.
    static QString defaultFolder();

    // Shows the page of the language; false when the code is invalid or the page is
    // missing (no window is shown then).
    bool displayTopic(const QString &code);
    // Closes the help window.
    void closeAll();

    void setFolder(const QString &folder) { m_folder = folder; }
    // The window, while it exists.
    QTextBrowser *window() const { return m_window.data(); }

private:
    QString m_folder = defaultFolder();
    QPointer<QTextBrowser> m_window;
};
