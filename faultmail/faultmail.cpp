/*
 * Runs a crash-report dialog around one worker thread. The constructor turns the given names into
 * a checked list of paths, and saving, sending and the clean-up after a send all work from that
 * list. Send copies the form into the sender and starts it; queued signals then bring status and
 * progress back, and the handler of finished() shows the result. The flag kept by setSending
 * covers that whole stretch and makes done() refuse to close.
 */
#include "faultmail/faultmail.h"

#include "faultmail/reportfiles.h"
#include "platform/settingscheck.h"
#include "ui_faultmail.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {
// Progress reports since the last Send; the bar shows the count, about 100 per transfer.
int g_progressSteps = 0;
} // namespace

faultmail::faultmail(const QStringList &reportNames, const QString &settingsPath, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(new Ui::faultmailClass),
      m_settings(plat::checkedSettingsPath(settingsPath, plat::IniCodec::Utf8), QSettings::IniFormat),
      m_sender(settingsPath, this)
{
    m_settings.setIniCodec("UTF-8");
    ui->setupUi(this);
    setFixedSize(610, 314);
    ui->label->setText(m_settings.value(QStringLiteral("FAULTMAIL/caption")).toString());
    ui->prBarStatus->setValue(0);

    // The sender emits these from its own thread; the queue moves the handlers into the dialog's
    // thread, the only one that may touch widgets.
    connect(&m_sender, &SenderThread::dataTransferProgress, this, &faultmail::updateClientProgress,
            Qt::QueuedConnection);
    connect(&m_sender, &QThread::finished, this, &faultmail::on_finished, Qt::QueuedConnection);
    connect(&m_sender, &SenderThread::transferS, this, &faultmail::on_transfer, Qt::QueuedConnection);

    const QString dir = fm::crashDir(m_settings.value(QStringLiteral("FAULTMAIL/crash_dir")).toString());
    // A malformed name, or one without a regular file in the folder, is dropped without a message.
    // If none is left, Save and Send stay disabled.
    for (const QString &name : reportNames) {
        const QString path = fm::reportFilePath(dir, name);
        if (!path.isEmpty())
            m_reportFiles << path;
    }
    ui->txtReportFiles->setPlainText(m_reportFiles.join(QLatin1Char('\n')));
    m_sender.fileList() = m_reportFiles;

    ui->btnSave->setEnabled(!m_reportFiles.isEmpty());
    ui->btnSend->setEnabled(!m_reportFiles.isEmpty());
    ui->prBarStatus->hide();
}

// Defined here because the unique_ptr needs the complete Ui::faultmailClass to delete it.
faultmail::~faultmail()
{
    m_sender.wait();
}

void faultmail::done(int r)
{
    // Closing while the sender runs would leave it without its dialog.
    if (m_sending)
        return;
    QDialog::done(r);
}

// The byte count is ignored: each report moves the bar one step, and the first one after Send sets
// it to 0.
void faultmail::updateClientProgress(qint64 numBytes)
{
    Q_UNUSED(numBytes);
    ui->prBarStatus->setValue(g_progressSteps);
    ++g_progressSteps;
}

void faultmail::on_transfer()
{
    ui->lbStatus->setText(tr("Data transfer ..."));
}

// No connect call names this slot: setupUi links slots called on_<object>_<signal>, so renaming it
// or the button silently cuts the link.
void faultmail::on_btnExit_clicked()
{
    close();
}

QString faultmail::chooseSaveFolder()
{
    return QFileDialog::getExistingDirectory(this, tr("Select folder for saving crash dump files"), QString(),
                                             QFileDialog::ShowDirsOnly);
}

void faultmail::on_btnSave_clicked()
{
    QString folder = chooseSaveFolder();
    if (folder.isEmpty())
        return;
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    for (const QString &path : qAsConst(m_reportFiles)) {
        // Checked again, since the file may have gone or been replaced after the dialog listed it.
        if (!fm::isReportFile(path))
            continue;
        const QString target = folder + QFileInfo(path).fileName();
        if (QFileInfo(target).exists() || QFileInfo(target).isSymLink())
            QFile::remove(target);
        QFile::copy(path, target);
    }
}

void faultmail::on_btnSend_clicked()
{
    if (m_sending)
        return;
    // The worker reads its inputs without a lock, so they have to be in place before start().
    m_sender.setComments(ui->txtComments->toPlainText());
    m_sender.setEmail(ui->leMail->text());
    setSending(true);
    g_progressSteps = 0;
    ui->prBarStatus->setValue(0);
    ui->prBarStatus->show();
    ui->lbStatus->setText(tr("Connecting to server ..."));
    ui->lbStatus->show();
    m_sender.start(QThread::InheritPriority);
}

void faultmail::on_finished()
{
    // finished() is emitted just before the thread ends; let it end before it is reused.
    m_sender.wait();
    const bool ok = m_sender.isSuccess();
    const QString text = m_sender.resultText();
    ui->lbStatus->setText(text);
    {
        QMessageBox box(ok ? QMessageBox::Information : QMessageBox::Critical,
                        QStringLiteral("Error reporting"), text, QMessageBox::Ok, this,
                        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
        // The text may hold a path; never let it pass for mark-up.
        box.setTextFormat(Qt::PlainText);
        // exec() runs an event loop of its own. m_sending is still set here, so the dialog cannot
        // be closed underneath the box.
        box.exec();
    }
    if (ok) {
        // Only after a confirmed send, and only the listed regular files of the crash folder.
        for (const QString &path : qAsConst(m_reportFiles))
            if (fm::isReportFile(path))
                QFile::remove(path);
        // Queued so that it runs after setSending(false) below; a direct call would be swallowed
        // by done().
        if (m_settings.value(QStringLiteral("AUTO_EXECUTED/close"), 0).toInt() != 0)
            QMetaObject::invokeMethod(this, "on_btnExit_clicked", Qt::QueuedConnection);
    }
    setSending(false);
    ui->lbStatus->hide();
    ui->prBarStatus->hide();
}

void faultmail::setSending(bool sending)
{
    m_sending = sending;
    ui->btnSend->setEnabled(!sending);
    ui->btnExit->setEnabled(!sending);
    ui->txtReportFiles->setEnabled(!sending);
    ui->txtComments->setEnabled(!sending);
    ui->leMail->setEnabled(!sending);
}
