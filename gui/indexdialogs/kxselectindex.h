#pragma once
// Choosing the working indexes: every index of the stored working-index list with a box
// for its active flag, more index settings files (".dat") added from disk, and the list
// written back on "Select". The caller reloads the index pool after exec() gives 1.
//
// Paths compare exactly: Linux file names are case-sensitive, so "A.dat" and "a.dat"
// are two indexes.

#include "core/commontypes.h"
#include "indexing/indexdata.h"

#include <QDialog>
#include <QListWidgetItem>
#include <QString>

#include <memory>

class QListWidget;

namespace Ui {
class KXSelectIndexClass;
}

// A list row of one index: the text is the settings path, the check box the active flag.
// The index's data is read from its settings file only when first asked for, since
// reading completes the file (a missing one is created, an identifier added).
class QListWidgetItemIndex : public QListWidgetItem
{
public:
    explicit QListWidgetItemIndex(const IndexDataStorage &entry);
    ~QListWidgetItemIndex() override;

    IndexDataBase &indexData() const;
    // The entry the row was made from.
    const IndexDataStorage &entry() const { return m_entry; }
    QString settingsPath() const;

private:
    IndexDataStorage m_entry;
    mutable std::unique_ptr<IndexDataBase> m_data;
};

class KXSelectIndex : public QDialog
{
    Q_OBJECT
public:
    explicit KXSelectIndex(QWidget *parent = nullptr);
    ~KXSelectIndex() override;

    QListWidget *list() const;
    // What Browse does with the chosen file name: ".dat" completed, then added unchecked
    // unless listed already. An existing file that is no index settings file is refused
    // with a message. Nothing is written before Select. The added row, or null.
    QListWidgetItemIndex *addIndexFile(const QString &chosen);
    // The file reads as an index's settings (an INI text with the index's version or
    // identifier); nothing is written to it.
    static bool isIndexSettingsFile(const QString &path);
    // The settings path a chosen name stands for: "x" -> "x.dat", "x." -> "x.dat".
    static QString completedIndexPath(const QString &chosen);

public slots:
    void browse_clicked(bool);
    void select_clicked(bool);
    void cancel_clicked(bool);

private:
    bool isListed(const QString &path) const;
    QListWidgetItemIndex *appendEntry(const IndexDataStorage &entry);

    std::unique_ptr<Ui::KXSelectIndexClass> ui;
};
