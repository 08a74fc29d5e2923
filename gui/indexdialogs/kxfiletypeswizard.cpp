/*
 * Lets the user pick a file filter and hands the choice on by signal. One list holds the built-in
 * filters first and the user's own from m_builtIn on; the combo shows its entries except those of
 * kind Custom, and the tree shows the masks of the chosen filter as ticks. A combo index of -1
 * means that the ticks, with or without a typed name, are the choice. Save changes the list in
 * memory, while OK emits the chosen filter together with the user's part of the list.
 */
#include "gui/indexdialogs/kxfiletypeswizard.h"

#include "ui_kxfiletypeswizard.h"
#include "vfs/deffilters.h"

#include <QMessageBox>
#include <QTreeWidgetItem>

KXFileTypesWizard::KXFileTypesWizard(QWidget *parent, const QString &settingsPath)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint), ui(new Ui::KXFileTypesWizardClass)
{
    // A new index has no settings file yet: nothing is read, and none is made.
    if (!settingsPath.isEmpty())
        m_settings = SettingsPtr(new SettingsFile(settingsPath));
    ui->setupUi(this);
    // Typed text must not become an entry by itself: combo entries are matched to m_filters by
    // position, so an extra one would shift every later match.
    ui->cbSaved->setInsertPolicy(QComboBox::NoInsert);
    ui->cbSaved->setDuplicatesEnabled(false);
    ui->cbSaved->setCurrentIndex(-1);
    ui->tvRegisterExtension->setColumnCount(2);
    ui->tvRegisterExtension->setHeaderHidden(true);

    // The default set is written to its cache only when the index wizard finishes.
    for (const QString &mask : DefaultFilters::allExtensions(DefaultFilters::Store::Later)) {
        auto *item = new QTreeWidgetItem;
        item->setText(0, mask);
        item->setCheckState(1, Qt::Checked);
        m_items.append(item);
    }
    // The tree widget owns the items from here on; m_items keeps plain pointers to them in display
    // order.
    ui->tvRegisterExtension->insertTopLevelItems(0, m_items);
    ui->tvRegisterExtension->resizeColumnToContents(0);

    m_filters = DefaultFilters::defaultList(DefaultFilters::Store::Later);
    // Counted before the index's own filters are read: everything from this position on is treated
    // as the user's and goes out with data_for_save.
    m_builtIn = m_filters.size();
    QString current;
    if (m_settings) {
        QMutexLocker lock(&m_settings->mutex());
        DefaultFilters::readFilterSet(*m_settings, m_filters, current);
    }
    // Without a stored choice, as for a new index, the MaximumSpeed filter is the current one.
    if (current.isEmpty())
        current = FileFilterMask(FileFilterMask::MaximumSpeed).id();

    bool allFiles = false;
    int currentEntry = -1;
    int entries = 0;
    for (const FileFilterMask &f : m_filters) {
        const bool isCurrent = f.id() == current;
        if (isCurrent) {
            m_currentId = current;
            if (f.kind() == FileFilterMask::Custom && f.allFiles())
                allFiles = true;
            else
                maskChanged(f.kindName());
        }
        // Custom filters get no combo entry, so entries counts separately from the position in
        // m_filters. A current Custom filter leaves currentEntry at -1 and shows up through the
        // ticks or the all-files box.
        if (f.kind() != FileFilterMask::Custom) {
            ui->cbSaved->addItem(f.kindName());
            if (isCurrent)
                currentEntry = entries;
            ++entries;
        }
    }
    ui->cbSaved->setCurrentIndex(currentEntry);
    if (allFiles) {
        ui->chkAllFiles->blockSignals(true);
        ui->chkAllFiles->setChecked(true);
        ui->chkAllFiles->blockSignals(false);
        // The box is connected further down, so its handler is called by hand to disable the list
        // and the combo.
        chkAllFiles_onStateChanged(Qt::Checked);
    }

    ui->chkAllFiles->setText(tr("All available files"));
    connect(ui->btSelectAll, &QPushButton::clicked, this, &KXFileTypesWizard::selectAll_clicked);
    connect(ui->btDeselectAll, &QPushButton::clicked, this, &KXFileTypesWizard::deselectAll_clicked);
    connect(ui->btSave, &QPushButton::clicked, this, &KXFileTypesWizard::save_clicked);
    connect(ui->btCancel, &QPushButton::clicked, this, &KXFileTypesWizard::cancel_clicked);
    connect(ui->btOK, &QPushButton::clicked, this, &KXFileTypesWizard::ok_clicked);
    // textActivated comes from user choices only; the setCurrentIndex calls in this class
    // therefore do not reset the ticks.
    connect(ui->cbSaved, &QComboBox::textActivated, this, &KXFileTypesWizard::maskChanged);
    connect(ui->tvRegisterExtension, &QTreeWidget::itemClicked, this, &KXFileTypesWizard::item_clicked);
    connect(ui->chkAllFiles, &QCheckBox::stateChanged, this, &KXFileTypesWizard::chkAllFiles_onStateChanged);
    setFixedSize(372, 328);
}

KXFileTypesWizard::~KXFileTypesWizard()
{
    // Frees just the struct of pointers; the widgets are children of the dialog and go with it.
    delete ui;
}

void KXFileTypesWizard::reportCurrent()
{
    for (const FileFilterMask &f : m_filters) {
        if (f.id() == m_currentId)
            emit result_mask(f);
    }
    // Sent even when no filter matched the current identifier, so that the receiver still gets the
    // user's filters.
    emit data_for_save(m_currentId, m_filters.mid(m_builtIn));
}

QStringList KXFileTypesWizard::checkedMasks() const
{
    QStringList out;
    for (const QTreeWidgetItem *item : m_items) {
        if (item->checkState(1) == Qt::Checked)
            out << item->text(0);
    }
    return out;
}

// Turns a combo position into a position in m_filters by counting the filters that are not Custom.
// With two built-in filters, one Custom and one Named, entry 2 skips the Custom one and gives
// filter 3. Entry -1, no selection, gives -1.
int KXFileTypesWizard::filterOfEntry(int entry) const
{
    if (entry < 0)
        return -1;
    int seen = 0;
    for (int i = 0; i < m_filters.size(); ++i) {
        if (m_filters.at(i).kind() == FileFilterMask::Custom)
            continue;
        if (seen++ == entry)
            return i;
    }
    return -1;
}

// The inverse of filterOfEntry: in the same example filter 3 has two listed filters before it and
// gives entry 2, while the Custom filter 2 gives -1.
int KXFileTypesWizard::entryOfFilter(int filter) const
{
    if (filter < 0 || filter >= m_filters.size() || m_filters.at(filter).kind() == FileFilterMask::Custom)
        return -1;
    int entry = 0;
    for (int i = 0; i < filter; ++i) {
        if (m_filters.at(i).kind() != FileFilterMask::Custom)
            ++entry;
    }
    return entry;
}

void KXFileTypesWizard::setAllChecked(bool on)
{
    for (QTreeWidgetItem *item : m_items)
        item->setCheckState(1, on ? Qt::Checked : Qt::Unchecked);
    // The ticks no longer stand for a listed filter, and with no entry selected ok_clicked builds
    // the filter from them.
    ui->cbSaved->setCurrentIndex(-1);
}

void KXFileTypesWizard::selectAll_clicked(bool)
{
    setAllChecked(true);
}

void KXFileTypesWizard::deselectAll_clicked(bool)
{
    setAllChecked(false);
}

// Ticks exactly the masks of the first filter with this name; an unknown name changes nothing.
void KXFileTypesWizard::maskChanged(const QString &name)
{
    for (const FileFilterMask &f : m_filters) {
        if (f.kindName() != name)
            continue;
        ui->cbSaved->setEditText(f.kind() == FileFilterMask::Custom ? QString() : f.kindName());
        const QStringList include = f.includeList();
        for (QTreeWidgetItem *item : m_items)
            item->setCheckState(1, include.contains(item->text(0)) ? Qt::Checked : Qt::Unchecked);
        return;
    }
}

void KXFileTypesWizard::item_clicked(QTreeWidgetItem *, int column)
{
    if (column != 1)
        return;
    // Read first, because setCurrentIndex(-1) also empties the edit field.
    const QString text = ui->cbSaved->currentText();
    ui->cbSaved->setCurrentIndex(-1);
    bool named = false;
    for (const FileFilterMask &f : m_filters)
        named = named || f.kindName() == text;
    // A changed tick makes a chosen filter an unsaved selection; a typed name stays.
    ui->cbSaved->setEditText(named ? QString() : text);
}

void KXFileTypesWizard::chkAllFiles_onStateChanged(int state)
{
    // True when the box is clear, that is, when masks are picked by hand. The ticks themselves are
    // left alone, so they are back in use once the box is cleared again.
    const bool on = state == 0;
    ui->tvRegisterExtension->setEnabled(on);
    ui->btSelectAll->setEnabled(on);
    ui->btDeselectAll->setEnabled(on);
    ui->cbSaved->setEnabled(on);
    ui->btSave->setEnabled(on);
    if (!on) {
        // With neither an entry nor a name left, ok_clicked takes its Custom branch and
        // collectMasks supplies "*.*".
        ui->cbSaved->setCurrentIndex(-1);
        ui->cbSaved->setEditText(QString());
    }
}

bool KXFileTypesWizard::collectMasks(QStringList &masks)
{
    masks = ui->chkAllFiles->isChecked() ? QStringList{QStringLiteral("*.*")} : checkedMasks();
    if (!masks.isEmpty())
        return true;
    QMessageBox::critical(this, tr("Error") + QLatin1Char('!'),
                          tr("Filter list is empty. Select at least one item!"), QMessageBox::Close);
    return false;
}

void KXFileTypesWizard::save_clicked(bool)
{
    const QString name = ui->cbSaved->currentText();
    if (name.isEmpty())
        return;
    FileFilterMask made(FileFilterMask::Named);
    made.setName(name);
    QStringList masks;
    if (!collectMasks(masks))
        return;
    made.setIncludeMasks(masks);

    for (int i = 0; i < m_filters.size(); ++i) {
        if (m_filters.at(i).kindName() != made.kindName())
            continue;
        // Built-in filters are never replaced: their entry is only selected.
        if (i >= m_builtIn)
            m_filters[i] = made;
        ui->cbSaved->setCurrentIndex(entryOfFilter(i));
        return;
    }
    // Appended at the end of both the list and the combo, which keeps their orders in step for
    // filterOfEntry.
    m_filters.append(made);
    ui->cbSaved->addItem(made.kindName());
    ui->cbSaved->setCurrentIndex(ui->cbSaved->count() - 1);
}

void KXFileTypesWizard::ok_clicked(bool)
{
    // A copy of the user's filters; the additions below go out by signal and do not alter
    // m_filters.
    QList<FileFilterMask> toSave = m_filters.mid(m_builtIn);
    const int chosen = filterOfEntry(ui->cbSaved->currentIndex());
    if (chosen >= 0) {
        const FileFilterMask f = m_filters.at(chosen);
        // A listed filter is sent as stored, not rebuilt from the ticks.
        emit data_for_save(f.id(), toSave);
        emit result_mask(f);
    } else {
        const QString name = ui->cbSaved->currentText();
        FileFilterMask made(name.isEmpty() ? FileFilterMask::Custom : FileFilterMask::Named);
        if (!name.isEmpty())
            made.setName(name);
        QStringList masks;
        // An empty choice returns before anything is emitted or accepted, so the dialog stays open
        // for another try.
        if (!collectMasks(masks))
            return;
        made.setIncludeMasks(masks);
        emit result_mask(made);
        bool found = false;
        // A filter with the same identifier gets the new masks instead of a second entry;
        // otherwise the new one is added, so the identifier sent below has its filter in the list.
        for (FileFilterMask &f : toSave) {
            if (f.id() == made.id()) {
                f.setIncludeMasks(masks);
                found = true;
                break;
            }
        }
        if (!found)
            toSave.append(made);
        emit data_for_save(made.id(), toSave);
    }
    accept();
}

void KXFileTypesWizard::cancel_clicked(bool)
{
    // Neither signal is emitted, so the wizard keeps the choice it was given last.
    reject();
}
