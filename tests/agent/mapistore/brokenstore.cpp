// A message-store library for the agent's end-to-end tests: its session holds one store
// whose top folder throws when asked for its sub-folders.

#include "platform/mapi.h"
#include "platform/mapimemory.h"

using namespace mapi;
using namespace mapi::mem;

#define STORE_EXPORT extern "C" __attribute__((visibility("default")))

STORE_EXPORT HRESULT MAPIAdminProfiles(ULONG, void **admin)
{
    if (admin)
        *admin = nullptr;
    return MAPI_E_NO_SUPPORT;
}

STORE_EXPORT HRESULT MAPIInitialize(void *)
{
    return S_OK;
}

STORE_EXPORT void MAPIUninitialize() {}

STORE_EXPORT HRESULT MAPILogonEx(uintptr_t, const char16_t *, const char16_t *, ULONG, Session **session)
{
    if (!session)
        return MAPI_E_INVALID_PARAMETER;
    auto *s = new MemorySession;
    auto store = std::make_shared<StoreData>();
    store->entryId = "store-broken";
    store->instanceKey = QByteArray(16, 'b');
    store->name = QStringLiteral("Broken");
    store->root = std::make_shared<FolderData>();
    store->root->entryId = makeEntryId(QByteArray(16, 'B'), 0x8022);
    store->root->name = QStringLiteral("Top of Personal Folders");
    store->root->hierarchyThrows = true;
    s->addStore(store, false);
    *session = s;
    return S_OK;
}

STORE_EXPORT ULONG MAPIFreeBuffer(void *buffer)
{
    return freeBuffer(buffer);
}
