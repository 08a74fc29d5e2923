#pragma once
// The property tags, functions record and small helpers shared by the Outlook classes.

#include "platform/mapi.h"

#include <QString>

namespace outlooktags {
using mapi::ULONG;
constexpr ULONG PR_ENTRYID = 0x0FFF0102;
constexpr ULONG PR_INSTANCE_KEY = 0x0FF60102;
constexpr ULONG PR_RESOURCE_FLAGS = 0x30090003;
constexpr ULONG PR_DISPLAY_NAME_W = 0x3001001F;
constexpr ULONG PR_IPM_SUBTREE_ENTRYID = 0x35E00102;
constexpr ULONG PR_MESSAGE_DELIVERY_TIME = 0x0E060040;
constexpr ULONG PR_MESSAGE_CLASS_W = 0x001A001F;
constexpr ULONG PR_LAST_MODIFICATION_TIME = 0x30080040;
constexpr ULONG PR_CREATION_TIME = 0x30070040;
constexpr ULONG PR_MESSAGE_SIZE = 0x0E080003;
constexpr ULONG PR_HASATTACH = 0x0E1B000B;
constexpr ULONG PR_MESSAGE_ATTACHMENTS = 0x0E13000D;
constexpr ULONG PR_ATTACH_LONG_FILENAME_W = 0x3707001F;
constexpr ULONG PR_ATTACH_NUM = 0x0E210003;
constexpr ULONG PR_ATTACH_DATA_BIN = 0x37010102;
constexpr ULONG PR_SENDER_NAME_W = 0x0C1A001F;
constexpr ULONG PR_SENDER_EMAIL_ADDRESS_W = 0x0C1F001F;
constexpr ULONG PR_SUBJECT_W = 0x0037001F;
constexpr ULONG PR_BODY_W = 0x1000001F;
constexpr ULONG PR_DISPLAY_TO_W = 0x0E04001F;
constexpr ULONG PR_EMAIL_ADDRESS_W = 0x3003001F;
constexpr ULONG PR_DISPLAY_NAME_PREFIX_W = 0x3A45001F;
constexpr ULONG PR_COMPANY_NAME_W = 0x3A16001F;
constexpr ULONG PR_TITLE_W = 0x3A17001F;
constexpr ULONG PR_BUSINESS_TELEPHONE_NUMBER_W = 0x3A08001F;
constexpr ULONG PR_HOME_TELEPHONE_NUMBER_W = 0x3A09001F;
constexpr ULONG PR_BUSINESS_FAX_NUMBER_W = 0x3A24001F;
constexpr ULONG PR_MOBILE_TELEPHONE_NUMBER_W = 0x3A1C001F;
constexpr ULONG PR_PRIMARY_FAX_NUMBER_W = 0x3A23001F;
// The tag of a named property that did not resolve: it never carries a text.
constexpr ULONG UnresolvedTag = 0x0FF40003;
} // namespace outlooktags

// The five entry points resolved from the message-store library, in this order.
struct MAPIFunctions
{
    mapi::MAPIADMINPROFILES adminProfiles = nullptr;
    mapi::MAPIINITIALIZE initialize = nullptr;
    mapi::MAPIUNINITIALIZE uninitialize = nullptr;
    mapi::MAPILOGONEX logonEx = nullptr;
    mapi::MAPIFREEBUFFER freeBuffer = nullptr;

    void free(void *buffer) const
    {
        if (buffer && freeBuffer)
            freeBuffer(buffer);
    }
};

// Two lower-case hexadecimal digits per byte, no separators.
inline QString mapiHex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex());
}
