#pragma once
// A scripted Notes session for tests that need no database: it records the session
// flag writes and answers the user name it was given.

#include "mail/lotus/nxobjects.h"

#include <QStringList>

#include <functional>

namespace lotus {
namespace test {

class FakeSession : public nx::Session
{
public:
    QString userName;
    nx::VBool flag = nx::kVTrue;
    QList<nx::VBool> flagWrites;
    std::function<void()> onInitialise;

    void initialise(const QString &) override
    {
        nx::Faults::instance().enter("initialise");
        if (onInitialise)
            onInitialise();
    }
    nx::NRef<nx::Database> openDatabase(const QString &, const QString &, nx::VBool) override
    {
        return nullptr;
    }
    QString readSetting(const QString &, nx::VBool) override { return QString(); }
    nx::NRef<nx::DateTime> createDateTime(const QString &) override { return nullptr; }
    // What every formula gives.
    nx::NVariant answer;
    nx::NVariant evaluate(const QString &, const nx::NRef<nx::Document> &) override { return answer; }
    QString getUserName() override
    {
        nx::Faults::instance().enter("getUserName");
        return userName;
    }
    nx::VBool getSessionFlag() override
    {
        nx::Faults::instance().enter("getSessionFlag");
        return flag;
    }
    void setSessionFlag(nx::VBool value) override
    {
        nx::Faults::instance().enter("setSessionFlag");
        flag = value;
        flagWrites << value;
    }
};

// A database of nothing but its session.
class FakeDatabase : public nx::Database
{
public:
    explicit FakeDatabase(const nx::NRef<nx::Session> &session) : session_(session) {}
    nx::NRef<nx::Session> getParentSession() override { return session_; }
    nx::NVariant getViews() override { return nx::NVariant(); }
    nx::NRef<nx::View> getView(const QString &) override { return nullptr; }
    nx::NRef<nx::Outline> getOutline(const QString &) override { return nullptr; }
    nx::NRef<nx::DocumentCollection> searchDocuments(const QString &, const nx::NRef<nx::DateTime> &,
                                                     qint32) override
    {
        return nullptr;
    }
    nx::VBool getDatabaseFlag() override { return nx::kVFalse; }
    void setDatabaseFlag(nx::VBool) override {}
    nx::NRef<nx::Document> getDocumentByPrimaryId(const QString &) override { return nullptr; }
    nx::NRef<nx::Document> getDocumentBySecondaryId(const QString &) override { return nullptr; }

private:
    nx::NRef<nx::Session> session_;
};

// A document of nothing but its database, which may be none.
class FakeDocument : public nx::Document
{
public:
    explicit FakeDocument(const nx::NRef<nx::Database> &database) : database_(database) {}
    nx::NRef<nx::Database> getParentDatabase() override { return database_; }
    QString getPrimaryId() override { return QString(); }
    QString getSecondaryId() override { return QString(); }
    QString getDocumentLink() override { return QString(); }
    qint32 getDocumentSize() override { return 0; }
    nx::NVariant getFolderRefs() override { return nx::NVariant(); }
    nx::NVariant getDocumentTimeA() override { return nx::NVariant(); }
    nx::NVariant getDocumentTimeB() override { return nx::NVariant(); }
    nx::VBool hasItem(const QString &) override { return nx::kVFalse; }
    nx::NRef<nx::Item> getItem(const QString &) override { return nullptr; }
    nx::NRef<nx::ContentPart> getContentPart(const QString &) override { return nullptr; }
    nx::NRef<nx::Attachment> getAttachment(const QString &) override { return nullptr; }

private:
    nx::NRef<nx::Database> database_;
};

} // namespace test
} // namespace lotus
