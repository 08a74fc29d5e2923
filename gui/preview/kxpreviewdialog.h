#pragma once
// The preview window of one found document: title line, mail header rows, the text with
// the query's hits marked, a find box with a hit counter, the named entities in a folding
// side panel, printing, and its geometry in "user.ini" (group "PREVIEW").
//
// The document's text is extracted on a worker thread of the dialog's own, so opening a
// big document never freezes the window; the fields arrive queued. Closing the dialog
// stops the extraction; a worker still inside a document ends on its own and calls the
// dialog no more.

#include "gui/preview/previewdocument.h"

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

class MyTextView;
class NETreeView;
class QExpander;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QTextBrowser;
class QVBoxLayout;
class QKXSearchEngine;

// Runs one extraction with its own extractor, so stopping it never touches another
// dialog's; a document that yields nothing is reported as failed.
class PreviewExtraction : public QThread
{
    Q_OBJECT
public:
    PreviewExtraction(const vfs::VFSLoc &location, PreviewTextCallback *callback);
    ~PreviewExtraction() override;
    // Ends the extraction at its next check; once it returns the callback is never
    // called again, so its owner may go. Any thread.
    void requestStop();
    // Extractions whose thread has not left its body yet, stopped ones held in the file
    // system among them: the program ends without taking the plug-ins down under one.
    static int running();

protected:
    void run() override;

private:
    class Receiver;
    // Runs call on the callback unless stopped; false when stopped.
    template <class F> bool deliver(F call);

    vfs::VFSLoc m_location;
    PreviewTextCallback *m_callback;
    QMutex m_lock;
    bool m_stop = false;
    std::unique_ptr<TextExtractor> m_extractor;
};

class KXPreviewDialog : public QDialog
{
    Q_OBJECT
public:
    KXPreviewDialog(QKXSearchEngine *source, const vfs::VFSLoc &location);
    ~KXPreviewDialog() override;

    // Waits until the text has arrived and the view has read all of it (or ms passed);
    // true when the whole text is there. Blocks the calling thread: for tools and tests.
    bool waitForWholeText(int ms = 30000);
    // True once the text has arrived and the view has read all of it.
    bool hasWholeText() const;
    // The plain text that printing puts on paper: for a mail item its title and header
    // rows first, then the whole text of the view.
    QString printText();
    // Prints to the given printer without asking; false while the whole text is not there.
    bool printTo(QPrinter *printer);
    // Tests put their own choice in place of the print dialog: given the printer and the
    // window, true to print. An empty function restores the dialog.
    static void setPrinterChoice(std::function<bool(QPrinter *, QWidget *)> choose);

    // For tests and the opener.
    MyTextView *textView() const { return m_view; }
    NETreeView *entityTree() const { return m_tree; }
    QExpander *expander() const { return m_expander; }
    int previewType() const { return m_kind; }
    bool textReceived() const { return m_textReceived; }
    QString counterText() const;
    QList<QPair<QString, QString>> headerRows() const;
    QString attachmentText() const;

signals:
    // A Print has ended: printed, or the print dialog cancelled.
    void printDone();

public slots:
    void preview_text(const QString &text);
    // Asks for the printer and prints once the whole text is there; neither the wait nor
    // the printing holds the window.
    void OnPrintClick();
    void onNextEntryClicked();
    void onPrevEntryClicked();
    void onReqChanged(const QString &text);
    void setFindQuantity(int n);
    void setCurrentItemNumber(int n);
    void setFromField(const QString &text);
    void setDateField(const QString &text);
    void setNextButtonDisabled();
    void setTitle(const QString &text);
    void setToField(const QString &text);
    void setAttachField(const QString &text);
    void setPreviewType(int kind);
    void on_btnClose_clicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildForm();
    void addHeaderRow(QHBoxLayout *row, const QString &caption, const QString &value, bool keep);
    void setButton(QPushButton *button, bool enabled, bool next);
    void showCounter();
    void saveGeometrySettings();
    void stopExtraction();
    // Runs a waiting print once the whole text is there.
    void printWhenWhole();
    void printNow();

    int m_count = 0;
    int m_current = 0;
    MyTextView *m_view = nullptr;
    QKXSearchEngine *m_source;
    QExpander *m_expander = nullptr;
    NETreeView *m_tree = nullptr;

    QVBoxLayout *vboxLayout = nullptr;
    QHBoxLayout *hboxLayout = nullptr, *hboxLayout1 = nullptr, *hboxLayout2 = nullptr, *hboxLayout3 = nullptr,
                *hboxLayout4 = nullptr, *hboxLayout5 = nullptr;
    QLabel *lbFind = nullptr;
    QLineEdit *edKeyWord = nullptr;
    QPushButton *btPrevousEntry = nullptr;
    QPushButton *btNextEntry = nullptr;
    QLabel *lbFindNum1 = nullptr;
    QLabel *label = nullptr;
    QTextBrowser *lbFileName = nullptr;
    QPushButton *btnPrint = nullptr;
    QPushButton *btnClose = nullptr;

    vfs::VFSLoc m_location;
    PreviewTextCallback m_callback;
    bool m_textReceived = false;
    bool m_readerDone = false;
    bool m_printWaiting = false;
    QIcon m_nextIcon, m_prevIcon, m_nextDisabledIcon, m_prevDisabledIcon;
    QString m_matchText;
    QString m_countText;
    bool m_showCount = true;
    QList<QPair<QLabel *, QLabel *>> m_headerRows;
    QLabel *m_attachValue = nullptr;
    int m_kind = 0;
    PreviewExtraction *m_extraction = nullptr;
};
