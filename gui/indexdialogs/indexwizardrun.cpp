/*
 * Runs the index wizard as a modal dialog and then passes the result to the indexing agent. The
 * wizard fills the outcome, the optional callback sees it, and the message goes out through a
 * shared sender whose reference is given back after each use. A running agent gets the message
 * straight away; otherwise it is started first and the same sending step runs later from a
 * callback.
 */
#include "gui/indexdialogs/indexwizardrun.h"

#include "gui/indexdialogs/kxindexwizard.h"
#include "ipc/endpoints.h"
#include "ipc/startagent.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>

namespace indexwizard {

namespace {

bool sendToAgent(QWidget *parent, bool created, const cmnt::IndexId &id)
{
    snd::SenderAgent *sender = snd::SenderAgent::instanceRef();
    const bool sent = created ? sender->startIndexing({id}) : sender->changeIndex({id});
    // The error text is fetched while the reference is still held; the sender is not touched after
    // releaseRef.
    const QString reason = sent ? QString() : sender->transport().lastError();
    snd::SenderAgent::releaseRef();
    if (sent)
        return true;

    QString text =
        created ? QCoreApplication::translate("KXIndexWizard",
                                              "The index was saved, but the indexing agent could not be "
                                              "reached, so it is not being built yet. Start it later with "
                                              "\"Update index\".")
                : QCoreApplication::translate("KXIndexWizard",
                                              "The index was saved, but the indexing agent could not be "
                                              "reached, so it does not know of the changes yet. Update the "
                                              "index later with \"Update index\".");
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    QMessageBox::warning(parent, QCoreApplication::translate("KXIndexWizard", "Warning"), text,
                         QMessageBox::Ok);
    return false;
}

} // namespace

bool tellAgent(QWidget *parent, bool created, const cmnt::IndexId &id, bool normalPriority,
               const std::function<void(bool)> &done)
{
    if (snd::SenderAgent::isPeerStarted()) {
        const bool sent = sendToAgent(parent, created, id);
        if (done)
            done(sent);
        return sent;
    }
    // The start may take up to 30 s: the window goes on meanwhile. Without a parent the
    // application carries the answer.
    QPointer<QWidget> owner(parent);
    QObject *context = parent ? static_cast<QObject *>(parent) : QCoreApplication::instance();
    // The start result is ignored and the send is tried regardless, so a failed start reaches the
    // user as a failed send. The callback can run after this function has returned, hence the
    // copies of id and done; owner turns null if the window is gone, and the box then has no
    // parent.
    snd::startAgentThen(normalPriority, context, [owner, created, id, done](bool) {
        const bool sent = sendToAgent(owner.data(), created, id);
        if (done)
            done(sent);
    });
    return false;
}

Outcome run(QWidget *parent, const cmnt::IndexId &id, bool normalPriority,
            const std::function<void(const Outcome &)> &afterFinish)
{
    Outcome out;
    bool created = false;
    {
        // The inner block destroys the dialog before the callback and any warning box, so the id
        // and the mode are copied out first.
        KXIndexWizard wizard(id, &out.locations, parent);
        // A string-based connect to a missing slot fails only at run time, so the parent's
        // meta-object is asked first.
        if (parent && parent->metaObject()->indexOfSlot("setindexpath_slot(QString)") >= 0)
            QObject::connect(&wizard, SIGNAL(setindexpath_signal(QString)), parent,
                             SLOT(setindexpath_slot(QString)));
        if (wizard.exec() != QDialog::Accepted)
            return out;
        out.accepted = true;
        out.id = wizard.indexId();
        created = wizard.isCreating();
    }
    if (afterFinish)
        afterFinish(out);
    out.agentTold = tellAgent(parent, created, out.id, normalPriority);
    return out;
}

} // namespace indexwizard
