#include "mail/htmltext.h"
#include "mail/stores/mailrecord.h"

#include <gtest/gtest.h>

// These run in a program without a GUI application, as the agent's workers and the
// command-line tools do.
TEST(HtmlText, BodiesBecomeTextWithoutAGuiApplication)
{
    EXPECT_EQ(htmlToPlainText("<html><head><title>T</title></head><body><p>Dear  Ann,</p>"
                              "<p>the <b>plan</b> &amp; the budget&#33;</p><div>Bye<br>Bob</div></body></html>"),
              "Dear Ann,\nthe plan & the budget!\nBye\nBob");
    // A plain body keeps its "<" and "&" and its line breaks.
    EXPECT_EQ(readableBodyText("if a < b && c\n  then   d"), "if a < b && c\nthen d");
}
