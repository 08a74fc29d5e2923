// Sub-keys of the registry backends, the same answers from both.

#include "platform/registry.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// Each entry prepares an answer in check(). The value directly in Identities must not be listed as
// a sub-key, {A} exists only as part of a longer path, IdentitiesOther shares just the beginning
// of the name, and {D} belongs to the other hive.
void fill(plat::RegistryBackend &r)
{
    using plat::Hive;
    r.setValue(Hive::CurrentUser, QStringLiteral("Identities"), QStringLiteral("Default User ID"),
               QStringLiteral("x"));
    r.setValue(Hive::CurrentUser, QStringLiteral("Identities\\{B}"), QStringLiteral("Username"),
               QStringLiteral("b"));
    r.setValue(Hive::CurrentUser, QStringLiteral("Identities\\{A}\\Software\\Microsoft"), QStringLiteral("v"),
               QStringLiteral("a"));
    r.setValue(Hive::CurrentUser, QStringLiteral("IdentitiesOther\\{C}"), QStringLiteral("v"),
               QStringLiteral("c"));
    r.setValue(Hive::LocalMachine, QStringLiteral("Identities\\{D}"), QStringLiteral("v"),
               QStringLiteral("d"));
}

void check(const plat::RegistryBackend &r)
{
    using plat::Hive;
    // {B} was written before {A}, so the list comes back sorted. {A} is listed once and without
    // the levels below it.
    EXPECT_EQ(r.childKeys(Hive::CurrentUser, QStringLiteral("Identities")), (QStringList{"{A}", "{B}"}));
    EXPECT_EQ(r.childKeys(Hive::CurrentUser, QStringLiteral("Identities\\{A}")), QStringList{"Software"});
    EXPECT_TRUE(r.childKeys(Hive::CurrentUser, QStringLiteral("Identities\\{B}")).isEmpty());
    EXPECT_TRUE(r.childKeys(Hive::CurrentUser, QStringLiteral("Nothing")).isEmpty());
    EXPECT_TRUE(r.keyExists(Hive::CurrentUser, QStringLiteral("Identities\\{A}")));
    EXPECT_TRUE(r.keyExists(Hive::CurrentUser, QStringLiteral("Identities\\{B}")));
    EXPECT_FALSE(r.keyExists(Hive::CurrentUser, QStringLiteral("Identities\\{C}")));
    EXPECT_FALSE(r.keyExists(Hive::CurrentUser, QStringLiteral("Identit")));
    EXPECT_FALSE(r.keyExists(Hive::CurrentUser, QStringLiteral("Identities\\{D}")));
}

} // namespace

TEST(RegistryKeys, MemoryBackend)
{
    plat::MemoryRegistry r;
    fill(r);
    check(r);
}

TEST(RegistryKeys, IniBackend)
{
    QTemporaryDir dir;
    // Neither file exists yet; the first values written must create them. The folder is declared
    // before the registry, so it is removed only after the registry is destroyed.
    plat::IniRegistry r(dir.filePath(QStringLiteral("lm.ini")), dir.filePath(QStringLiteral("cu.ini")));
    fill(r);
    check(r);
}
