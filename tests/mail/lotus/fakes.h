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
    nx::NVariant evaluate(const QString &, const nx::NRef<nx::Document> &) override { return nx::NVariant(); }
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

} // namespace test
} // namespace lotus
