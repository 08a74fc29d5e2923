#pragma once
// The "Advanced Search" side page of the file result page: fuzzy matching and its
// similarity, metadata, case sensitivity, direct search, search in the previous results,
// a date range, a size range, a file mask and the data cloud's AND/OR condition.

#include "gui/common/retranslatable.h"
#include "gui/results/searchoptions.h"

#include <QDate>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSlider;

// The page's form; the widgets carry these names as object names too.
struct AdvancedSearchPageUI
{
    QScrollArea *scrollArea = nullptr;
    QGroupBox *groupBox = nullptr;
    QCheckBox *chkFuzzy = nullptr;
    QPushButton *btnFuzzyMinus = nullptr;
    QSlider *hsldFuzzy = nullptr;
    QPushButton *btnFuzzyPlus = nullptr;
    QCheckBox *chkMetadata = nullptr;
    QCheckBox *chkCaseSensitive = nullptr;
    QCheckBox *chkDirectSearch = nullptr;
    QCheckBox *chkInResults = nullptr;
    QLabel *lbPreviousQuery = nullptr;
    QGroupBox *groupBox_3 = nullptr;
    QRadioButton *rbtUnknown = nullptr;
    QRadioButton *rbtLastMonth = nullptr;
    QRadioButton *rbtLastWeek = nullptr;
    QRadioButton *rbtChooseDateRange = nullptr;
    QLabel *lbDateSince = nullptr;
    QDateEdit *deSince = nullptr;
    QLabel *lbDateTo = nullptr;
    QDateEdit *deTo = nullptr;
    QGroupBox *groupBox_2 = nullptr;
    QRadioButton *rbtAnySize = nullptr;
    QRadioButton *rbtChooseSizeRange = nullptr;
    QLabel *lbSizeFrom = nullptr;
    QLineEdit *leSizeFrom = nullptr;
    QLabel *lbSizeTo = nullptr;
    QLineEdit *leSizeTo = nullptr;
    QComboBox *cmbSizeItem = nullptr;
    QGroupBox *groupBox_4 = nullptr;
    QCheckBox *chkUseFileMask = nullptr;
    QLineEdit *leFileMask = nullptr;
    QGroupBox *groupBox_5 = nullptr;
    QRadioButton *rbtDataCloudAND = nullptr;
    QRadioButton *rbtDataCloudOR = nullptr;
};

class AdvancedSearchPage : public QWidget, public QRetranslatable
{
    Q_OBJECT
public:
    explicit AdvancedSearchPage(QWidget *parent = nullptr);
    // Stores the data-cloud condition ("SEARCH_PARAMS/data_cloud_search_condition").
    ~AdvancedSearchPage() override;

    // Writes every field but the valid flag from the widgets; the dates of "Last week"
    // and "Last month" end on today.
    void searchOptions(searchOptionsRecord &record) const;
    void searchOptions(searchOptionsRecord &record, const QDate &today) const;

    bool isDirectSearch() const;
    bool isSearchInResults() const;
    void setDirectSearch(bool on);
    void setSearchInResults(bool on);
    void setDirectSearchEnabled(bool on);
    // chkInResults and lbPreviousQuery together.
    void setSearchInResultsEnabled(bool on);
    void setPreviousQuery(const QString &text);

    void retranslate() override;

    AdvancedSearchPageUI ui;

signals:
    // True while direct search or search in results is checked; sent only on change.
    void stateChanged(bool on);

private slots:
    void on_chkFuzzy_stateChanged(int state);
    void on_rbtChooseDateRange_toggled(bool on);
    void on_rbtChooseSizeRange_toggled(bool on);
    void on_chkDirectSearch_stateChanged(int state);
    void on_chkInResults_stateChanged(int state);
    void on_chkUseFileMask_stateChanged(int state);
    void fuzzySliderMoved(int value);
    void on_btnFuzzyMinus_clicked(bool checked);
    void on_btnFuzzyPlus_clicked(bool checked);

private:
    void buildForm();
    void updateFuzzyButtons();
    void reportState();

    bool m_reportedState = false;
};
