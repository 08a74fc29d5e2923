/*
 * Drives an update dialog as a state machine: it fetches a description and then its signature,
 * verifies them, compares versions, downloads the installer and stages it for installation on
 * exit. The states are 1 error, 2 checking, 3 nothing newer, 4 update offered, 5 downloading and 6
 * ready to install. One reply, one timer and one file object serve the whole sequence, so a new
 * request replaces the one in progress. In silent mode, a failed request or verification before
 * the download, or a version that is not newer, closes the dialog instead of showing a message.
 */
#include "gui/update/qkxonlineupdate.h"

#include "gui/common/registrations.h"
#include "gui/update/updatecheck.h"

#include "core/settingsfiles.h"
#include "ipc/endpoints.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const char kProduct[] = "Trovarex";

QString configText(const char *key)
{
    return configSettings()->value(QLatin1String(key)).toString();
}

} // namespace

QString QKXOnlineUpdate::updateFolder()
{
    return dataDirPath() + QStringLiteral("/update");
}

// Builds every panel up front and leaves it to setState() to choose which are visible. The first
// check starts here, before the dialog is shown; checkStarted, when given, receives false if the
// update folder or update.ini could not be created.
QKXOnlineUpdate::QKXOnlineUpdate(bool silent, bool *checkStarted, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("QKXOnlineUpdateClass"));
    m_network = new QNetworkAccessManager(this);
    m_silent = silent;
    m_alive = true;

    SettingsPtr config = configSettings();
    // Both limits are in milliseconds: 30 seconds by default for the description and signature, 10
    // minutes for the installer.
    m_timeoutInfo = config->value(QStringLiteral("UPDATE/timeout_get_info"), 30000).toInt();
    m_timeoutUpdate = config->value(QStringLiteral("UPDATE/timeout_get_update"), 600000).toInt();
    m_timer.setSingleShot(true);
    // The proxy of the user's Internet settings; without one, the desktop's (the
    // environment's http_proxy and no_proxy on Linux).
    const UpdateProxy proxy = userProxySetting();
    // A port of 0 or less counts as no user proxy. The fallback switches the proxy lookup for the
    // whole application, whereas setProxy() affects only this manager.
    if (proxy.port > 0)
        m_network->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, proxy.host, quint16(proxy.port)));
    else
        QNetworkProxyFactory::setUseSystemConfiguration(true);

    m_logo = new QLabel(this);
    m_logo->setObjectName(QStringLiteral("lblLogo"));
    m_logo->setPixmap(QPixmap(QStringLiteral("://Resources/logo.png")));

    m_checkPanel = new QFrame(this);
    m_checkPanel->setObjectName(QStringLiteral("frameUpdateAvaliable"));
    auto *checkLayout = new QVBoxLayout(m_checkPanel);
    auto *line = new QFrame(m_checkPanel);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    m_lblInstVer = new QLabel(tr("Installed version:"), m_checkPanel);
    m_lblInstVer->setObjectName(QStringLiteral("lblInstVer"));
    m_lblAvalVer = new QLabel(tr("Online available version:"), m_checkPanel);
    m_lblAvalVer->setObjectName(QStringLiteral("lblAvalVer"));
    m_lblStatus = new QLabel(m_checkPanel);
    m_lblStatus->setObjectName(QStringLiteral("lblAvailableStatus"));
    m_btnCheck =
        new QPushButton(QStringLiteral("   ") + tr("Check For Update") + QStringLiteral("   "), m_checkPanel);
    m_btnCheck->setObjectName(QStringLiteral("btnCheckForUpdate"));
    m_pbCheck = new QProgressBar(m_checkPanel);
    m_pbCheck->setObjectName(QStringLiteral("pbCheckForUpdate"));
    m_pbCheck->setFixedSize(209, 15);
    m_pbCheck->setTextVisible(false);
    checkLayout->addWidget(line);
    checkLayout->addWidget(m_lblInstVer);
    checkLayout->addWidget(m_lblAvalVer);
    checkLayout->addWidget(m_lblStatus);
    auto *checkRow = new QHBoxLayout;
    checkRow->addWidget(m_btnCheck);
    checkRow->addWidget(m_pbCheck);
    checkRow->addStretch();
    checkLayout->addLayout(checkRow);

    m_downloadPanel = new QFrame(this);
    m_downloadPanel->setObjectName(QStringLiteral("frameDownloadingUpdate"));
    m_downloadPanel->setMinimumWidth(500);
    auto *downloadLayout = new QVBoxLayout(m_downloadPanel);
    auto *heading = new QLabel(tr("Downloading update for Kexora Home..."), m_downloadPanel);
    heading->setObjectName(QStringLiteral("label_7"));
    m_progress = new QProgressBar(m_downloadPanel);
    m_progress->setObjectName(QStringLiteral("progressBar"));
    m_progress->setMaximumHeight(15);
    downloadLayout->addWidget(heading);
    downloadLayout->addWidget(m_progress);

    m_errorPanel = new QFrame(this);
    m_errorPanel->setObjectName(QStringLiteral("frameManualUpdate"));
    m_errorPanel->setMinimumWidth(500);
    auto *errorLayout = new QVBoxLayout(m_errorPanel);
    auto *errorRow = new QHBoxLayout;
    auto *errorHead = new QLabel(tr("Update error: "), m_errorPanel);
    errorHead->setObjectName(QStringLiteral("label_3"));
    m_labelError = new QLabel(QStringLiteral("ERR"), m_errorPanel);
    m_labelError->setObjectName(QStringLiteral("labelUpdateError"));
    // Server texts end up here: never rich text.
    m_labelError->setTextFormat(Qt::PlainText);
    m_labelError->setWordWrap(true);
    errorRow->addWidget(errorHead);
    errorRow->addWidget(m_labelError, 1);
    auto *manualHead =
        new QLabel(tr("Try to manually download update from: ") + QLatin1Char('\n'), m_errorPanel);
    manualHead->setObjectName(QStringLiteral("label_5"));
    m_labelManual = new QLabel(QStringLiteral("MANUAL"), m_errorPanel);
    m_labelManual->setObjectName(QStringLiteral("labelManualUpdateUrl"));
    m_labelManual->setOpenExternalLinks(true);
    errorLayout->addLayout(errorRow);
    errorLayout->addWidget(manualHead);
    errorLayout->addWidget(m_labelManual);

    m_btnLater = new QPushButton(tr("OK"), this);
    m_btnLater->setObjectName(QStringLiteral("btnLater"));
    m_btnStartUpdate = new QPushButton(tr("Update"), this);
    m_btnStartUpdate->setObjectName(QStringLiteral("btnStartUpdate"));
    m_btnCancel = new QPushButton(tr("Cancel"), this);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_btnInstall = new QPushButton(tr("Install"), this);
    m_btnInstall->setObjectName(QStringLiteral("btnInstall"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_btnLater, m_btnStartUpdate, m_btnCancel, m_btnInstall}) {
        b->setMinimumSize(80, 25);
        buttons->addStretch();
        buttons->addWidget(b);
    }
    buttons->addStretch();

    auto *main = new QVBoxLayout(this);
    // Ties the dialog to its layout's size hint, so it shrinks and grows by itself as setState()
    // hides and shows panels.
    main->setSizeConstraint(QLayout::SetFixedSize);
    main->addWidget(m_logo);
    main->addWidget(m_checkPanel);
    main->addWidget(m_downloadPanel);
    main->addWidget(m_errorPanel);
    main->addLayout(buttons);

    connect(m_btnCancel, &QPushButton::clicked, this, &QKXOnlineUpdate::btnCancel_clicked);
    connect(m_btnInstall, &QPushButton::clicked, this, &QKXOnlineUpdate::btnInstall_clicked);
    connect(m_btnLater, &QPushButton::clicked, this, &QKXOnlineUpdate::btnLater_clicked);
    connect(m_btnStartUpdate, &QPushButton::clicked, this, &QKXOnlineUpdate::btnStartUpdate_clicked);
    connect(m_btnCheck, &QPushButton::clicked, this, &QKXOnlineUpdate::taskCheckForUpdate);
    connect(&m_timer, &QTimer::timeout, this, &QKXOnlineUpdate::timerTimeout_timeout);

    // Has to come after all widgets exist, because setState() touches every panel and button.
    setState(0);
    // The label lengths, trailing space included, are remembered so that a version can be replaced
    // later without rebuilding the translated text. Untranslated, "Installed version:" has 18
    // characters, so m_instBase is 19 and left(19) drops whatever version followed.
    m_lblInstVer->setText(m_lblInstVer->text() + QLatin1Char(' '));
    m_lblAvalVer->setText(m_lblAvalVer->text() + QLatin1Char(' '));
    m_instBase = m_lblInstVer->text().size();
    m_availBase = m_lblAvalVer->text().size();

    // Must follow the base lengths above, since the check cuts the available-version label at
    // m_availBase.
    const bool started = taskCheckForUpdate();
    if (checkStarted)
        *checkStarted = started;
}

QKXOnlineUpdate::~QKXOnlineUpdate()
{
    // Cleared first because abort() emits finished() at once: requestFinished() then returns early
    // and leaves m_reply for the delete below.
    m_alive = false;
    if (m_reply) {
        m_reply->abort();
        delete m_reply;
    }
}

QString QKXOnlineUpdate::errorText() const
{
    // Reads "ERR" until the first showError(); later state changes do not clear an older message.
    return m_labelError->text();
}

// Hides everything and resets the buttons before showing what the state needs, so the result does
// not depend on the previous state. State 0 matches no case and leaves all panels and buttons
// hidden.
void QKXOnlineUpdate::setState(int state)
{
    m_state = state;
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_logo, m_checkPanel, m_downloadPanel, m_errorPanel, m_btnLater,
                                          m_btnStartUpdate, m_btnCancel, m_btnInstall})
        w->hide();
    for (QPushButton *b : {m_btnLater, m_btnStartUpdate, m_btnCancel, m_btnInstall}) {
        b->setEnabled(true);
        b->setDefault(false);
    }
    // A 0 to 0 range makes the bar a busy indicator until http_data() learns the total size.
    m_progress->setRange(0, 0);
    m_progress->setValue(0);
    const QString available = tr("%1 Update Available").arg(QLatin1String(kProduct));
    const QString downloading = tr("Downloading update for %1...").arg(QLatin1String(kProduct));
    switch (state) {
    case 1:
        setWindowTitle(available);
        m_errorPanel->show();
        m_btnCancel->show();
        m_btnCancel->setDefault(true);
        break;
    case 2:
    case 3:
    case 4:
        setWindowTitle(QLatin1String(kProduct));
        m_logo->show();
        m_checkPanel->show();
        m_btnLater->show();
        m_btnStartUpdate->show();
        // Only state 4 has something to download; in states 2 and 3 the Enter key therefore goes
        // to the other button.
        m_btnStartUpdate->setEnabled(state == 4);
        (state == 4 ? m_btnStartUpdate : m_btnLater)->setDefault(true);
        m_btnCheck->setEnabled(state != 2);
        m_lblStatus->setText(state == 3 ? QStringLiteral("<FONT SIZE=+1 COLOR=#FF0000>") +
                                              tr("No Updates available!") + QStringLiteral("</FONT>")
                                        : QString());
        // Checking shows a busy bar (0 to 0); once the check is over, the range 0 to 1 with value
        // 1 shows a full one.
        m_pbCheck->setRange(0, state == 2 ? 0 : 1);
        m_pbCheck->setValue(state == 2 ? 0 : 1);
        break;
    case 5:
    case 6:
        setWindowTitle(downloading);
        m_downloadPanel->show();
        m_btnCancel->show();
        m_btnInstall->show();
        m_btnInstall->setEnabled(state == 6);
        if (state == 6) {
            m_progress->setRange(0, 100);
            m_progress->setValue(100);
        }
        break;
    default:
        break;
    }
}

void QKXOnlineUpdate::showError(const QString &text)
{
    m_labelError->setText(text);
    // Escaped because the label renders it as HTML, both as link target and as link text; a quote
    // or "&" in the setting would otherwise break the markup.
    const QString manual = configText("UPDATE/update_manual").toHtmlEscaped();
    m_labelManual->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(manual));
    setState(1);
}

// Returns false only when the folder or file cannot be prepared; true means the request was
// issued, not that it succeeded. The result arrives later through requestFinished().
bool QKXOnlineUpdate::taskCheckForUpdate()
{
    if (!QDir().mkpath(updateFolder())) {
        QMessageBox::critical(this, QString(), tr("Cannot create directory for updates."), QMessageBox::Ok);
        return false;
    }
    m_file.close();
    m_file.setFileName(updateFolder() + QStringLiteral("/update.ini"));
    // Opened only to empty the file and prove it can be written. The download is collected in
    // memory, and readDescription() writes it here after verification.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QMessageBox::critical(this, QString(), tr("Cannot create update.ini"), QMessageBox::Ok);
        return false;
    }
    m_file.close();
    setState(2);
    // Removes the version shown by an earlier check.
    m_lblAvalVer->setText(m_lblAvalVer->text().left(m_availBase));
    // keep() appends, so leftovers of an earlier check would be joined to the new bytes and spoil
    // the verification.
    m_description.clear();
    m_signature.clear();
    get(QUrl(configText("UPDATE/update")), Description);
    m_timer.start(m_timeoutInfo);
    return true;
}

void QKXOnlineUpdate::get(const QUrl &url, Request kind)
{
    // Disconnected before the abort, so that the old reply's finished() cannot reach
    // requestFinished() and be taken for the new request's end.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    // Set before the request starts, because the reply's handlers use it to decide where bytes go
    // and what follows.
    m_request = kind;
    QNetworkRequest request(url);
    // The address is fetched as it stands, its own port included; redirects stay on https
    // when they started there.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &QKXOnlineUpdate::http_data);
    connect(m_reply, &QNetworkReply::readyRead, this, [this] {
        if (m_reply)
            keep(m_request, m_reply->readAll());
    });
    connect(m_reply, &QNetworkReply::finished, this, &QKXOnlineUpdate::requestFinished);
}

// Routes a chunk by request kind: installer bytes go to disk, the other two to memory. The memory
// limits of 65536 and 4096 bytes are tested before appending, so they stop further chunks rather
// than cutting the current one.
void QKXOnlineUpdate::keep(Request kind, const QByteArray &bytes)
{
    if (kind == Installer) {
        // Never more than the signed size: a server that sends without end must not fill
        // the disk while each chunk restarts the time-out.
        if (m_tooLarge)
            return;
        // With an offered size of 1000 and 900 received, a chunk of 100 fits and one of 101 ends
        // the transfer. A negative offered size refuses any data.
        if (m_offeredSize < 0 || bytes.size() > m_offeredSize - m_received) {
            // Set before abort(), which runs requestFinished() at once; that method needs the flag
            // to tell this case from a network error.
            m_tooLarge = true;
            if (m_reply)
                m_reply->abort();
            return;
        }
        m_received += bytes.size();
        m_file.write(bytes);
    } else if (kind == Description && m_description.size() < (1 << 16))
        m_description += bytes;
    else if (kind == Signature && m_signature.size() < 4096)
        m_signature += bytes;
}

void QKXOnlineUpdate::http_data(qint64 done, qint64 total)
{
    // The total is -1 when the server gives no length, and the bar then stays busy. For 10240000
    // bytes the range is 0 to 10001; the added 1 keeps a file under 1 KB from giving the busy
    // range 0 to 0.
    if (total > 0) {
        // Shown in kilobytes: the bar's range is an int.
        m_progress->setRange(0, int(qMin<qint64>(total / 1024 + 1, INT_MAX)));
        m_progress->setValue(int(qMin<qint64>(done / 1024, INT_MAX)));
    }
    // Restarted on each progress signal, so the limit applies to a silence between chunks, not to
    // the whole transfer.
    m_timer.start(m_state == 5 ? m_timeoutUpdate : m_timeoutInfo);
}

void QKXOnlineUpdate::timerTimeout_timeout()
{
    // The abort ends in requestFinished() as a network error, so a time-out takes the same path as
    // any failed request.
    if (m_alive && m_reply)
        m_reply->abort();
}

void QKXOnlineUpdate::requestFinished()
{
    if (!m_alive || !m_reply)
        return;
    QNetworkReply *reply = m_reply;
    // Cleared before anything else, so that get() below does not abort this finished reply and
    // keep() finds nothing to abort. The local pointer stays usable because deleteLater() waits
    // for the event loop.
    m_reply = nullptr;
    reply->deleteLater();
    const Request kind = m_request;
    m_request = None;
    m_timer.stop();
    // Takes in the last bytes before the size flag is tested, since they too can exceed the
    // offered size.
    if (reply->bytesAvailable() > 0)
        keep(kind, reply->readAll());

    // Tested before the reply's error: the abort in keep() also sets one, and the partial file
    // would then stay on disk.
    if (kind == Installer && m_tooLarge) {
        m_file.close();
        QFile::remove(m_file.fileName());
        showError(tr("Error getting update."));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        if (kind == Installer)
            m_file.close();
        // An installer failure is shown even in silent mode, because that download starts only
        // from the user's click.
        if (m_silent && kind != Installer)
            reject();
        else
            showError(tr("HTTP error: %1").arg(reply->errorString()));
        return;
    }
    if (kind == Description) {
        // Uses the address the description finally came from, after redirects, and extends only
        // its path: "/a/update.ini" becomes "/a/update.ini.sig", while a query stays as it was.
        QUrl sig = reply->url();
        sig.setPath(sig.path() + QStringLiteral(".sig"));
        get(sig, Signature);
        m_timer.start(m_timeoutInfo);
        return;
    }
    if (kind == Signature && m_state == 2) {
        descriptionEnded();
        return;
    }
    if (kind == Installer && m_state == 5) {
        installerEnded();
        return;
    }
    showError(QStringLiteral("Somethins wrong with http logic"));
}

bool QKXOnlineUpdate::readDescription()
{
    // The signature arrives as Base64 text. It is checked against the description's exact bytes
    // before any parsing, so even a changed line ending makes it fail.
    const QByteArray signature = QByteArray::fromBase64(m_signature.trimmed());
    if (!update::verifyEd25519(m_description, signature, update::publicKey()))
        return false;
    // Only checked bytes are kept and read.
    QFile file(updateFolder() + QStringLiteral("/update.ini"));
    // A failed open or short write also returns false, and the caller reports it like a failed
    // verification.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(m_description) != m_description.size())
        return false;
    // Closed first so that buffered bytes are on disk when the parser opens the file by name.
    file.close();
    const update::Description offered = update::readDescription(file.fileName());
    // These values steer the later steps: the version comparison, the download address, the size
    // limit and the hash check.
    m_offered = offered.version;
    m_offeredSize = offered.size;
    m_offeredSha256 = offered.sha256;
    m_installerUrl = offered.installer;
    return true;
}

void QKXOnlineUpdate::descriptionEnded()
{
    if (!readDescription()) {
        if (m_silent)
            reject();
        else
            showError(tr("The update description failed verification."));
        return;
    }
    const UpdateVersion installed = UpdateVersion::fromText(fileVersionString());
    // Verified bytes can still lack a usable version, so completeness is tested separately before
    // comparing.
    if (!m_offered.complete) {
        if (m_silent)
            reject();
        else
            showError(tr("Update info corrupt or not avaliable."));
        return;
    }
    m_lblInstVer->setText(m_lblInstVer->text().left(m_instBase) + installed.toString());
    m_lblAvalVer->setText(m_lblAvalVer->text().left(m_availBase) + m_offered.toString());
    if (m_offered.isNewerThan(installed))
        setState(4);
    else if (m_silent)
        reject();
    else
        setState(3);
}

void QKXOnlineUpdate::btnStartUpdate_clicked(bool)
{
    const QString setup = updateFolder() + QStringLiteral("/setup.exe");
    // A setup.exe from an earlier run that matches the offered size and hash is reused without a
    // download. State 5 is still entered, and installerEnded() moves on to state 6.
    if (update::fileMatches(setup, m_offeredSize, m_offeredSha256)) {
        setState(5);
        installerEnded();
        return;
    }
    m_file.close();
    m_file.setFileName(setup);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QMessageBox::critical(this, QString(), tr("Cannot create setup.exe"), QMessageBox::Ok);
        reject();
        return;
    }
    // Needed before the request: http_data() picks the longer time-out by state 5, and
    // requestFinished() accepts an installer only in that state.
    setState(5);
    // Both belong to one download; a kept count from an earlier attempt would make keep() refuse
    // the new file too soon.
    m_received = 0;
    m_tooLarge = false;
    get(m_installerUrl, Installer);
    m_timer.start(m_timeoutUpdate);
}

void QKXOnlineUpdate::installerEnded()
{
    m_file.flush();
    // Closed before the check, which reads the file by name and must find all its bytes there.
    m_file.close();
    // A request that ended without error is not enough; the file must also match the size and
    // SHA-256 from the verified description.
    if (update::fileMatches(updateFolder() + QStringLiteral("/setup.exe"), m_offeredSize, m_offeredSha256))
        setState(6);
    else
        showError(tr("Error getting update."));
}

void QKXOnlineUpdate::btnInstall_clicked(bool)
{
    if (m_state != 6) {
        accept();
        return;
    }
    QString error;
    // The expected size and hash are passed along again, so staging does not have to rely on the
    // check made when the download ended.
    if (!update::stageInstaller(updateFolder() + QStringLiteral("/setup.exe"), m_offeredSize, m_offeredSha256,
                                &error)) {
        // Withdraws a request left by an earlier successful attempt, so that a failed staging does
        // not lead to an installation on exit.
        update::setInstallOnExit(false);
        showError(error);
        return;
    }
    update::setInstallOnExit(true);
    // The event queue takes ownership, hence the heap allocation; posting returns at once and the
    // event is delivered later by the event loop.
    QCoreApplication::postEvent(qApp, new QCloseEvent);
    // The agent is told to finish while the reference is still held; releasing it comes after.
    snd::SenderAgent::instanceRef()->finishApp();
    snd::SenderAgent::releaseRef();
    accept();
}

void QKXOnlineUpdate::btnLater_clicked(bool)
{
    accept();
}

void QKXOnlineUpdate::btnCancel_clicked(bool)
{
    // Only ends the dialog; a transfer still running when the object is destroyed is aborted by
    // the destructor.
    reject();
}
