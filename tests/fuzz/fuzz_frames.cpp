// libFuzzer entry for the pipe frames and the payloads the receivers decode; built and
// run by hand with scripts/fuzz (target frames), never in the test run. The first byte
// picks what the rest is: a request frame, a reply frame, or the payload of one of the
// messages. A decoded request must encode back to a frame that decodes the same.
#include "core/commontypes.h"
#include "core/heavyfiles.h"
#include "core/indexreport.h"
#include "ipc/procmessage.h"

#include <QDataStream>

#include <cstddef>
#include <cstdint>

namespace {

void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

QDataStream &versioned(QDataStream &s)
{
    s.setVersion(snd::kStreamVersion);
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));
    switch (data[0] % 8) {
    case 0: {
        const snd::DecodedRequest r = snd::decodeRequest(bytes);
        if (r.ok) {
            const snd::DecodedRequest back = snd::decodeRequest(snd::encodeRequest(r.message, r.replyWanted));
            check(back.ok && back.replyWanted == r.replyWanted);
            check(back.message.number() == r.message.number() && back.message.payload() == r.message.payload());
        }
        break;
    }
    case 1: {
        const snd::DecodedReply r = snd::decodeReply(bytes);
        if (r.ok && r.hasReturn) {
            const snd::DecodedReply back = snd::decodeReply(snd::encodeReply(0, QString(), &r.returned));
            check(back.ok && back.hasReturn && back.returned.payload() == r.returned.payload());
        }
        break;
    }
    case 2: {
        QDataStream s(bytes);
        snd::ProcMessage m;
        versioned(s) >> m;
        break;
    }
    case 3: { // start, stop, release, change, cleared, request state
        QDataStream s(bytes);
        cmnt::IndexIdList ids;
        versioned(s) >> ids;
        break;
    }
    case 4: { // indexing state, current location: id, state, text
        QDataStream s(bytes);
        cmnt::IndexId id;
        qint32 state = 0;
        QString text;
        versioned(s) >> id >> state >> text;
        break;
    }
    case 5: { // folder state: id, then the list's bytes
        QDataStream s(bytes);
        cmnt::IndexId id;
        QByteArray list;
        versioned(s) >> id >> list;
        QDataStream ls(s.status() == QDataStream::Ok ? list : bytes);
        cmnt::FolderStateListType states;
        cmnt::readFolderStates(versioned(ls), states);
        break;
    }
    case 6: { // heavy files changed: id, then the list's bytes and a command
        QDataStream s(bytes);
        cmnt::IndexId id;
        QByteArray list;
        versioned(s) >> id >> list;
        QDataStream ls(s.status() == QDataStream::Ok ? list : bytes);
        HeavyFiles files;
        files.read(versioned(ls));
        for (int i = 0; i < files.count(); ++i)
            files.at(i).location.toEscapedText();
        break;
    }
    default: {
        QDataStream s(bytes);
        HeavyFiles files;
        versioned(s) >> files;
        break;
    }
    }
    return 0;
}
