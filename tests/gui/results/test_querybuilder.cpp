// The query builder: fields by role turned into one query text.
#include "gui/results/querybuilderpage.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// The case tables fill this by position with nine strings in this order. As every member is a
// QString, a member added or moved in the middle would shift the rows without a compiler error.
struct Fields
{
    QString all, phrase, any, none, boost, factor, against, span, distance;
};

// Writes all nine fields, the empty ones too, so a page filled a second time keeps nothing of the
// first. The proximity check at the end of BlankAndHalfFilledFields relies on that.
void fill(QueryBuilderPage &page, const Fields &f)
{
    page.ui.lineEdit_IncludeAll->setText(f.all);
    page.ui.lineEdit_WholePhrase->setText(f.phrase);
    page.ui.lineEdit_WordsToIncludeOneOrMoreOf->setText(f.any);
    page.ui.lineEdit_WordsNotToIncludeAnyOf->setText(f.none);
    page.ui.lineEdit_WordsToBoost->setText(f.boost);
    page.ui.lineEdit_BoostFactor->setText(f.factor);
    page.ui.lineEdit_WordsToBoostAgainst->setText(f.against);
    page.ui.lineEdit_SpanQueryWords->setText(f.span);
    page.ui.lineEdit_MaxSpanDistance->setText(f.distance);
}

// Goes through the search button, so its connection is tested along with the text. The
// "everything" row fixes the order of the parts, which is not that of the form: any, all, none,
// phrase, boost, near, joined by AND.
TEST(QueryBuilder, WorkedExamples)
{
    const struct
    {
        const char *name;
        Fields fields;
        QString query;
        // What the factor field holds after the build. An empty factor counts as 1 in the query,
        // "budget^1", and is written back to the field as "1.0".
        QString factorAfter;
    } cases[] = {
        {"all", {"tax report", "", "", "", "", "", "", "", ""}, "tax AND report", ""},
        {"phrase", {"", "annual plan", "", "", "", "", "", "", ""}, "\"annual plan\"", ""},
        {"any", {"", "", "pdf doc", "", "", "", "", "", ""}, "(pdf doc)", ""},
        {"none", {"", "", "", "memo old", "", "", "", "", ""}, "NOT memo AND NOT old", ""},
        {"boost", {"", "", "", "", "budget", "2", "plan", "", ""}, "(budget^2 plan)", "2"},
        {"boost, no factor", {"", "", "", "", "budget", "", "plan", "", ""}, "(budget^1 plan)", "1.0"},
        {"near", {"", "", "", "", "", "", "", "sales growth", "3"}, "\"sales growth\"~3", ""},
        {"near, one term", {"", "", "", "", "", "", "", "sales", "3"}, "sales", ""},
        {"escaped", {"c++ (beta)", "", "", "", "", "", "", "", ""}, "c\\+\\+ AND \\(beta\\)", ""},
        {"everything",
         {"tax report", "annual plan", "pdf doc", "memo old", "budget", "2", "plan", "sales growth", "3"},
         "(pdf doc) AND tax AND report AND NOT memo AND NOT old AND \"annual plan\" AND (budget^2 plan) AND "
         "\"sales growth\"~3",
         "2"},
    };
    for (const auto &c : cases) {
        QueryBuilderPage page;
        QSignalSpy spy(&page, &QueryBuilderPage::searchStartRequested);
        fill(page, c.fields);
        page.ui.pushButton_SearchStart->click();
        // Fatal, since the next line reads the first emission and there must be one.
        ASSERT_EQ(spy.count(), 1) << c.name;
        EXPECT_EQ(spy.at(0).at(0).toString(), c.query) << c.name;
        EXPECT_EQ(page.ui.lineEdit_BoostFactor->text(), c.factorAfter) << c.name;
    }
}

// A field of spaces is not an empty one: it still adds its part. Two spaces in "any" give "()",
// and one space in "all" beside "a" in "any" gives "(a) AND " with nothing after it. The boost
// part, in contrast, needs both of its word lists and drops out whole if either is empty.
TEST(QueryBuilder, BlankAndHalfFilledFields)
{
    const struct
    {
        const char *name;
        Fields fields;
        QString query;
    } cases[] = {
        {"spaces in any", {"", "", "  ", "", "", "", "", "", ""}, "()"},
        {"spaces in none", {"", "", "", "  ", "", "", "", "", ""}, "NOT "},
        {"spaces in phrase", {"", " ", "", "", "", "", "", "", ""}, "\"\""},
        {"spaces in all, then any", {" ", "", "a", "", "", "", "", "", ""}, "(a) AND "},
        {"boost without against", {"x", "", "", "", "budget", "2", "", "", ""}, "x"},
        {"against without boost", {"x", "", "", "", "", "", "plan", "", ""}, "x"},
        {"factor 1.5, two words", {"", "", "", "", "a b", "1.5", "c", "", ""}, "(a^1.5 b^1.5 c)"},
        {"white space folded", {"  tax \t  report ", "", "", "", "", "", "", "", ""}, "tax AND report"},
        {"every special character", {"", "+-&|!(){}[]^\\\"~*?:", "", "", "", "", "", "", ""},
         "\"\\+\\-\\&\\|\\!\\(\\)\\{\\}\\[\\]\\^\\\\\\\"\\~\\*\\?\\:\""},
    };
    for (const auto &c : cases) {
        QueryBuilderPage page;
        QSignalSpy spy(&page, &QueryBuilderPage::searchStartRequested);
        fill(page, c.fields);
        page.buildQuery();
        ASSERT_EQ(spy.count(), 1) << c.name;
        EXPECT_EQ(spy.at(0).at(0).toString(), c.query) << c.name;
    }
    // The factor field stays as it was when the boost part is left out.
    QueryBuilderPage page;
    fill(page, {"x", "", "", "", "budget", "", "", "", ""});
    page.buildQuery();
    EXPECT_EQ(page.ui.lineEdit_BoostFactor->text(), "");
    // A proximity part without a distance writes 0 into the distance field.
    fill(page, {"", "", "", "", "", "", "", "sales growth", ""});
    // Made only now, so the build for the factor check above is not counted and the single
    // emission belongs to the proximity query.
    QSignalSpy spy(&page, &QueryBuilderPage::searchStartRequested);
    page.buildQuery();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), "\"sales growth\"~0");
    EXPECT_EQ(page.ui.lineEdit_MaxSpanDistance->text(), "0");
}

TEST(QueryBuilder, EmptyFormAndClearEmitNothing)
{
    QueryBuilderPage page;
    QSignalSpy spy(&page, &QueryBuilderPage::searchStartRequested);
    page.ui.pushButton_SearchStart->click();
    EXPECT_EQ(spy.count(), 0);
    // Every field gets a text, so that a field the clear button forgets shows up in the loop
    // below.
    fill(page, {"a", "b", "c", "d", "e", "2", "f", "g", "3"});
    page.ui.pushButton->click();
    EXPECT_EQ(spy.count(), 0);
    for (QLineEdit *e : page.findChildren<QLineEdit *>())
        EXPECT_TRUE(e->text().isEmpty()) << e->objectName().toStdString();
    page.buildQuery();
    EXPECT_EQ(spy.count(), 0);
}

// The text is split at each single space, and the mark goes before a word if the last argument is
// true, after it if false. "a  b" thus has three parts, "a", "" and "b", and gives "+a + +b"; an
// empty text is one empty part and gives the bare mark. Folding of white space is not done here,
// though a built query shows it folded.
TEST(QueryBuilder, JoinWordsKeepsEmptyParts)
{
    EXPECT_EQ(QueryBuilderPage::joinWords("a b", "^2", false), "a^2 b^2");
    EXPECT_EQ(QueryBuilderPage::joinWords("a  b", "+", true), "+a + +b");
    EXPECT_EQ(QueryBuilderPage::joinWords("", "^2", false), "^2");
}

} // namespace
