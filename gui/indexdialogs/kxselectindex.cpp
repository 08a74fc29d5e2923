/*
 * Fills a dialog with the stored working-index list and writes the edited list back. The
 * constructor turns each loaded entry into a checkable row, and Browse passes a file name through
 * completion, the duplicate check and the file check before it becomes an unchecked row. The rows
 * are the only working state: Select gathers them, saves them and accepts, while Cancel drops them
 * with the stored list as it was. A browsed index has no identifier until Select reads its
 * settings file.
 */
#include "gui/indexdialogs/kxselectindex.h"

#include "ui_kxselectindex.h"

#include "core/settingsfiles.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSet>
#include <QSettings>

QListWidgetItemIndex::QListWidgetItemIndex(const IndexDataStorage &entry)
    : QListWidgetItem(nullptr, QListWidgetItem::Type), m_entry(entry)
{
    setText(entry.path);
    setFlags(flags() | Qt::ItemIsUserCheckable);
    setCheckState(entry.active ? Qt::Checked : Qt::Unchecked);
}

QListWidgetItemIndex::~QListWidgetItemIndex() = default;

IndexDataBase &QListWidgetItemIndex::indexData() const
{
    // Built at the first call and kept, so later calls return the same object, which the row owns.
    // The member is mutable because the call is const.
    if (!m_data)
        m_data = std::make_unique<IndexDataBase>(m_entry);
    return *m_data;
}

QString QListWidgetItemIndex::settingsPath() const
{
    return m_entry.path;
}

KXSelectIndex::KXSelectIndex(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::KXSelectIndexClass>())
{
    ui->setupUi(this);
    connect(ui->btBrowse, &QPushButton::clicked, this, &KXSelectIndex::browse_clicked);
    connect(ui->btSelect, &QPushButton::clicked, this, &KXSelectIndex::select_clicked);
    connect(ui->btCancel, &QPushButton::clicked, this, &KXSelectIndex::cancel_clicked);

    // Of stored entries with the same path, the first is shown and the rest are skipped.
    for (const IndexDataStorage &entry : cmnt::loadWorkingIndices()) {
        if (!isListed(entry.path))
            appendEntry(entry);
    }
}

KXSelectIndex::~KXSelectIndex() = default;

QListWidget *KXSelectIndex::list() const
{
    return ui->lwRecentPaths;
}

bool KXSelectIndex::isListed(const QString &path) const
{
    for (int i = 0; i < ui->lwRecentPaths->count(); ++i) {
        if (ui->lwRecentPaths->item(i)->text() == path)
            return true;
    }
    return false;
}

QListWidgetItemIndex *KXSelectIndex::appendEntry(const IndexDataStorage &entry)
{
    auto *item = new QListWidgetItemIndex(entry);
    // The list widget takes ownership of the row here, so the returned pointer is valid only as
    // long as the row stays in the list.
    ui->lwRecentPaths->addItem(item);
    return item;
}

QString KXSelectIndex::completedIndexPath(const QString &chosen)
{
    // The first dot decides: "a.dat" has it at 1 of 5 characters, not at the end, so the name
    // stays as it is.
    const int dot = chosen.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return chosen + QStringLiteral(".dat");
    if (dot == chosen.size() - 1)
        return chosen + QStringLiteral("dat");
    return chosen;
}

QListWidgetItemIndex *KXSelectIndex::addIndexFile(const QString &chosen)
{
    // A cancelled file dialog returns an empty name, which ends here without a message.
    if (chosen.isEmpty() || isListed(chosen))
        return nullptr;
    const QString path = completedIndexPath(chosen);
    // Completion can turn an unlisted name into a listed one, "x" into "x.dat", hence the second
    // check.
    if (isListed(path))
        return nullptr;
    // A new name becomes an index at Select; an existing file must be one already.
    if (QFileInfo::exists(path) && !isIndexSettingsFile(path)) {
        QMessageBox::warning(this, tr("Warning"), tr("%1 is not an index settings file.").arg(path),
                             QMessageBox::Ok);
        return nullptr;
    }
    // The identifier is left unset; select_clicked() takes that as the sign to read the settings
    // file.
    IndexDataStorage entry;
    entry.path = path;
    entry.active = false;
    return appendEntry(entry);
}

bool KXSelectIndex::isIndexSettingsFile(const QString &path)
{
    // Index settings are a few kilobytes of INI text; anything far larger, or with NUL
    // bytes, is some other file.
    constexpr qint64 kMaxSize = 4 * 1024 * 1024;
    QFile file(path);
    // The size is tested before the read, so a huge file is turned down without being loaded.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxSize)
        return false;
    if (file.read(kMaxSize).contains('\0'))
        return false;
    file.close();
    // Only status() and contains() are called, so the check leaves the file unchanged. One of the
    // two keys is enough.
    const QSettings settings(path, QSettings::IniFormat);
    return settings.status() == QSettings::NoError &&
           (settings.contains(QStringLiteral("INDEX_VERSION/version")) || settings.contains(QStringLiteral("INDEX/id")));
}

void KXSelectIndex::browse_clicked(bool)
{
    QListWidgetItem *current = ui->lwRecentPaths->currentItem();
    // The dialog opens at the selected row's file, or in the data directory when no row is
    // selected.
    const QString start = current ? current->text() : dataDirPath();
    const QString chosen =
        QFileDialog::getOpenFileName(this, tr("Open Index File"), start, tr("Index (*.dat)"));
    addIndexFile(chosen);
}

void KXSelectIndex::select_clicked(bool)
{
    // Tested before anything is gathered: with no box ticked the dialog stays open and the stored
    // list is untouched.
    bool anyChecked = false;
    for (int i = 0; i < ui->lwRecentPaths->count(); ++i)
        anyChecked = anyChecked || ui->lwRecentPaths->item(i)->checkState() == Qt::Checked;
    if (!anyChecked) {
        QMessageBox::warning(this, tr("Warning"), tr("Active indices list must be not empty."),
                             QMessageBox::Ok);
        return;
    }
    IndexDataBaseStorageList entries;
    QSet<QString> taken;
    for (int i = 0; i < ui->lwRecentPaths->count(); ++i) {
        // The cast is unchecked, so whoever adds rows through list() must add this row type too.
        auto *item = static_cast<QListWidgetItemIndex *>(ui->lwRecentPaths->item(i));
        if (taken.contains(item->text()))
            continue;
        taken.insert(item->text());
        // A listed index is kept as listed; a browsed one is read (and so completed) now,
        // once the user has confirmed it.
        IndexDataStorage entry = item->entry().id.isNull() ? item->indexData().storageInfo() : item->entry();
        // The box overrides the flag in the entry, and unticked rows are saved as well, as
        // inactive.
        entry.active = item->checkState() == Qt::Checked;
        entries.append(entry);
    }
    // Saved before accept(), so a caller that reloads after exec() finds the new list.
    cmnt::saveWorkingIndices(entries);
    accept();
}

void KXSelectIndex::cancel_clicked(bool)
{
    reject();
}
