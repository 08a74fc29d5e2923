/*
 * Tests the identifier type behind both IndexId and NodeId: conversion to and from QVariant,
 * equality, registered names, stream form and queued delivery. The first two tests work on plain
 * values; the last sends an identifier and a list from the test thread to a receiver living in a
 * worker thread. Its string-based connections depend on type names like those the first test looks
 * up.
 */
#include "core/commontypes.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QObject>
#include <QThread>

using cmnt::IndexId;
using cmnt::NodeIdList;

TEST(IndexId, VariantsAndEquality)
{
    const cmnt::IndexId id = cmnt::IndexId::create();
    EXPECT_FALSE(id.isNull());
    EXPECT_EQ(cmnt::indexIdFromVariant(cmnt::indexIdToVariant(id)), id);
    EXPECT_EQ(cmnt::indexIdFromVariant(QVariant::fromValue(static_cast<QUuid>(id))), id);
    // Text is not parsed: even the string form of a valid identifier gives a null one, as do a
    // number and an invalid variant.
    EXPECT_TRUE(cmnt::indexIdFromVariant(QVariant(id.toString())).isNull());
    EXPECT_TRUE(cmnt::indexIdFromVariant(QVariant(42)).isNull());
    EXPECT_TRUE(cmnt::indexIdFromVariant(QVariant()).isNull());
    EXPECT_EQ(cmnt::indexIdToVariant(id).userType(), QMetaType::type("IndexId"));

    // Any one of the 16 bytes makes a difference.
    const QByteArray bytes = id.toRfc4122();
    for (int i = 0; i < 16; ++i) {
        QByteArray other = bytes;
        // Flipping the lowest bit changes the byte whatever its value, and each round starts from
        // the original bytes, so exactly one byte differs.
        other[i] = static_cast<char>(other[i] ^ 0x01);
        EXPECT_NE(cmnt::IndexId(QUuid::fromRfc4122(other)), id) << i;
    }
    EXPECT_EQ(cmnt::IndexId(QUuid::fromRfc4122(bytes)), id);

    // The names resolve to the two types.
    EXPECT_EQ(QMetaType::type("cmnt::NodeId"), qMetaTypeId<cmnt::IndexId>());
    EXPECT_EQ(QMetaType::type("NodeIdList"), qMetaTypeId<cmnt::IndexIdList>());
    EXPECT_EQ(QMetaType::type("IndexIdList"), qMetaTypeId<cmnt::IndexIdList>());
    EXPECT_EQ(QMetaType::type("size_t"), qMetaTypeId<size_t>());
}

TEST(IndexId, StreamFormAndDamagedLists)
{
    const cmnt::IndexIdList list = {QUuid("{00112233-4455-6677-8899-aabbccddeeff}"), cmnt::IndexId()};
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << list;
    }
    // A four-byte big-endian count, then 16 bytes an item; the null identifier keeps its place.
    EXPECT_EQ(bytes.toHex(), QByteArray("00000002"
                                        "00112233445566778899aabbccddeeff"
                                        "00000000000000000000000000000000"));
    QByteArray little;
    {
        QDataStream out(&little, QIODevice::WriteOnly);
        out.setByteOrder(QDataStream::LittleEndian);
        out << list.first();
    }
    // Byte order affects only the first three UUID fields: 00112233 turns into 33221100, while the
    // last eight bytes stay in order.
    EXPECT_EQ(little.toHex(), QByteArray("33221100554477668899aabbccddeeff"));

    // A damaged list must come back empty, not partly filled: the cut case holds 25 bytes, one
    // whole item and 5 bytes of the second, yet expects 0 items.
    struct Case
    {
        const char *name;
        QByteArray data;
        QDataStream::Status status;
        int count;
    } cases[] = {
        {"whole", bytes, QDataStream::Ok, 2},
        {"cut in an item", bytes.left(4 + 16 + 5), QDataStream::ReadPastEnd, 0},
        {"count too big", QByteArray::fromHex("7fffffff") + bytes.mid(4), QDataStream::ReadPastEnd, 0},
        {"count all ones", QByteArray::fromHex("ffffffff"), QDataStream::ReadPastEnd, 0},
        {"empty", QByteArray::fromHex("00000000"), QDataStream::Ok, 0},
    };
    for (const auto &c : cases) {
        QDataStream in(c.data);
        // Starts with one item, so a read that left its target untouched would show size 1 instead
        // of 0.
        cmnt::IndexIdList read = {cmnt::IndexId::create()};
        in >> read;
        EXPECT_EQ(in.status(), c.status) << c.name;
        EXPECT_EQ(read.size(), c.count) << c.name;
        if (c.count == 2) {
            EXPECT_EQ(read, list);
        }
    }
}

namespace {

class IdEmitter : public QObject
{
    Q_OBJECT
signals:
    void node(cmnt::NodeId id);
    void nodes(NodeIdList ids);
};

class IdReceiver : public QObject
{
    Q_OBJECT
public:
    cmnt::IndexId got;
    cmnt::IndexIdList gotList;
    // Raised after the value is stored, so a count of 2 means both slots have stored theirs.
    QAtomicInt calls;
public slots:
    void index(IndexId id)
    {
        got = id;
        calls.ref();
    }
    void indexes(cmnt::IndexIdList ids)
    {
        gotList = ids;
        calls.ref();
    }
};

} // namespace

// "NodeId" and "IndexId" name one type: queued signals written with one name reach
// slots written with the other.
TEST(IndexId, QueuedSignalsUnderBothNames)
{
    QThread worker;
    IdReceiver receiver;
    receiver.moveToThread(&worker);
    IdEmitter emitter;
    ASSERT_TRUE(QObject::connect(&emitter, SIGNAL(node(cmnt::NodeId)), &receiver, SLOT(index(IndexId)),
                                 Qt::QueuedConnection));
    ASSERT_TRUE(QObject::connect(&emitter, SIGNAL(nodes(NodeIdList)), &receiver,
                                 SLOT(indexes(cmnt::IndexIdList)), Qt::QueuedConnection));
    worker.start();
    const cmnt::IndexId id = cmnt::IndexId::create();
    emit emitter.node(id);
    emit emitter.nodes({id, id});
    // quit() could end the worker's loop before the queued calls are delivered, so wait for both
    // first, for roughly 10 seconds at most.
    for (int i = 0; i < 1000 && receiver.calls.loadAcquire() < 2; ++i)
        QThread::msleep(10);
    worker.quit();
    // The thread must have ended before its fields are read here and before worker is destroyed.
    worker.wait();
    EXPECT_EQ(receiver.got, id);
    EXPECT_EQ(receiver.gotList, (cmnt::IndexIdList{id, id}));
}

#include "test_commontypes.moc"
