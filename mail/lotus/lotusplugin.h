#pragma once
// The Lotus Notes plug-in ("lotusNotes"): one reader base per process, whose first
// provider loads the Notes structure once; every provider opens the same tree. The
// plug-in relays the base's change notices with its own element in front, and hands
// the base the indexing events.

#include "vfs/vfsplugin.h"

#include <memory>

namespace lotus {

class LotusNotesBase;
class LotusNotesFolder;

class LotusNotesPlugin : public VFSPlugin
{
    Q_OBJECT
public:
    // Throws except::LotusNotesExcept when there is no Notes session.
    LotusNotesPlugin();
    ~LotusNotesPlugin() override;

    const char *identifier() const override { return "lotusNotes"; }
    const char *displayName() const override { return "Lotus Notes"; }
    int interfaceVersion() const override { return 1; }
    bool isLocationPlugin() const override { return true; }
    int priority() const override { return 200; }
    bool init() override;
    VFSProvider *createProvider() override;
    void openLocation(const vfs::VFSLoc &location) override;

    LotusNotesBase *base() const { return base_.get(); }

public slots:
    void changedLocation(vfs::VFSLocCPtr location);

private:
    std::unique_ptr<LotusNotesBase> base_;
};

class LotusNotesProvider : public VFSProvider
{
public:
    explicit LotusNotesProvider(LotusNotesPlugin *plugin);
    ~LotusNotesProvider() override;
    int openRoot(const char *name, VFSNode **root) override;

    // Providers made so far in this process; never goes down.
    static int createdCount();

private:
    LotusNotesBase *base_;
};

VFSPlugin *createLotusNotesPlugin();

} // namespace lotus
