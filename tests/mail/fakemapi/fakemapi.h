#pragma once
// A message-store library for the Outlook plug-in's tests: it exports the entry points the
// plug-in resolves (one build leaves out MAPIAdminProfiles) and logs on to the session a
// test hands it through fakeMapiControl().

#include "platform/mapi.h"

struct FakeMapiControl
{
    mapi::HRESULT initResult = mapi::S_OK;
    mapi::HRESULT logonResult = mapi::S_OK;
    // Given out (with a new reference) by a successful logon.
    mapi::Session *session = nullptr;
    // MAPIInitialize changes the working folder to this one, as Outlook's library may.
    const char *initChdir = nullptr;
    int initCalls = 0;
    int uninitCalls = 0;
    int logonCalls = 0;
    unsigned logonFlags = 0;
};

using FakeMapiControlFn = FakeMapiControl *(*)();
