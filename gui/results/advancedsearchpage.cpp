/*
 * Builds the advanced search form in code and copies its state into a searchOptionsRecord. The
 * constructor creates the widgets, sets their texts, brings dependent controls into line with
 * their switches, and only then connects the slots by object name. From there on a switch enables
 * or disables its own fields, while direct search and search in results are merged into a single
 * stateChanged signal. Callers pull the options through searchOptions; of the choices made here,
 * only the AND/OR condition is kept in the user settings, read on construction and written on
 * destruction.
 */
#include "gui/results/advancedsearchpage.h"

#include "core/settingsfiles.h"
#include "gui/common/registrations.h"

#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {

const char kCloudConditionKey[] = "SEARCH_PARAMS/data_cloud_search_condition";

// Returns the widget with its own type, so creating, naming and storing fit in one expression. The
// names are not decoration: connectSlotsByName finds the widgets by them.
template <class W>
W *named(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// A size text as the record keeps it: the number truncated toward zero, 0 when empty or
// no number; out-of-range numbers are clamped instead of overflowing.
qint64 sizeOf(const QLineEdit *edit)
{
    bool ok = false;
    // Reads the number by the user's locale first, then in the plain C form. Under a German locale
    // "1,5" is taken by the first attempt and gives 1 after truncation.
    double value = QLocale().toDouble(edit->text(), &ok);
    if (!ok) {
        value = edit->text().toDouble(&ok);
        if (!ok)
            return 0;
    }
    // Infinity and NaN can come out of a successful parse, and converting them to an integer is
    // undefined.
    if (!std::isfinite(value))
        return 0;
    value = std::trunc(value);
    // The clamp must come before the cast: 9.2e18 lies just below the qint64 maximum of about
    // 9.22e18, so whatever passes both checks converts without overflow.
    if (value >= 9.2e18)
        return Q_INT64_C(9200000000000000000);
    if (value <= -9.2e18)
        return -Q_INT64_C(9200000000000000000);
    return static_cast<qint64>(value);
}

} // namespace

AdvancedSearchPage::AdvancedSearchPage(QWidget *parent) : QWidget(parent)
{
    // The widgets must exist before retranslate fills in their texts, and the unit box gets its
    // entries only there.
    buildForm();
    retranslate();

    // Stops negative numbers at the keyboard. A validator does not check text set by code, so
    // sizeOf still copes with any content.
    auto *sizeFrom = new QDoubleValidator(this);
    sizeFrom->setBottom(0);
    ui.leSizeFrom->setValidator(sizeFrom);
    auto *sizeTo = new QDoubleValidator(this);
    sizeTo->setBottom(0);
    ui.leSizeTo->setValidator(sizeTo);

    ui.deSince->setDate(QDate::currentDate());
    ui.deTo->setDate(QDate::currentDate());
    // The slots are not connected yet and an unchanged button would not signal later either, so
    // the handlers are called by hand to give the fields their starting state.
    on_rbtChooseDateRange_toggled(ui.rbtChooseDateRange->isChecked());
    on_rbtChooseSizeRange_toggled(ui.rbtChooseSizeRange->isChecked());
    ui.hsldFuzzy->setValue(50);
    // Puts the maximum at the left end in a left-to-right layout, beside the "-" button that
    // raises the value. Only the appearance turns round; value() still counts upwards in
    // similarity.
    ui.hsldFuzzy->setInvertedAppearance(true);
    on_chkFuzzy_stateChanged(ui.chkFuzzy->checkState());
    on_chkUseFileMask_stateChanged(ui.chkUseFileMask->checkState());
    ui.chkCaseSensitive->setEnabled(isCaseSensitiveSearchEnabled());

    // sliderMoved reports a drag, valueChanged any change of value, including those made by the
    // buttons or by code. A drag can raise both, which does no harm because the handler only
    // recomputes the button states.
    connect(ui.hsldFuzzy, &QSlider::sliderMoved, this, &AdvancedSearchPage::fuzzySliderMoved);
    connect(ui.hsldFuzzy, &QSlider::valueChanged, this, &AdvancedSearchPage::fuzzySliderMoved);
    // Links each slot named on_<object>_<signal> to the child of that object name. It must run
    // after buildForm, and renaming a widget or a slot on one side only breaks the link without a
    // compile error.
    QMetaObject::connectSlotsByName(this);

    SettingsPtr user = userSettings();
    const bool cloudAnd = user->value(QLatin1String(kCloudConditionKey), true).toBool();
    // A checked radio button in an exclusive group ignores setChecked(false). With a stored OR
    // this line therefore changes nothing, as buildForm checked AND, and the next line makes the
    // switch by checking OR.
    ui.rbtDataCloudAND->setChecked(cloudAnd);
    ui.rbtDataCloudOR->setChecked(!cloudAnd);
}

AdvancedSearchPage::~AdvancedSearchPage()
{
    // The child widgets are deleted by the base class after this body, so the button can still be
    // read here.
    SettingsPtr user = userSettings();
    user->setValue(QLatin1String(kCloudConditionKey), ui.rbtDataCloudAND->isChecked());
    user->sync();
}

void AdvancedSearchPage::buildForm()
{
    setObjectName(QStringLiteral("AdvancedSearchPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    ui.scrollArea = named(new QScrollArea(this), "scrollArea");
    ui.scrollArea->setMinimumSize(120, 120);
    ui.scrollArea->setWidgetResizable(true);
    ui.scrollArea->setFrameShape(QFrame::NoFrame);
    outer->addWidget(ui.scrollArea);

    auto *contents = named(new QWidget, "scrollAreaWidgetContents");
    auto *main = new QVBoxLayout(contents);
    main->setSpacing(6);
    main->setContentsMargins(11, 11, 11, 11);

    // Words and modes.
    ui.groupBox = named(new QGroupBox(contents), "groupBox");
    auto *g1 = new QVBoxLayout(ui.groupBox);
    g1->setSpacing(6);
    g1->setContentsMargins(11, 11, 11, 11);
    auto *fuzzyRow = new QHBoxLayout;
    fuzzyRow->setSpacing(6);
    ui.chkFuzzy = named(new QCheckBox(ui.groupBox), "chkFuzzy");
    ui.btnFuzzyMinus = named(new QPushButton(ui.groupBox), "btnFuzzyMinus");
    ui.hsldFuzzy = named(new QSlider(Qt::Horizontal, ui.groupBox), "hsldFuzzy");
    ui.btnFuzzyPlus = named(new QPushButton(ui.groupBox), "btnFuzzyPlus");
    for (QPushButton *b : {ui.btnFuzzyMinus, ui.btnFuzzyPlus})
        b->setMaximumWidth(24);
    ui.hsldFuzzy->setRange(0, 99);
    ui.hsldFuzzy->setPageStep(10);
    ui.hsldFuzzy->setTickPosition(QSlider::NoTicks);
    ui.hsldFuzzy->setMinimumWidth(190);
    ui.hsldFuzzy->setMaximumWidth(500);
    fuzzyRow->addWidget(ui.chkFuzzy);
    fuzzyRow->addWidget(ui.btnFuzzyMinus);
    fuzzyRow->addWidget(ui.hsldFuzzy);
    fuzzyRow->addWidget(ui.btnFuzzyPlus);
    fuzzyRow->addStretch();
    g1->addLayout(fuzzyRow);
    ui.chkMetadata = named(new QCheckBox(ui.groupBox), "chkMetadata");
    ui.chkCaseSensitive = named(new QCheckBox(ui.groupBox), "chkCaseSensitive");
    ui.chkDirectSearch = named(new QCheckBox(ui.groupBox), "chkDirectSearch");
    g1->addWidget(ui.chkMetadata);
    g1->addWidget(ui.chkCaseSensitive);
    g1->addWidget(ui.chkDirectSearch);
    auto *resultsRow = new QHBoxLayout;
    resultsRow->setSpacing(6);
    ui.chkInResults = named(new QCheckBox(ui.groupBox), "chkInResults");
    // Stays disabled until setSearchInResultsEnabled(true) is called.
    ui.chkInResults->setEnabled(false);
    ui.lbPreviousQuery = named(new QLabel(ui.groupBox), "lbPreviousQuery");
    QFont bold(QStringLiteral("MS Shell Dlg 2"), 8);
    bold.setBold(true);
    ui.lbPreviousQuery->setFont(bold);
    resultsRow->addWidget(ui.chkInResults);
    resultsRow->addWidget(ui.lbPreviousQuery, 1);
    g1->addLayout(resultsRow);
    main->addWidget(ui.groupBox);

    // Dates.
    ui.groupBox_3 = named(new QGroupBox(contents), "groupBox_3");
    auto *g3 = new QGridLayout(ui.groupBox_3);
    g3->setSpacing(6);
    g3->setContentsMargins(11, 11, 11, 11);
    // Radio buttons with the same parent exclude one another, so the group box as parent is what
    // keeps the date choice independent of the size and data cloud choices.
    ui.rbtUnknown = named(new QRadioButton(ui.groupBox_3), "rbtUnknown");
    ui.rbtLastMonth = named(new QRadioButton(ui.groupBox_3), "rbtLastMonth");
    ui.rbtLastWeek = named(new QRadioButton(ui.groupBox_3), "rbtLastWeek");
    ui.rbtChooseDateRange = named(new QRadioButton(ui.groupBox_3), "rbtChooseDateRange");
    ui.rbtUnknown->setChecked(true);
    ui.lbDateSince = named(new QLabel(ui.groupBox_3), "lbDateSince");
    ui.deSince = named(new QDateEdit(ui.groupBox_3), "deSince");
    ui.lbDateTo = named(new QLabel(ui.groupBox_3), "lbDateTo");
    ui.deTo = named(new QDateEdit(ui.groupBox_3), "deTo");
    ui.deSince->setCalendarPopup(true);
    ui.deTo->setCalendarPopup(true);
    g3->addWidget(ui.rbtUnknown, 0, 0, 1, 2);
    g3->addWidget(ui.rbtLastMonth, 1, 0, 1, 2);
    g3->addWidget(ui.rbtLastWeek, 2, 0, 1, 2);
    g3->addWidget(ui.rbtChooseDateRange, 3, 0, 1, 2);
    g3->addWidget(ui.lbDateSince, 4, 0);
    g3->addWidget(ui.deSince, 4, 1);
    g3->addWidget(ui.lbDateTo, 5, 0);
    g3->addWidget(ui.deTo, 5, 1);
    g3->setColumnStretch(1, 1);
    main->addWidget(ui.groupBox_3);

    // Sizes.
    ui.groupBox_2 = named(new QGroupBox(contents), "groupBox_2");
    auto *g2 = new QGridLayout(ui.groupBox_2);
    g2->setSpacing(6);
    g2->setContentsMargins(11, 11, 11, 11);
    ui.rbtAnySize = named(new QRadioButton(ui.groupBox_2), "rbtAnySize");
    ui.rbtChooseSizeRange = named(new QRadioButton(ui.groupBox_2), "rbtChooseSizeRange");
    ui.rbtAnySize->setChecked(true);
    ui.lbSizeFrom = named(new QLabel(ui.groupBox_2), "lbSizeFrom");
    ui.leSizeFrom = named(new QLineEdit(ui.groupBox_2), "leSizeFrom");
    ui.lbSizeTo = named(new QLabel(ui.groupBox_2), "lbSizeTo");
    ui.leSizeTo = named(new QLineEdit(ui.groupBox_2), "leSizeTo");
    ui.cmbSizeItem = named(new QComboBox(ui.groupBox_2), "cmbSizeItem");
    g2->addWidget(ui.rbtAnySize, 0, 0, 1, 3);
    g2->addWidget(ui.rbtChooseSizeRange, 1, 0, 1, 3);
    g2->addWidget(ui.lbSizeFrom, 2, 0);
    g2->addWidget(ui.leSizeFrom, 2, 1);
    g2->addWidget(ui.lbSizeTo, 3, 0);
    g2->addWidget(ui.leSizeTo, 3, 1);
    // Spans both limit rows, since one unit applies to the lower and the upper limit alike.
    g2->addWidget(ui.cmbSizeItem, 2, 2, 2, 1, Qt::AlignVCenter);
    g2->setColumnStretch(1, 1);
    main->addWidget(ui.groupBox_2);

    // File mask.
    ui.groupBox_4 = named(new QGroupBox(contents), "groupBox_4");
    auto *g4 = new QVBoxLayout(ui.groupBox_4);
    g4->setSpacing(6);
    g4->setContentsMargins(11, 11, 11, 11);
    ui.chkUseFileMask = named(new QCheckBox(ui.groupBox_4), "chkUseFileMask");
    ui.leFileMask = named(new QLineEdit(ui.groupBox_4), "leFileMask");
    g4->addWidget(ui.chkUseFileMask);
    g4->addWidget(ui.leFileMask);
    main->addWidget(ui.groupBox_4);

    // Data cloud.
    ui.groupBox_5 = named(new QGroupBox(contents), "groupBox_5");
    auto *g5 = new QHBoxLayout(ui.groupBox_5);
    g5->setSpacing(6);
    g5->setContentsMargins(11, 11, 11, 11);
    ui.rbtDataCloudAND = named(new QRadioButton(ui.groupBox_5), "rbtDataCloudAND");
    ui.rbtDataCloudOR = named(new QRadioButton(ui.groupBox_5), "rbtDataCloudOR");
    ui.rbtDataCloudAND->setChecked(true);
    g5->addWidget(ui.rbtDataCloudAND);
    g5->addWidget(ui.rbtDataCloudOR);
    g5->addStretch();
    main->addWidget(ui.groupBox_5);
    main->addStretch();

    // Hands the parentless contents widget over to the scroll area, which owns it from now on. Qt
    // wants its layout in place before this call, so it comes last.
    ui.scrollArea->setWidget(contents);
}

void AdvancedSearchPage::retranslate()
{
    // Hides QObject::tr inside this method, so the texts are looked up in the context
    // "AdvancedSearchPageUI" and not under the class name.
    auto tr = [](const char *text) { return QCoreApplication::translate("AdvancedSearchPageUI", text); };
    setWindowTitle(tr("AdvancedSearchPage"));
    ui.groupBox->setTitle(tr("Advanced Search"));
    ui.chkFuzzy->setText(tr("Fuzzy"));
    ui.btnFuzzyMinus->setText(tr("-"));
    ui.btnFuzzyPlus->setText(tr("+"));
    ui.chkMetadata->setText(tr("Search metadata"));
    ui.chkCaseSensitive->setText(tr("Case Sensitive"));
    ui.chkDirectSearch->setText(tr("Direct Search"));
    ui.chkInResults->setText(tr("Search in Results"));
    ui.groupBox_3->setTitle(tr("Date search"));
    ui.rbtUnknown->setText(tr("Unknown"));
    ui.rbtLastMonth->setText(tr("Last month"));
    ui.rbtLastWeek->setText(tr("Last week"));
    ui.rbtChooseDateRange->setText(tr("Choose range"));
    ui.lbDateSince->setText(tr("since"));
    ui.lbDateTo->setText(tr("to"));
    ui.groupBox_2->setTitle(tr("Size search"));
    ui.rbtAnySize->setText(tr("Any size"));
    ui.rbtChooseSizeRange->setText(tr("Choose range"));
    ui.lbSizeFrom->setText(tr("from"));
    ui.lbSizeTo->setText(tr("to"));
    // Without the clear a second call would add the units again. Refilling also sets the choice
    // back to the first entry, Kb.
    ui.cmbSizeItem->clear();
    // searchOptions picks the unit by index, so the order here must match its switch.
    ui.cmbSizeItem->addItems({tr("Kb"), tr("Mb"), tr("Gb")});
    ui.groupBox_4->setTitle(tr("Template for formats"));
    ui.chkUseFileMask->setText(tr("Use file mask"));
    ui.groupBox_5->setTitle(tr("Data Cloud select condition"));
    ui.rbtDataCloudAND->setText(tr("AND"));
    ui.rbtDataCloudOR->setText(tr("OR"));
}

void AdvancedSearchPage::searchOptions(searchOptionsRecord &record) const
{
    searchOptions(record, QDate::currentDate());
}

// Writes the options into the record, including values whose filter is switched off: a reader has
// to look at dateFilter, sizeFilter, fuzzy and useFileMask first. Direct search and search in
// results are not part of it; isDirectSearch and isSearchInResults answer for them. The relative
// date ranges are counted from the given day.
void AdvancedSearchPage::searchOptions(searchOptionsRecord &record, const QDate &today) const
{
    record.metadata = ui.chkMetadata->isChecked();
    record.caseSensitive = ui.chkCaseSensitive->isChecked();
    record.dateFilter = !ui.rbtUnknown->isChecked();
    // Seven days back: on the 15th the range starts on the 8th and ends on the 15th.
    if (ui.rbtLastWeek->isChecked()) {
        record.dateFrom = today.addDays(-7);
        record.dateTo = today;
    } else if (ui.rbtLastMonth->isChecked()) {
        // One calendar month back, not 30 days. A day the earlier month lacks becomes its last
        // day, so 31 March gives 28 or 29 February.
        record.dateFrom = today.addMonths(-1);
        record.dateTo = today;
    } else if (ui.rbtUnknown->isChecked()) {
        // Null dates clear whatever range a reused record still held.
        record.dateFrom = QDate();
        record.dateTo = QDate();
    } else {
        // One of the four buttons is always checked, so what remains here is the chosen range.
        record.dateFrom = ui.deSince->date();
        record.dateTo = ui.deTo->date();
    }
    record.sizeFilter = ui.rbtChooseSizeRange->isChecked();
    // The limits stay in the chosen unit and are not multiplied here. As fractions are cut off
    // before that, "1.5" with Mb gives a limit of 1 and a unit of 1048576.
    record.sizeFrom = sizeOf(ui.leSizeFrom);
    record.sizeTo = sizeOf(ui.leSizeTo);
    switch (ui.cmbSizeItem->currentIndex()) {
    case 0:
        record.sizeUnit = 1024;
        break;
    case 1:
        record.sizeUnit = 1048576;
        break;
    case 2:
        record.sizeUnit = 1073741824;
        break;
    // Reached when the box has no current entry (index -1); the limits then count as single bytes.
    default:
        record.sizeUnit = 1;
        break;
    }
    record.fuzzy = ui.chkFuzzy->isChecked();
    // The slider runs from 0 to 99, so the similarity lies between 0.0 and 0.99 and does not reach
    // 1.0; the starting position 50 gives 0.5.
    record.similarity = ui.hsldFuzzy->value() / 100.0;
    record.useFileMask = ui.chkUseFileMask->isChecked();
    record.fileMask = ui.leFileMask->text();
    record.dataCloudAnd = ui.rbtDataCloudAND->isChecked();
}

bool AdvancedSearchPage::isDirectSearch() const
{
    return ui.chkDirectSearch->isChecked();
}

bool AdvancedSearchPage::isSearchInResults() const
{
    return ui.chkInResults->isChecked();
}

// Ticking the box by code runs the same slot as a click, so this can emit stateChanged before it
// returns.
void AdvancedSearchPage::setDirectSearch(bool on)
{
    ui.chkDirectSearch->setChecked(on);
}

void AdvancedSearchPage::setSearchInResults(bool on)
{
    ui.chkInResults->setChecked(on);
}

// Changes only whether the user can reach the box. A tick stays, and isDirectSearch goes on
// reporting it.
void AdvancedSearchPage::setDirectSearchEnabled(bool on)
{
    ui.chkDirectSearch->setEnabled(on);
}

// The label with the previous query follows the box. As with direct search, a tick survives
// disabling.
void AdvancedSearchPage::setSearchInResultsEnabled(bool on)
{
    ui.chkInResults->setEnabled(on);
    ui.lbPreviousQuery->setEnabled(on);
}

void AdvancedSearchPage::setPreviousQuery(const QString &text)
{
    ui.lbPreviousQuery->setText(text);
}

void AdvancedSearchPage::on_chkFuzzy_stateChanged(int state)
{
    // Anything but a full check counts as off, a partial one included.
    const bool on = state == Qt::Checked;
    ui.hsldFuzzy->setEnabled(on);
    if (!on) {
        ui.btnFuzzyMinus->setEnabled(false);
        ui.btnFuzzyPlus->setEnabled(false);
        return;
    }
    // The buttons are not simply switched on with the slider: at an end of the range one of them
    // has to stay disabled.
    updateFuzzyButtons();
}

// Disabling keeps the dates, so they are back when the range is chosen again.
void AdvancedSearchPage::on_rbtChooseDateRange_toggled(bool on)
{
    ui.lbDateSince->setEnabled(on);
    ui.deSince->setEnabled(on);
    ui.lbDateTo->setEnabled(on);
    ui.deTo->setEnabled(on);
}

// The typed limits survive disabling too, and searchOptions still copies them; sizeFilter tells
// whether they count.
void AdvancedSearchPage::on_rbtChooseSizeRange_toggled(bool on)
{
    ui.lbSizeFrom->setEnabled(on);
    ui.leSizeFrom->setEnabled(on);
    ui.lbSizeTo->setEnabled(on);
    ui.leSizeTo->setEnabled(on);
    ui.cmbSizeItem->setEnabled(on);
}

void AdvancedSearchPage::on_chkDirectSearch_stateChanged(int)
{
    reportState();
}

void AdvancedSearchPage::on_chkInResults_stateChanged(int)
{
    reportState();
}

// Reports whether at least one of the two boxes is ticked, and only when that answer changes. From
// both clear, ticking the first emits true, ticking the second emits nothing, clearing one emits
// nothing, and clearing the last emits false.
void AdvancedSearchPage::reportState()
{
    const bool on = ui.chkDirectSearch->isChecked() || ui.chkInResults->isChecked();
    if (on == m_reportedState)
        return;
    // Stored before the signal goes out, so a receiver that toggles a box and comes back in here
    // compares with the current state.
    m_reportedState = on;
    emit stateChanged(on);
}

void AdvancedSearchPage::on_chkUseFileMask_stateChanged(int state)
{
    ui.leFileMask->setEnabled(state == Qt::Checked);
}

void AdvancedSearchPage::fuzzySliderMoved(int)
{
    // The value can also change by code while fuzzy search is off; without this check the buttons
    // would come alive beside a disabled slider.
    if (ui.chkFuzzy->isChecked())
        updateFuzzyButtons();
}

// "-" raises the similarity (less fuzzy) and "+" lowers it; each is enabled while it can
// still move the slider its way.
void AdvancedSearchPage::updateFuzzyButtons()
{
    const int v = ui.hsldFuzzy->value();
    // At 99 only "+" is left, at 0 only "-", and in between both work.
    ui.btnFuzzyMinus->setEnabled(v < ui.hsldFuzzy->maximum());
    ui.btnFuzzyPlus->setEnabled(v > ui.hsldFuzzy->minimum());
}

void AdvancedSearchPage::on_btnFuzzyMinus_clicked(bool)
{
    // Adds the page step of 10 and stops at the maximum: 50 becomes 60, 95 becomes 99. The
    // inverted appearance has no effect on this action.
    ui.hsldFuzzy->triggerAction(QAbstractSlider::SliderPageStepAdd);
    updateFuzzyButtons();
}

void AdvancedSearchPage::on_btnFuzzyPlus_clicked(bool)
{
    // Takes 10 off and stops at the minimum: 50 becomes 40, 5 becomes 0.
    ui.hsldFuzzy->triggerAction(QAbstractSlider::SliderPageStepSub);
    updateFuzzyButtons();
}
