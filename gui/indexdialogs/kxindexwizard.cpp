/*
 * Guides the user through four pages and, on Finish, writes the chosen path, locations, share
 * aliases and filters to an index. The location tree keeps ticks and aliases in its model, while
 * the file-type dialog reports its choice by signal into the label and the two saved-filter
 * members. Each page change runs one rule that sets the buttons, and handlers for the path and the
 * tree refresh Next in between. Finish reads the model and the saved filters, so both must be
 * filled before it runs; if no index can be had, the wizard stays open.
 */
#include "gui/indexdialogs/kxindexwizard.h"

#include "core/settingsfiles.h"
#include "gui/browse/qkxtreeview.h"
#include "gui/browse/vfsbrowsemodel.h"
#include "gui/indexdialogs/kxfiletypeswizard.h"
#include "gui/indexdialogs/netlocationform.h"
#include "indexing/indexpool.h"
#include "ui_kxindexwizard.h"
#include "vfs/deffilters.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QUuid>

namespace {

const QString kAliasGroup = QStringLiteral("network/share/alias");
const QString kIndexGroup = QStringLiteral("INDEX");

// One fixed root of the location tree: the scheme of its location, the text shown and the item
// type given to the model.
struct RootShortcut
{
    const char *scheme;
    const char *text;
    const char *kind;
};

// Roots whose plug-in is not loaded are left out by the model.
const RootShortcut kRoots[] = {
    {"outlook", "Outlook", "Outlook/toplevel"},
    {"outlookExpress", "OutlookExpress", "OutlookExpress/toplevel"},
    {"lotusNotes", "LotusNotes", "LotusNotes/toplevel"},
    {"Thunderbird", "Thunderbird", "Thunderbird/toplevel"},
    {"WindowsMail", "WindowsMail", "WindowsMail/toplevel"},
    {"unc", "Network neighborhood", "network/toplevel"},
    {"wa", "Personal documents", "winalias/toplevel"},
};

} // namespace

// The page pictures live in this static library; the linker keeps them only when asked.
static void initWizardPictures()
{
    // Q_INIT_RESOURCE must not be used inside a namespace, so this function stands outside the
    // anonymous one.
    Q_INIT_RESOURCE(wizard);
}

// A new index gets a random id for the time being. Share aliases added in the tree are filed under
// it until Finish replaces it with the id the pool gave.
KXIndexWizard::KXIndexWizard(const cmnt::IndexId &id, vfs::VFSLocQList *locations, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint),
      ui(new Ui::KXIndexWizardClass), m_creating(id.isNull()),
      m_indexId(m_creating ? cmnt::IndexId(QUuid::createUuid()) : id), m_locations(locations)
{
    initWizardPictures();
    // setupUi also connects the on_object_signal slots by name, so renaming a button in the form
    // or its slot cuts the link without a compile error.
    ui->setupUi(this);
    setWindowModality(Qt::WindowModal);
    setModal(true);
    setSizeGripEnabled(false);
    setFixedSize(600, 431);
    ui->btnDelNetLocation->setEnabled(false);

    QObject *folderStates = nullptr;
    vfs::VFSLocQList checked, ownAliases;
    if (m_creating) {
        ui->treeView->connectSignals(nullptr);
        ui->lePath->setText(proposeSettingsPath(dataDirPath()));
        m_types = new KXFileTypesWizard(this, QString());
    } else if (IndexDataCPtr data = IndexPool::instance()->find(m_indexId)) {
        folderStates = data->folderStates();
        ui->treeView->connectSignals(folderStates);
        ui->lePath->setText(data->settingsPath());
        // The save dialog serves new indexes only; the path of an existing one is shown from its
        // data.
        ui->btBrowse->setEnabled(false);
        m_types = new KXFileTypesWizard(this, data->settingsPath());
        data->readLocations(kAliasGroup, ownAliases);
        data->readLocations(kIndexGroup, checked);
    } else {
        // An index the pool does not hold: Finish will refuse, so there are no file
        // types to choose either.
        ui->btFileTypes->setEnabled(false);
    }

    ui->btSavedTypes->hide();
    if (m_types) {
        m_types->hide();
        connect(m_types, &KXFileTypesWizard::result_mask, this, &KXIndexWizard::filemask);
        connect(m_types, &KXFileTypesWizard::data_for_save, this, &KXIndexWizard::data_for_save_slot);
        // Must follow the two connects: this call fills the label and the saved filters. Otherwise
        // a user who never opens the file-type dialog would finish with an empty filter list and
        // name.
        m_types->reportCurrent();
    }

    buildLocationTree(folderStates, checked, ownAliases);
    // The form leaves the stack on page 2, so this runs the page rule for page 0.
    ui->stackWidget->setCurrentIndex(0);
    connect(ui->btBrowse, &QPushButton::clicked, this, &KXIndexWizard::showBrowseWindow);
    connect(ui->btFileTypes, &QPushButton::clicked, this, &KXIndexWizard::showTypesWizard);
    connect(ui->lePath, &QLineEdit::textChanged, this, &KXIndexWizard::lePathChanged);
    connect(ui->treeView, &QTreeView::clicked, this, &KXIndexWizard::onActivateTree);
}

KXIndexWizard::~KXIndexWizard()
{
    // The view lets go of the model before the model goes.
    ui->treeView->setBrowseModel(nullptr);
    delete m_model;
    delete m_types;
    // Last, because the view is reached through ui above; the widgets themselves belong to the
    // dialog.
    delete ui;
}

QString KXIndexWizard::proposeSettingsPath(const QString &dataDir)
{
    const QString folder = dataDir + QLatin1Char('/');
    QString path = folder + QStringLiteral("index.dat");
    // Linux names are case-sensitive: only this exact name is taken.
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = folder + QStringLiteral("index%1.dat").arg(n);
    return path;
}

QString KXIndexWizard::completeFileName(const QString &chosen)
{
    // "notes" and "notes." both become "notes.dat", while "notes.idx" stays.
    const int dot = chosen.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return chosen + QStringLiteral(".dat");
    if (dot == chosen.size() - 1)
        return chosen + QStringLiteral("dat");
    return chosen;
}

void KXIndexWizard::buildLocationTree(QObject *folderStates, const vfs::VFSLocQList &checked,
                                      const vfs::VFSLocQList &ownAliases)
{
    auto *model = new VFSBrowseModel(folderStates, checked, vfs::VFSLoc(QStringLiteral("file"), QString()));
    // The view gets the new model before the previous one is deleted, so it does not point to a
    // dead model in between.
    ui->treeView->setBrowseModel(model);
    delete m_model;
    m_model = model;
    m_model->setColumnCount(1);
    for (const RootShortcut &r : kRoots) {
        vfs::VFSShortcut s;
        s.location = vfs::VFSLoc(QString::fromLatin1(r.scheme), QString());
        s.text = QString::fromLatin1(r.text);
        s.type = r.kind;
        m_model->addShortcut(s);
    }

    vfs::VFSLocQList global;
    {
        SettingsPtr user = userSettings();
        // Held just for the read; the lock is declared after the pointer and so is released before
        // it.
        QMutexLocker lock(&user->mutex());
        IndexDataBase::loadLocations(1, *user, kAliasGroup, global);
    }
    // Aliases from the user settings are added under a null id, the index's own under its id. That
    // id later decides which ones the delete button may remove and which ones Finish stores.
    m_model->addShareAliasLocations(global, cmnt::IndexId());
    m_model->addShareAliasLocations(ownAliases, m_indexId);

    ui->treeView->setHeaderHidden(true);
    // A box ticked with the keyboard is no click, yet the page may go on all the same.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] {
        // Next follows the ticks on page 2 only; on the other pages a data change must not touch
        // it.
        if (ui->stackWidget->currentIndex() == 2)
            onActivateTree(QModelIndex());
    });
    // Connected by hand, since the signal belongs to the selection model and not to the view, and
    // only after the model is set, because setting a model gives the view a new selection model.
    connect(ui->treeView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &KXIndexWizard::on_treeView_currentRowChanged);
}

// The view may show the model through a filter, whose indexes mean nothing to the model itself.
// Indexes of the model pass unchanged, others are mapped back, and an invalid one is returned when
// that cannot be done.
QModelIndex KXIndexWizard::sourceIndex(const QModelIndex &viewIndex) const
{
    if (!viewIndex.isValid())
        return {};
    if (viewIndex.model() == m_model)
        return viewIndex;
    return ui->treeView->filter() ? ui->treeView->filter()->mapToSource(viewIndex) : QModelIndex();
}

bool KXIndexWizard::hasCheckedLocations() const
{
    return m_model && !m_model->checkedLocations().isEmpty();
}

void KXIndexWizard::filemask(FileFilterMask mask)
{
    ui->lbSelectedTypes->setText(mask.displayName());
}

void KXIndexWizard::data_for_save_slot(QString id, QList<FileFilterMask> filters)
{
    // Kept in memory until Finish; a later OK in the file-type dialog replaces both.
    m_savedFilterName = id;
    m_savedFilterList = filters;
}

// Sets the buttons for the page just shown. Page 1 needs a path and page 2 at least one ticked
// location before Next is enabled; Finish is enabled on page 3 alone.
void KXIndexWizard::on_stackWidget_currentChanged(int page)
{
    QPushButton *focus = nullptr;
    switch (page) {
    case 0:
        ui->btnBack->setEnabled(false);
        ui->btnNext->setEnabled(true);
        ui->btnFinish->setEnabled(false);
        focus = ui->btnNext;
        break;
    case 1:
        ui->btnBack->setEnabled(true);
        ui->btnNext->setEnabled(!ui->lePath->text().isEmpty());
        ui->btnFinish->setEnabled(false);
        focus = ui->btnNext;
        break;
    case 2:
        ui->btnBack->setEnabled(true);
        ui->btnNext->setEnabled(hasCheckedLocations());
        ui->btnFinish->setEnabled(false);
        focus = ui->btnNext;
        break;
    case 3:
        ui->btnBack->setEnabled(true);
        ui->btnNext->setEnabled(false);
        ui->btnFinish->setEnabled(true);
        focus = ui->btnFinish;
        break;
    default:
        return;
    }
    // Exactly one button is the default, so Enter triggers the step that leads on.
    for (QPushButton *b : {ui->btnCancel, ui->btnBack, ui->btnNext, ui->btnFinish})
        b->setDefault(b == focus);
    focus->setFocus();
}

void KXIndexWizard::on_btnNext_clicked()
{
    const int page = ui->stackWidget->currentIndex();
    // The page change itself calls on_stackWidget_currentChanged, so the buttons need no update
    // here. On the last of four pages 3 + 1 is not below 4 and nothing happens.
    if (page + 1 < ui->stackWidget->count())
        ui->stackWidget->setCurrentIndex(page + 1);
}

void KXIndexWizard::on_btnBack_clicked()
{
    const int page = ui->stackWidget->currentIndex();
    if (page > 0)
        ui->stackWidget->setCurrentIndex(page - 1);
}

void KXIndexWizard::on_btnCancel_clicked()
{
    done(0);
}

void KXIndexWizard::lePathChanged(const QString &text)
{
    ui->btnNext->setEnabled(!text.isEmpty());
}

void KXIndexWizard::onActivateTree(const QModelIndex &)
{
    // The index is not used: the whole model is asked, because clearing one box may leave others
    // ticked.
    ui->btnNext->setEnabled(hasCheckedLocations());
}

void KXIndexWizard::showTypesWizard(bool)
{
    if (m_types)
        m_types->exec();
}

void KXIndexWizard::showBrowseWindow(bool)
{
    if (!m_creating)
        return;
    const QString chosen = QFileDialog::getSaveFileName(
        this, tr("Save Index File"), QFileInfo(ui->lePath->text()).absolutePath(), tr("Index (*.dat)"));
    // An empty name means the dialog was cancelled; the old path stays.
    if (chosen.isEmpty())
        return;
    ui->lePath->setText(completeFileName(chosen));
    ui->btnNext->setEnabled(true);
}

void KXIndexWizard::on_btnAddNetLocation_clicked()
{
    vfs::VFSLocQList added;
    // Added to the model under this index's id, which is how Finish finds them again.
    if (browseNetworkNeighborhood(this, added) && !added.isEmpty())
        m_model->addShareAliasLocations(added, m_indexId);
}

void KXIndexWizard::on_btnDelNetLocation_clicked()
{
    const QModelIndex current = ui->treeView->currentIndex();
    const QModelIndex source = sourceIndex(current);
    if (!source.isValid())
        return;
    m_model->removeShareAlias(source, m_indexId);
    // The item may stay for another index, or another row is current now.
    updateDeleteButton(ui->treeView->currentIndex());
}

// The delete button is enabled only for a share alias that carries this index's id; aliases known
// solely from the user settings or other indexes stay out of reach.
void KXIndexWizard::updateDeleteButton(const QModelIndex &viewIndex)
{
    const QModelIndex source = sourceIndex(viewIndex);
    bool own = false;
    if (source.isValid()) {
        const VFSBrowseItem *item = m_model->itemOf(source);
        own = item && item->kind() == "network/share/alias" && item->indexIds().contains(m_indexId);
    }
    ui->btnDelNetLocation->setEnabled(own);
}

void KXIndexWizard::on_treeView_currentRowChanged(const QModelIndex &current, const QModelIndex &)
{
    if (current.isValid() && m_model)
        updateDeleteButton(current);
}

// Gets the index from the pool first and writes to it only once that has succeeded.
void KXIndexWizard::on_btnFinish_clicked()
{
    IndexPool *pool = IndexPool::instance();
    const QString path = ui->lePath->text();
    IndexDataCPtr data;
    if (m_creating) {
        data = pool->createIndex(path, QString(), QString());
    } else {
        data = pool->find(m_indexId);
        // A refused rename is treated like an unknown index: the pointer is dropped and the
        // warning below covers both.
        if (data && !pool->renameIndex(m_indexId, path))
            data = IndexDataCPtr();
    }
    if (!data) {
        QMessageBox::warning(this, tr("Warning"), tr("Index is not set"), QMessageBox::Ok);
        // The caller's locations are still untouched here, and the user can change the path and
        // try again or cancel.
        return;
    }

    const vfs::VFSLocQList chosen = m_model->checkedLocationsMerged();
    if (m_locations)
        *m_locations = chosen;
    data->setLocations(chosen);
    // Looked up under the id used while the wizard was open, so this has to come before m_indexId
    // is replaced.
    data->writeSetting(kAliasGroup, m_model->shareAliasLocations(m_indexId));
    data->save();
    FileFilterMask::saveAll(data->settings(), m_savedFilterList, m_savedFilterName);
    // The file-type dialog loaded the default filters with Store::Later; this is where they are
    // stored.
    DefaultFilters::storeDefaults();
    // For a new index the provisional id gives way to the pool's, which the caller reads through
    // indexId after exec.
    m_indexId = data->id();
    done(1);
}
