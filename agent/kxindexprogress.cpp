#include "agent/kxindexprogress.h"

#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>

KXIndexProgress::KXIndexProgress(QWidget *parent)
    : QWidget(parent), m_index(new QLabel(this)), m_location(new QLabel(this)), m_counters(new QLabel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_index);
    layout->addWidget(m_location);
    layout->addWidget(m_counters);
    m_location->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setMinimumWidth(420);
    retranslateUi();
}

KXIndexProgress::~KXIndexProgress() = default;

void KXIndexProgress::showDialog()
{
    show();
    raise();
    activateWindow();
}

void KXIndexProgress::retranslateUi()
{
    setWindowTitle(tr("Indexing progress"));
    m_index->setText(m_indexName.isEmpty() ? tr("No index is being indexed") : m_indexName);
}

void KXIndexProgress::stopVisualization()
{
    m_frozen = true;
}

void KXIndexProgress::progressInfo(bool current, const ProgressNodeInfoCPtr &progress, bool background)
{
    if (m_frozen || !progress || background)
        return;
    const vfs::VFSLoc &loc = current ? progress->currentObject : progress->lastIndexedObject;
    m_location->setText(loc.toString(2));
    m_counters->setText(
        tr("Objects: %1, skipped: %2").arg(progress->processedObjects).arg(progress->skippedObjects));
}

void KXIndexProgress::nextIndexSelected(const IndexDataBaseCPtr &index)
{
    if (m_frozen || !index)
        return;
    m_indexName = index->name();
    retranslateUi();
}

void KXIndexProgress::closeEvent(QCloseEvent *event)
{
    event->ignore();
    hide();
}
