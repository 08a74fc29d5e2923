/*
 * Connects the mail readers to the rest of the program: it installs the tests by which the walk
 * recognises mail nodes, adds a factory for each mail plug-in under its name, and hands one error
 * journal to the Notes and Outlook readers.
 */
#include "mail/registermail.h"

#include "mail/filemailplugins.h"
#include "mail/lotus/lotusplugin.h"
#include "mail/lotus/nxdxl.h"
#include "mail/mailnodes.h"
#include "mail/outlook/mapifolderdata.h"
#include "mail/outlook/mapiprovider.h"
#include "mail/thunderbird/thunderbirdplugin.h"
#include "vfs/vfsregistry.h"
#include "vfs/walknodekinds.h"

void registerMailPlugins()
{
    // The test is a dynamic_cast, so classes derived from the node type match too.
    walkkinds::install(walkkinds::MailItem,
                       [](VFSNode *n) { return dynamic_cast<VFSSMNodeMailItem *>(n) != nullptr; });
    walkkinds::install(walkkinds::MailAttachment,
                       [](VFSNode *n) { return dynamic_cast<VFSSMNodeMailAttachment *>(n) != nullptr; });
    registerPluginFactory("outlookExpress", &createOutlookExpressPlugin);
    registerPluginFactory("WindowsMail", &createWindowsMailPlugin);
    registerPluginFactory("Thunderbird", &createThunderbirdPlugin);
    registerPluginFactory("outlook", &createOutlookPlugin);
    registerPluginFactory("lotusNotes", &lotus::createLotusNotesPlugin);
}

void setMailErrorJournal(ErrorJournal *journal)
{
    lotus::nx::dxl::setJournal(journal);
    setOutlookErrorJournal(journal);
}
