/*
 * Asks for network shares and turns the answer into alias locations. The dialog offers a tree that
 * starts at the network root and an address field; on OK the ticked locations and the typed text
 * go to applyChoice(), which prefers the ticks and falls back on the cleaned address. The model
 * outlives the dialog because its ticks are read after the dialog is gone.
 */
#include "gui/indexdialogs/netlocationform.h"

#include "gui/browse/qkxtreeview.h"
#include "gui/browse/vfsbrowsemodel.h"
#include "ui_netlocationform.h"

#include <QDialog>
#include <memory>

namespace netlocation {

QString cleanAddress(const QString &typed)
{
    QString text = typed.trimmed();
    if (text.endsWith(QLatin1Char('\\')) || text.endsWith(QLatin1Char('/')))
        text.chop(1);
    // The longer prefix has to go first: cutting "unc" from "unca\\srv\share" would leave a stray
    // "a" in front of the server.
    if (text.startsWith(QLatin1String("unca")))
        text.remove(0, 4);
    if (text.startsWith(QLatin1String("unc")))
        text.remove(0, 3);
    // Text made only of separators ends up empty: of "\\" one is chopped above and the other
    // skipped here, and applyChoice() then adds nothing.
    int lead = 0;
    while (lead < text.size() && (text.at(lead) == QLatin1Char('\\') || text.at(lead) == QLatin1Char('/')))
        ++lead;
    return text.mid(lead);
}

void applyChoice(const vfs::VFSLocQList &checked, const QString &typed, vfs::VFSLocQList &result)
{
    vfs::VFSLocQList shares;
    for (const vfs::VFSLoc &l : checked) {
        // The "Network neighborhood" root (or nothing at all) names no share: refused
        // like an empty address.
        if (l.count() < 2)
            continue;
        // Only the scheme of the first element changes; its id and name and the elements below it
        // are carried over.
        vfs::VFSLoc alias;
        alias.append(vfs::VFSLocElement("unca", l.at(0).id, l.at(0).name));
        for (int i = 1; i < l.count(); ++i)
            alias.append(l.at(i));
        shares.append(alias);
    }
    if (!shares.isEmpty()) {
        // Ticks replace the earlier content of result and the typed address is ignored, whereas
        // the address below is appended.
        result = shares;
        return;
    }
    const QString share = cleanAddress(typed);
    // An empty address would store an alias that names no share at all.
    if (share.isEmpty())
        return;
    vfs::VFSLoc alias(QStringLiteral("unca"), QString());
    alias.appendElement(QString(), share);
    result.append(alias);
}

} // namespace netlocation

bool browseNetworkNeighborhood(QWidget *parent, vfs::VFSLocQList &result)
{
    auto model = std::make_unique<VFSBrowseModel>(nullptr, vfs::VFSLocQList(), vfs::VFSLoc());
    model->setColumnCount(1);

    auto dialog =
        std::make_unique<QDialog>(parent, Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    Ui::NetLocationForm form;
    form.setupUi(dialog.get());
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setModal(true);
    dialog->setFixedSize(400, 300);
    dialog->setWindowTitle(QCoreApplication::translate("NetLocationForm", "Add network location"));

    vfs::VFSShortcut network;
    network.location = vfs::VFSLoc(QStringLiteral("unc"), QString());
    network.text = QStringLiteral("Network neighborhood");
    network.type = "network/toplevel";
    model->addShortcut(network);

    form.treeView->setBrowseModel(model.get());
    form.treeView->setHeaderHidden(true);
    QObject::connect(form.btnOK, &QPushButton::clicked, dialog.get(), &QDialog::accept);
    QObject::connect(form.btnCancel, &QPushButton::clicked, dialog.get(), &QDialog::reject);

    const int answer = dialog->exec();
    // Copied now, since the line edit is destroyed with the dialog.
    const QString typed = form.leAddres->text();
    // The view goes before the model it shows.
    dialog.reset();
    if (answer != QDialog::Accepted)
        return false;
    netlocation::applyChoice(model->checkedLocations(), typed, result);
    return true;
}
