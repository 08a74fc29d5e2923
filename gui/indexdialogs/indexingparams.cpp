/*
 * Edits one index's list of heavy files, with its time limit and default answers, in the working
 * copy m_heavyFiles. loadList() fills the copy and the widgets, and the widgets' signals then
 * write each edit back to the copy. Rows and entries are tied by position, so the two lists must
 * be filled and cleared together. OK hands the changes to a running agent or saves the whole list
 * to the index's file, while Cancel lets the copy go. The window's geometry and the user's
 * defaults are kept apart from this, in the user settings.
 */
#include "gui/indexdialogs/indexingparams.h"

#include "ui_indexingparams.h"

#include "gui/common/agentrequests.h"

#include "core/settingsfiles.h"

#include <QDataStream>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidgetItem>
#include <QMouseEvent>
#include <QRect>
#include <QScreen>

namespace {

// Created at the first call and returned by reference, so the setter can assign to it and later
// dialogs read the same string.
QString &sharedTitle()
{
    static QString title;
    return title;
}

const char kGeometryKey[] = "SIZE_POS/ip_geometry";

} // namespace

// Removes the menu's mnemonic mark, so "&Heavy files" becomes "Heavy files". The constructor reads
// the title once, so dialogs already open keep theirs.
void setIndexingParamsTitle(const QString &menuText)
{
    QString title = menuText;
    title.remove(QLatin1Char('&'));
    sharedTitle() = title;
}

QString indexingParamsTitle()
{
    return sharedTitle();
}

// The filter's parent is the check box it toggles, which also ties its lifetime to the box. The
// box's stateChanged signal then updates the list just as a click on the box itself would.
bool MouseFilterClick::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && qobject_cast<QLabel *>(watched)) {
        if (auto *box = qobject_cast<QCheckBox *>(parent()))
            box->setCheckState(box->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
    // The press is not consumed, so the label still handles it.
    return false;
}

IndexingParams::IndexingParams(const QString &settingsPath, const cmnt::IndexId &id, QWidget *parent,
                               Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(std::make_unique<Ui::IndexingParams>()), m_validator(0, 60),
      m_settingsPath(settingsPath), m_id(id)
{
    ui->setupUi(this);
    if (!sharedTitle().isEmpty())
        setWindowTitle(sharedTitle());

    ui->chkSkipFiles->setTristate(false);
    ui->chkSkipFiles->setCheckState(Qt::Unchecked);
    ui->leIndexingTimeLimit->setValidator(&m_validator);
    ui->leIndexingTimeLimit->setText(QStringLiteral("2"));

    ui->lbNoShowWarnDlg->installEventFilter(new MouseFilterClick(ui->chkNoShowWarnDlg));
    for (QLabel *label : {ui->lbSkipFiles1, ui->lbSkipFiles2, ui->lbSkipFiles3})
        label->installEventFilter(new MouseFilterClick(ui->chkSkipFiles));

    connect(ui->btnDeselectAll, &QPushButton::clicked, this, &IndexingParams::btnDeselectAll_onClicked);
    connect(ui->btnSelectAll, &QPushButton::clicked, this, &IndexingParams::btnSelectAll_onClicked);
    connect(ui->btnClear, &QPushButton::clicked, this, &IndexingParams::btnClear_onClicked);
    connect(ui->btnOk, &QPushButton::clicked, this, &IndexingParams::btnOk_onClicked);
    connect(ui->btnCancel, &QPushButton::clicked, this, &IndexingParams::btnCancel_onClicked);
    connect(ui->btnSetDefault, &QPushButton::clicked, this, &IndexingParams::btnSetDefault_onClicked);
    connect(ui->leIndexingTimeLimit, &QLineEdit::editingFinished, this,
            &IndexingParams::leIndexingTimeLimit_onEditingFinished);
    connect(ui->chkSkipFiles, &QCheckBox::stateChanged, this, &IndexingParams::checkBox_onStateChanged);
    connect(ui->chkNoShowWarnDlg, &QCheckBox::stateChanged, this, &IndexingParams::checkBox_onStateChanged);
    connect(ui->lstHeavyFiles, &QListWidget::itemChanged, this, &IndexingParams::lstHeavyFiles_onItemChanged);

    // Both calls come after setupUi(), and the list is loaded last, replacing the provisional
    // limit of 2.
    restoreGeometry();
    loadList();
}

// Runs after OK and Cancel alike. The position is taken with the frame and the size without it,
// because move() places the frame and resize() sets the inner area.
IndexingParams::~IndexingParams()
{
    SettingsPtr user = userSettings();
    user->setValue(QLatin1String(kGeometryKey), QRect(frameGeometry().topLeft(), size()));
    user->sync();
}

void IndexingParams::restoreGeometry()
{
    SettingsPtr user = userSettings();
    if (!user->contains(QLatin1String(kGeometryKey)))
        return;
    const QRect stored = user->value(QLatin1String(kGeometryKey)).toRect();
    // Resized before the position is worked out, since centring depends on the new size.
    if (stored.size().isValid())
        resize(stored.size());
    // A stored corner of (0, 0) counts as no position, and the window is centred: a 400x300 frame
    // on an available area of 1920x1040 at the origin moves to (760, 370). A corner such as (0,
    // 50) is used as it is.
    if (stored.left() == 0 && stored.top() == 0) {
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    } else {
        move(stored.topLeft());
    }
}

void IndexingParams::loadList()
{
    m_heavyFiles.loadForIndex(m_settingsPath);
    ui->lstHeavyFiles->clear();
    // The box says "do not ask", so it is the inverse of askUser(); checkBox_onStateChanged()
    // turns it back.
    ui->chkNoShowWarnDlg->setChecked(!m_heavyFiles.askUser());
    ui->chkSkipFiles->setChecked(m_heavyFiles.defaultState() != HeavyFiles::IndexAnyway);
    ui->leIndexingTimeLimit->setText(QString::number(m_heavyFiles.timeLimit()));
    for (int pos = 0; pos < m_heavyFiles.count(); ++pos) {
        const HeavyFile entry = m_heavyFiles.at(pos);
        // The row shows the path as this system writes it; its type carries the entry's
        // position.
        auto *row = new QListWidgetItem(vfs::VFSLoc::displayText(entry.location.toString(2)), nullptr, pos);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        // The check state is set before the row joins the list, so loading raises no itemChanged.
        row->setCheckState(entry.state == HeavyFiles::IndexAnyway ? Qt::Checked : Qt::Unchecked);
        ui->lstHeavyFiles->addItem(row);
    }
}

// Tells the boxes apart by sender(), so it works only when called through their signals.
void IndexingParams::checkBox_onStateChanged(int state)
{
    if (sender() == ui->chkSkipFiles)
        m_heavyFiles.setDefaultState(state == Qt::Checked ? HeavyFiles::Skip : HeavyFiles::IndexAnyway);
    else if (sender() == ui->chkNoShowWarnDlg)
        m_heavyFiles.setAskUser(state != Qt::Checked);
}

// With a validator set, editingFinished comes only for acceptable input, so an empty or
// out-of-range field leaves the last limit in place.
void IndexingParams::leIndexingTimeLimit_onEditingFinished()
{
    m_heavyFiles.setTimeLimit(ui->leIndexingTimeLimit->text().toShort());
}

void IndexingParams::lstHeavyFiles_onItemChanged(QListWidgetItem *row)
{
    if (!row)
        return;
    const int pos = row->type();
    if (pos >= 0 && pos < m_heavyFiles.count())
        m_heavyFiles.setStateAt(pos, row->checkState() == Qt::Checked ? HeavyFiles::IndexAnyway
                                                                      : HeavyFiles::Skip);
}

// A row whose check already matches raises no itemChanged, so the second loop sets the state of
// every entry directly.
void IndexingParams::setAllStates(int state)
{
    const Qt::CheckState check = state == HeavyFiles::IndexAnyway ? Qt::Checked : Qt::Unchecked;
    for (int i = 0; i < ui->lstHeavyFiles->count(); ++i)
        ui->lstHeavyFiles->item(i)->setCheckState(check);
    for (int pos = 0; pos < m_heavyFiles.count(); ++pos)
        m_heavyFiles.setStateAt(pos, state);
}

void IndexingParams::btnSelectAll_onClicked()
{
    setAllStates(HeavyFiles::IndexAnyway);
}

void IndexingParams::btnDeselectAll_onClicked()
{
    setAllStates(HeavyFiles::Skip);
}

void IndexingParams::btnClear_onClicked()
{
    ui->lstHeavyFiles->clear();
    m_heavyFiles.clear();
    // An emptied list alone would look like a list without changes in changePayload(); this flag
    // tells the agent to clear its own.
    m_cleared = true;
}

// Written at once, so a later Cancel does not undo it.
void IndexingParams::btnSetDefault_onClicked()
{
    SettingsPtr user = userSettings();
    user->setValue(QStringLiteral("HEAVY_FILES_DEFAULT/timeout"),
                   int(ui->leIndexingTimeLimit->text().toShort()));
    user->setValue(QStringLiteral("HEAVY_FILES_DEFAULT/default_state"),
                   ui->chkSkipFiles->isChecked() ? int(HeavyFiles::Skip) : int(HeavyFiles::IndexAnyway));
    user->setValue(QStringLiteral("HEAVY_FILES_DEFAULT/show_dialog"), !ui->chkNoShowWarnDlg->isChecked());
    user->sync();
}

// Reduces a copy to the entries whose state differs from the loaded one, so a row switched there
// and back is not sent. The caller's full list stays whole for saveForIndex(). The clear flag
// follows the entries as a qint32, and the reader must take them in that order.
QByteArray IndexingParams::changePayload(const HeavyFiles &files, bool cleared)
{
    HeavyFiles changed(files);
    // Runs backwards because removeAt() shifts the later entries: with 1 and 2 unchanged out of 0
    // to 3, removing 2 and then 1 leaves 0 and 3, while a forward loop would step over an entry.
    for (int pos = changed.count() - 1; pos >= 0; --pos) {
        const HeavyFile entry = changed.at(pos);
        if (entry.state == entry.loadedState)
            changed.removeAt(pos);
    }
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    changed.write(out);
    out << qint32(cleared ? HeavyFiles::ClearList : HeavyFiles::KeepList);
    return payload;
}

// The file is written here only when the agent is not running or could not be reached, and then
// with the whole list. The dialog closes as accepted in each case.
void IndexingParams::btnOk_onClicked()
{
    if (agentreq::isAgentStarted()) {
        if (!agentreq::heavyFilesChanged(m_id, changePayload(m_heavyFiles, m_cleared))) {
            // The agent reads the file when it starts next.
            m_heavyFiles.saveForIndex(m_settingsPath);
            agentreq::reportUnsent(this,
                                   tr("The heavy-file settings were saved to the index's file; the agent "
                                      "takes them at its next start."));
        }
    } else {
        m_heavyFiles.saveForIndex(m_settingsPath);
    }
    accept();
}

void IndexingParams::btnCancel_onClicked()
{
    reject();
}

// A line edit lets Enter travel on to the dialog, where QDialog would press the default button, so
// the key is caught here for the limit field only.
void IndexingParams::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        focusWidget() == ui->leIndexingTimeLimit) {
        // Leaving the field finishes its edit; the default button is not pressed.
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}
