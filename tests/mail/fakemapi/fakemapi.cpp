#include "tests/mail/fakemapi/fakemapi.h"

#include <unistd.h>

using namespace mapi;

namespace {
FakeMapiControl g_control;
}

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

FAKE_EXPORT FakeMapiControl *fakeMapiControl()
{
    return &g_control;
}

#ifndef FAKEMAPI_NO_ADMIN
FAKE_EXPORT HRESULT MAPIAdminProfiles(ULONG, void **admin)
{
    if (admin)
        *admin = nullptr;
    return MAPI_E_NO_SUPPORT;
}
#endif

FAKE_EXPORT HRESULT MAPIInitialize(void *)
{
    ++g_control.initCalls;
    if (g_control.initChdir && chdir(g_control.initChdir) != 0)
        return MAPI_E_CALL_FAILED;
    return g_control.initResult;
}

FAKE_EXPORT void MAPIUninitialize()
{
    ++g_control.uninitCalls;
}

FAKE_EXPORT HRESULT MAPILogonEx(uintptr_t, const char16_t *, const char16_t *, ULONG flags, Session **session)
{
    ++g_control.logonCalls;
    g_control.logonFlags = flags;
    if (!session)
        return MAPI_E_INVALID_PARAMETER;
    *session = nullptr;
    if (failed(g_control.logonResult) || !g_control.session)
        return failed(g_control.logonResult) ? g_control.logonResult : MAPI_E_LOGON_FAILED;
    g_control.session->AddRef();
    *session = g_control.session;
    return S_OK;
}

FAKE_EXPORT ULONG MAPIFreeBuffer(void *buffer)
{
    // The buffers come from the test program's stores: their own destructors count them.
    delete static_cast<Buffer *>(buffer);
    return 0;
}
