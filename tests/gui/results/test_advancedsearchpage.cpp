// The advanced-search page: the option record it fills, its enabling rules, its state
// signal and the data-cloud condition kept across starts.
#include "gui/results/advancedsearchpage.h"

#include "core/settingsfiles.h"
#include "gui/common/registrations.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>

namespace {

// Empties the user's settings before and after each test, because the page both reads and writes
// them. The case-sensitivity setting is also cached in memory, so the cache is reset after each
// clearing; without that, a value from an earlier test would outlive the file it came from.
class AdvancedSearchPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SettingsPtr user = userSettings();
        user->clear();
        user->sync();
        resetCaseSensitiveSearchCache();
    }
    void TearDown() override
    {
        userSettings()->clear();
        userSettings()->sync();
        resetCaseSensitiveSearchCache();
    }
};

TEST_F(AdvancedSearchPageTest, DefaultsGiveHalfSimilarityAndNoConditions)
{
    AdvancedSearchPage page;
    searchOptionsRecord r;
    r.valid = true; // the page never writes it
    // The current day is passed in, so the results do not depend on the clock. With no date
    // condition chosen it has no effect and both dates stay null.
    page.searchOptions(r, QDate(2024, 3, 15));
    EXPECT_TRUE(r.valid);
    EXPECT_DOUBLE_EQ(r.similarity, 0.5);
    EXPECT_FALSE(r.fuzzy);
    EXPECT_FALSE(r.metadata);
    EXPECT_FALSE(r.caseSensitive);
    EXPECT_FALSE(r.dateFilter);
    EXPECT_TRUE(r.dateFrom.isNull());
    EXPECT_TRUE(r.dateTo.isNull());
    EXPECT_FALSE(r.sizeFilter);
    EXPECT_EQ(r.sizeFrom, 0);
    EXPECT_EQ(r.sizeTo, 0);
    // The unit is filled in even without a size condition: the first entry, 1024 bytes.
    EXPECT_EQ(r.sizeUnit, 1024);
    EXPECT_FALSE(r.useFileMask);
    EXPECT_TRUE(r.dataCloudAnd);
    // Fuzzy off: the slider and both buttons are disabled.
    EXPECT_FALSE(page.ui.hsldFuzzy->isEnabled());
    EXPECT_FALSE(page.ui.btnFuzzyMinus->isEnabled());
    EXPECT_FALSE(page.ui.btnFuzzyPlus->isEnabled());
    EXPECT_FALSE(page.ui.deSince->isEnabled());
    EXPECT_FALSE(page.ui.leSizeFrom->isEnabled());
    EXPECT_FALSE(page.ui.leFileMask->isEnabled());
    // Stays off until setSearchInResultsEnabled(true) is called, as the state test does.
    EXPECT_FALSE(page.ui.chkInResults->isEnabled());
    EXPECT_TRUE(page.ui.hsldFuzzy->invertedAppearance());
}

TEST_F(AdvancedSearchPageTest, DateChoicesEndOnTheInjectedToday)
{
    AdvancedSearchPage page;
    const QDate today(2024, 3, 15);
    // One week back from 15 March is 8 March, and one month back is 15 February. The unknown
    // choice means no date condition at all: the filter is off and both ends are null.
    const struct
    {
        QRadioButton *button;
        QDate from, to;
    } cases[] = {
        {page.ui.rbtLastWeek, QDate(2024, 3, 8), today},
        {page.ui.rbtLastMonth, QDate(2024, 2, 15), today},
        {page.ui.rbtUnknown, QDate(), QDate()},
    };
    for (const auto &c : cases) {
        c.button->setChecked(true);
        searchOptionsRecord r;
        page.searchOptions(r, today);
        EXPECT_EQ(r.dateFilter, c.button != page.ui.rbtUnknown) << c.button->objectName().toStdString();
        EXPECT_EQ(r.dateFrom, c.from) << c.button->objectName().toStdString();
        EXPECT_EQ(r.dateTo, c.to) << c.button->objectName().toStdString();
    }
    // A month back from 31 March stops at the end of February.
    page.ui.rbtLastMonth->setChecked(true);
    searchOptionsRecord r;
    page.searchOptions(r, QDate(2024, 3, 31));
    // February 2024 has 29 days, so the missing 31 February becomes the 29th.
    EXPECT_EQ(r.dateFrom, QDate(2024, 2, 29));

    // A chosen range takes both ends from the two date fields and ignores the day passed in.
    page.ui.rbtChooseDateRange->setChecked(true);
    EXPECT_TRUE(page.ui.deSince->isEnabled());
    EXPECT_TRUE(page.ui.lbDateTo->isEnabled());
    page.ui.deSince->setDate(QDate(2020, 1, 2));
    page.ui.deTo->setDate(QDate(2021, 5, 6));
    page.searchOptions(r, today);
    EXPECT_TRUE(r.dateFilter);
    EXPECT_EQ(r.dateFrom, QDate(2020, 1, 2));
    EXPECT_EQ(r.dateTo, QDate(2021, 5, 6));
}

TEST_F(AdvancedSearchPageTest, SizesAreTruncatedAndTheUnitFollowsTheChoice)
{
    AdvancedSearchPage page;
    page.ui.rbtChooseSizeRange->setChecked(true);
    EXPECT_TRUE(page.ui.cmbSizeItem->isEnabled());
    // The sizes are whole counts of the unit and are not multiplied by it: "3" with the second
    // unit stays 3 beside 1048576. Fractions are cut, so 1.9 gives 1 and 7.99 gives 7. Empty or
    // non-numeric text gives 0. A number beyond 64 bits, such as 1e30, is held at
    // 9200000000000000000, just below the largest qint64.
    const struct
    {
        QString from, to;
        int unitIndex;
        qint64 sizeFrom, sizeTo, unit;
    } cases[] = {
        {"1.9", "3", 1, 1, 3, 1048576},
        {"", "abc", 0, 0, 0, 1024},
        {"0", "12", 2, 0, 12, 1073741824},
        {"1e30", "7.99", 0, 9200000000000000000LL, 7, 1024},
    };
    for (const auto &c : cases) {
        // setText bypasses the validator, which is how text such as "abc" gets into the field
        // here.
        page.ui.leSizeFrom->setText(c.from);
        page.ui.leSizeTo->setText(c.to);
        page.ui.cmbSizeItem->setCurrentIndex(c.unitIndex);
        searchOptionsRecord r;
        page.searchOptions(r, QDate(2024, 3, 15));
        EXPECT_TRUE(r.sizeFilter);
        EXPECT_EQ(r.sizeFrom, c.sizeFrom) << c.from.toStdString();
        EXPECT_EQ(r.sizeTo, c.sizeTo) << c.to.toStdString();
        EXPECT_EQ(r.sizeUnit, c.unit);
    }
    // The validator keeps negative numbers out.
    QString minus = "-5";
    int pos = 0;
    EXPECT_NE(page.ui.leSizeFrom->validator()->validate(minus, pos), QValidator::Acceptable);

    // Retranslating refills the units and makes "Kb" current again.
    page.ui.cmbSizeItem->setCurrentIndex(2);
    page.retranslate();
    EXPECT_EQ(page.ui.cmbSizeItem->count(), 3);
    EXPECT_EQ(page.ui.cmbSizeItem->currentIndex(), 0);
}

TEST_F(AdvancedSearchPageTest, FuzzySliderAndButtons)
{
    AdvancedSearchPage page;
    page.ui.chkFuzzy->setChecked(true);
    EXPECT_TRUE(page.ui.hsldFuzzy->isEnabled());
    EXPECT_TRUE(page.ui.btnFuzzyMinus->isEnabled());
    EXPECT_TRUE(page.ui.btnFuzzyPlus->isEnabled());

    // "-" raises the similarity by a page step, "+" lowers it.
    page.ui.btnFuzzyMinus->click();
    EXPECT_EQ(page.ui.hsldFuzzy->value(), 60);
    page.ui.btnFuzzyPlus->click();
    page.ui.btnFuzzyPlus->click();
    EXPECT_EQ(page.ui.hsldFuzzy->value(), 40);

    // The similarity is the slider value divided by 100. At either end, the button that would go
    // further is off: "+" at 0 and "-" at 99.
    const struct
    {
        int value;
        double similarity;
        bool minusOn, plusOn;
    } cases[] = {{0, 0.0, true, false}, {99, 0.99, false, true}, {50, 0.5, true, true}};
    for (const auto &c : cases) {
        page.ui.hsldFuzzy->setValue(c.value);
        searchOptionsRecord r;
        page.searchOptions(r, QDate(2024, 3, 15));
        EXPECT_TRUE(r.fuzzy);
        EXPECT_DOUBLE_EQ(r.similarity, c.similarity);
        EXPECT_EQ(page.ui.btnFuzzyMinus->isEnabled(), c.minusOn) << c.value;
        EXPECT_EQ(page.ui.btnFuzzyPlus->isEnabled(), c.plusOn) << c.value;
    }
    page.ui.hsldFuzzy->setValue(95);
    page.ui.btnFuzzyMinus->click();
    // A step from 95 would reach 105; the slider stops at its maximum of 99.
    EXPECT_EQ(page.ui.hsldFuzzy->value(), 99);

    page.ui.chkFuzzy->setChecked(false);
    EXPECT_FALSE(page.ui.hsldFuzzy->isEnabled());
    EXPECT_FALSE(page.ui.btnFuzzyMinus->isEnabled());
    EXPECT_FALSE(page.ui.btnFuzzyPlus->isEnabled());
}

// The reported state is true while at least one of the two options, search in results or direct
// search, is on. The signal is emitted when that combined value changes, not at each click.
TEST_F(AdvancedSearchPageTest, StateSignalOnlyOnChange)
{
    AdvancedSearchPage page;
    QSignalSpy spy(&page, &AdvancedSearchPage::stateChanged);
    page.setSearchInResultsEnabled(true);
    EXPECT_TRUE(page.ui.lbPreviousQuery->isEnabled());
    page.setSearchInResults(true);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    page.setDirectSearch(true); // already reported true
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(page.isDirectSearch());
    EXPECT_TRUE(page.isSearchInResults());
    // Direct search is still on, so the combined state stays true and nothing is emitted.
    // Switching that off as well gives the second signal, with false.
    page.setSearchInResults(false);
    EXPECT_EQ(spy.count(), 1);
    page.setDirectSearch(false);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_FALSE(spy.at(1).at(0).toBool());

    page.setDirectSearchEnabled(false);
    EXPECT_FALSE(page.ui.chkDirectSearch->isEnabled());
    page.setPreviousQuery("tax && report");
    // Both ampersands must survive: in a label that treated them as a shortcut mark, "&&" would be
    // shown as a single one.
    EXPECT_EQ(page.ui.lbPreviousQuery->text(), "tax && report");
}

TEST_F(AdvancedSearchPageTest, CaseSensitiveFollowsTheSetting)
{
    {
        AdvancedSearchPage page;
        EXPECT_FALSE(page.ui.chkCaseSensitive->isEnabled());
        searchOptionsRecord r;
        page.searchOptions(r, QDate(2024, 3, 15));
        EXPECT_FALSE(r.caseSensitive);
    }
    userSettings()->setValue("PLUGINS/CaseSensitiveSearchEnabled", 1);
    // Needed after the change of the setting, since the first page has already caused the old
    // value to be cached. The second page is made afterwards and so picks up the new one.
    resetCaseSensitiveSearchCache();
    AdvancedSearchPage page;
    EXPECT_TRUE(page.ui.chkCaseSensitive->isEnabled());
    page.ui.chkCaseSensitive->setChecked(true);
    page.ui.chkMetadata->setChecked(true);
    page.ui.chkUseFileMask->setChecked(true);
    EXPECT_TRUE(page.ui.leFileMask->isEnabled());
    page.ui.leFileMask->setText("*.doc");
    searchOptionsRecord r;
    page.searchOptions(r, QDate(2024, 3, 15));
    EXPECT_TRUE(r.caseSensitive);
    EXPECT_TRUE(r.metadata);
    EXPECT_TRUE(r.useFileMask);
    EXPECT_EQ(r.fileMask, "*.doc");
}

TEST_F(AdvancedSearchPageTest, DataCloudConditionPersistsAcrossStarts)
{
    {
        AdvancedSearchPage page;
        EXPECT_TRUE(page.ui.rbtDataCloudAND->isChecked());
        page.ui.rbtDataCloudOR->setChecked(true);
    }
    // The settings object of the next start reads the file anew.
    QSettings file(userSettings()->fileName(), QSettings::IniFormat);
    EXPECT_EQ(file.value("SEARCH_PARAMS/data_cloud_search_condition").toBool(), false);
    {
        AdvancedSearchPage page;
        // Without a stored value the page starts with AND, as the first block shows, so OR being
        // checked here comes from what the first page saved.
        EXPECT_TRUE(page.ui.rbtDataCloudOR->isChecked());
        EXPECT_FALSE(page.ui.rbtDataCloudAND->isChecked());
        searchOptionsRecord r;
        page.searchOptions(r, QDate(2024, 3, 15));
        EXPECT_FALSE(r.dataCloudAnd);
        // Switching back is saved as well, which the third page confirms; the setting therefore
        // works in both directions.
        page.ui.rbtDataCloudAND->setChecked(true);
    }
    AdvancedSearchPage page;
    EXPECT_TRUE(page.ui.rbtDataCloudAND->isChecked());
}

} // namespace
