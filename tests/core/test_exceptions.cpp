/*
 * Checks the text that what() builds, catching through the base classes, and whether raise(),
 * clone() and copying preserve the concrete class and its text. make() returns a filled exception
 * without throwing it, while raiseKX() fills and throws one. lst::ListExcept is tested apart, as
 * it reports just a text of limited length.
 */
#include "core/exceptions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

except::KXExceptImpl make(const char *message, const char *function, int code)
{
    except::KXExceptImpl e;
    e.set(message, function, code);
    return e;
}

} // namespace

TEST(Exceptions, WhatJoinsTheNonEmptyParts)
{
    // The parts come in the order class name, function, message, code, each closed by a line end.
    // An empty function or message and a code of 0 are left out: {"", "", -1} gives only the class
    // name and "-1".
    struct Case
    {
        const char *message;
        const char *function;
        int code;
        std::string expected;
    } cases[] = {
        {"No defined providers list", "VFSProvider::indexFilters", 0,
         "struct except::KXExceptImpl\nVFSProvider::indexFilters\nNo defined providers list\n"},
        {"", "", -1, "struct except::KXExceptImpl\n-1\n"},
        {"two\nlines", "", 7, "struct except::KXExceptImpl\ntwo\nlines\n7\n"},
        {"gr\xc3\xbc\xc3\x9f", "f", 0, "struct except::KXExceptImpl\nf\ngr\xc3\xbc\xc3\x9f\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(make(c.message, c.function, c.code).what(), c.expected) << c.message;

    // A default exception has nothing to say.
    except::KXExceptImpl empty;
    EXPECT_STREQ(empty.what(), "");
    EXPECT_EQ(empty.code(), 0);
}

TEST(Exceptions, CaughtThroughEveryBase)
{
    int caught = 0;
    try {
        except::raiseKX("m", "A::b", 3);
    } catch (const except::BaseException &e) {
        EXPECT_EQ(e.function(), "A::b");
        EXPECT_EQ(e.code(), 3);
        ++caught;
    }
    try {
        except::raiseKX("m", "A::b");
    } catch (const std::exception &e) {
        // Called without a code, raiseKX() leaves it at 0, so no code line follows the message.
        EXPECT_STREQ(e.what(), "struct except::KXExceptImpl\nA::b\nm\n");
        ++caught;
    }
    try {
        except::raiseKX("m", "A::b");
    } catch (const QException &) {
        ++caught;
    }
    try {
        except::LotusNotesExcept e;
        e.set("n", "lotus::X::y", 0);
        throw e;
    } catch (const except::PluginExcept &e) {
        // Caught as PluginExcept, the object still reports the name of its concrete class.
        EXPECT_EQ(e.name(), "struct except::LotusNotesExcept");
        ++caught;
    }
    // A try block that throws nothing would pass silently; the count proves that the four handlers
    // ran.
    EXPECT_EQ(caught, 4);
}

TEST(Exceptions, RaiseAndCloneKeepTheConcreteClass)
{
    const except::KXExceptImpl original = make("msg", "C::f", 5);
    const except::BaseException &base = original;

    bool concrete = false;
    try {
        // Called through the base, raise() must throw the dynamic type. A throw sliced down to
        // BaseException would miss the handler below and leave the test.
        base.raise();
    } catch (const except::KXExceptImpl &e) {
        concrete = e.message() == "msg" && e.code() == 5;
    }
    EXPECT_TRUE(concrete);

    // The caller owns the clone, hence the unique_ptr.
    std::unique_ptr<except::BaseException> copy(base.clone());
    ASSERT_TRUE(dynamic_cast<except::KXExceptImpl *>(copy.get()));
    EXPECT_STREQ(copy->what(), original.what());
    copy.reset();
    // The original is untouched by the clone's death.
    EXPECT_EQ(original.function(), "C::f");

    except::LotusNotesExcept lotus;
    lotus.set("x", "y", 1);
    // Here the virtual clone() is reached through QException, the interface Qt itself uses to
    // carry exceptions between threads.
    std::unique_ptr<QException> qcopy(static_cast<const QException &>(lotus).clone());
    EXPECT_TRUE(dynamic_cast<except::LotusNotesExcept *>(qcopy.get()));
}

TEST(Exceptions, CopiesHaveTheirOwnTextAfterWhat)
{
    except::KXExceptImpl a = make("first", "F::a", 0);
    // The pointer is kept while b is copied from a and then changed. If both shared one text
    // buffer, textA would show b's text or dangle.
    const char *textA = a.what();
    except::KXExceptImpl b(a);
    b.set("second", "F::b", 0);
    EXPECT_STREQ(b.what(), "struct except::KXExceptImpl\nF::b\nsecond\n");
    EXPECT_STREQ(textA, "struct except::KXExceptImpl\nF::a\nfirst\n");

    except::KXExceptImpl c;
    c.assign(b);
    EXPECT_EQ(c.name(), "struct except::KXExceptImpl");
    EXPECT_EQ(c.message(), "second");
}

TEST(Exceptions, ListExceptKeepsAtMost499Bytes)
{
    const std::string exact(499, 'a');
    // 499 bytes fit whole, while 700 are cut to the first 499. The std::string takes its copy
    // before the temporary exception dies at the end of the statement.
    EXPECT_EQ(std::string(lst::ListExcept(exact.c_str()).what()), exact);
    const std::string longer(700, 'b');
    EXPECT_EQ(std::string(lst::ListExcept(longer.c_str()).what()), std::string(499, 'b'));
    EXPECT_STREQ(lst::ListExcept().what(), "");

    try {
        lst::ListExcept("boom").raise();
        // Reached only if raise() returns instead of throwing.
        FAIL();
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "boom");
    }
}

TEST(Exceptions, TagsAreCaughtByValue)
{
    EXPECT_THROW(throw except::AbortExcept(), except::AbortExcept);
    EXPECT_THROW(throw except::TimeoutExcept(), except::TimeoutExcept);
}
