/*
 * Lays out a form of word fields and turns what is typed there into one query string, sent out by
 * a signal. The constructor builds the widgets first, because the validators, the texts and the
 * slots connected by name all rely on them. On a search each filled field is escaped and wrapped
 * in its own operator syntax, and the pieces are joined with AND. The two numeric fields fall back
 * to defaults, which are written back into the form so that the user sees what was used.
 */
#include "gui/results/querybuilderpage.h"

#include <QCoreApplication>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Sets the object name and hands back the same pointer with its concrete type, so a widget can be
// created, named and stored in one expression.
template <class W>
W *named(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// Expects text that went through escapeQueryText, where tabs and runs of white space are already
// single spaces.
QStringList wordsOf(const QString &text)
{
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

QueryBuilderPage::QueryBuilderPage(QWidget *parent) : QSkinnedPanel(parent, parent, Qt::WindowFlags())
{
    buildForm();
    // The validators limit typing but still let a field be empty or half typed, so boostFactor()
    // and maxDistance() check the conversion again.
    m_boostValidator = new QDoubleValidator(this);
    m_boostValidator->setBottom(0);
    ui.lineEdit_BoostFactor->setValidator(m_boostValidator);
    m_distanceValidator = new QIntValidator(this);
    m_distanceValidator->setBottom(0);
    ui.lineEdit_MaxSpanDistance->setValidator(m_distanceValidator);
    retranslate();
    // Connects on_pushButton_clicked and on_pushButton_SearchStart_clicked by the object names of
    // the child widgets. It must come after buildForm(), and renaming a button or its slot on one
    // side only would silently drop the connection.
    QMetaObject::connectSlotsByName(this);
}

QueryBuilderPage::~QueryBuilderPage() = default;

void QueryBuilderPage::buildForm()
{
    setObjectName(QStringLiteral("QueryBuilderPage"));
    setMinimumSize(120, 120);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(6);
    ui.scrollArea = named(new QScrollArea(this), "scrollArea");
    // The contents follow the width of the view, but not below their own minimum of 400 by 354; in
    // a smaller page scroll bars appear.
    ui.scrollArea->setWidgetResizable(true);
    ui.scrollArea->setFrameShape(QFrame::NoFrame);
    outer->addWidget(ui.scrollArea, 1);

    // Created without a parent; setWidget() below hands it to the scroll area, which then owns it
    // and the group boxes in it.
    auto *contents = named(new QWidget, "scrollAreaWidgetContents");
    contents->setMinimumSize(400, 354);
    auto *main = new QVBoxLayout(contents);
    main->setSpacing(6);
    main->setContentsMargins(9, 9, 9, 9);

    auto edit = [](QWidget *parent, const char *name) {
        auto *e = named(new QLineEdit(parent), name);
        e->setMinimumSize(50, 20);
        return e;
    };
    auto label = [](QWidget *parent, const char *name) {
        auto *l = named(new QLabel(parent), name);
        l->setWordWrap(true);
        return l;
    };

    ui.groupBox = named(new QGroupBox(contents), "groupBox");
    auto *g1 = new QGridLayout(ui.groupBox);
    g1->setSpacing(6);
    ui.label = label(ui.groupBox, "label");
    ui.lineEdit_IncludeAll = edit(ui.groupBox, "lineEdit_IncludeAll");
    ui.label_2 = label(ui.groupBox, "label_2");
    ui.lineEdit_WholePhrase = edit(ui.groupBox, "lineEdit_WholePhrase");
    ui.label_3 = label(ui.groupBox, "label_3");
    ui.lineEdit_WordsToIncludeOneOrMoreOf = edit(ui.groupBox, "lineEdit_WordsToIncludeOneOrMoreOf");
    ui.label_4 = label(ui.groupBox, "label_4");
    ui.lineEdit_WordsNotToIncludeAnyOf = edit(ui.groupBox, "lineEdit_WordsNotToIncludeAnyOf");
    // The order of the pairs is the row order in the grid.
    const QList<QPair<QLabel *, QLineEdit *>> rows = {{ui.label, ui.lineEdit_IncludeAll},
                                                      {ui.label_2, ui.lineEdit_WholePhrase},
                                                      {ui.label_3, ui.lineEdit_WordsToIncludeOneOrMoreOf},
                                                      {ui.label_4, ui.lineEdit_WordsNotToIncludeAnyOf}};
    for (int i = 0; i < rows.size(); ++i) {
        rows.at(i).first->setMinimumWidth(70);
        g1->addWidget(rows.at(i).first, i, 0);
        g1->addWidget(rows.at(i).second, i, 1);
    }
    g1->setColumnStretch(1, 1);
    main->addWidget(ui.groupBox);

    ui.groupBox_3 = named(new QGroupBox(contents), "groupBox_3");
    auto *g3 = new QGridLayout(ui.groupBox_3);
    g3->setSpacing(6);
    ui.label_5 = label(ui.groupBox_3, "label_5");
    ui.lineEdit_WordsToBoost = edit(ui.groupBox_3, "lineEdit_WordsToBoost");
    ui.label_7 = label(ui.groupBox_3, "label_7");
    ui.lineEdit_BoostFactor = edit(ui.groupBox_3, "lineEdit_BoostFactor");
    ui.lineEdit_BoostFactor->setMaximumWidth(40);
    ui.label_6 = label(ui.groupBox_3, "label_6");
    ui.lineEdit_WordsToBoostAgainst = edit(ui.groupBox_3, "lineEdit_WordsToBoostAgainst");
    // The first row reads as a sentence around its fields: label, words, "are", factor. The second
    // label carries on that sentence across all four columns, with the words to compare against
    // below it.
    g3->addWidget(ui.label_5, 0, 0);
    g3->addWidget(ui.lineEdit_WordsToBoost, 0, 1);
    g3->addWidget(ui.label_7, 0, 2);
    g3->addWidget(ui.lineEdit_BoostFactor, 0, 3);
    g3->addWidget(ui.label_6, 1, 0, 1, 4);
    g3->addWidget(ui.lineEdit_WordsToBoostAgainst, 2, 0, 1, 4);
    g3->setColumnStretch(1, 1);
    main->addWidget(ui.groupBox_3);

    ui.groupBox_4 = named(new QGroupBox(contents), "groupBox_4");
    auto *g4 = new QGridLayout(ui.groupBox_4);
    g4->setSpacing(6);
    ui.label_8 = label(ui.groupBox_4, "label_8");
    ui.lineEdit_SpanQueryWords = edit(ui.groupBox_4, "lineEdit_SpanQueryWords");
    ui.label_9 = label(ui.groupBox_4, "label_9");
    ui.lineEdit_MaxSpanDistance = edit(ui.groupBox_4, "lineEdit_MaxSpanDistance");
    ui.lineEdit_MaxSpanDistance->setMaximumWidth(40);
    ui.label_10 = label(ui.groupBox_4, "label_10");
    g4->addWidget(ui.label_8, 0, 0);
    g4->addWidget(ui.lineEdit_SpanQueryWords, 0, 1, 1, 3);
    g4->addWidget(ui.label_9, 1, 0);
    g4->addWidget(ui.lineEdit_MaxSpanDistance, 1, 1);
    g4->addWidget(ui.label_10, 1, 2);
    // Column 3 holds nothing in the second row and takes the spare width, so the narrow distance
    // field stays next to its labels.
    g4->setColumnStretch(3, 1);
    main->addWidget(ui.groupBox_4);
    main->addStretch();

    ui.scrollArea->setWidget(contents);

    // The buttons sit in the outer layout, below the scroll area, and so stay in view while the
    // form scrolls.
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(9, 0, 9, 9);
    ui.pushButton = named(new QPushButton(this), "pushButton");
    ui.pushButton_SearchStart = named(new QPushButton(this), "pushButton_SearchStart");
    buttons->addStretch();
    buttons->addWidget(ui.pushButton);
    buttons->addWidget(ui.pushButton_SearchStart);
    buttons->addStretch();
    outer->addLayout(buttons);
}

// Sets texts only and creates nothing, so it can run again after a language change. The
// translation context is "QueryBuilderPageClass", not the name of this class.
void QueryBuilderPage::retranslate()
{
    auto tr = [](const char *text) { return QCoreApplication::translate("QueryBuilderPageClass", text); };
    setWindowTitle(tr("QueryBuilderPage"));
    ui.groupBox->setTitle(tr("Boolean operators"));
    ui.label->setText(tr("all these words:"));
    ui.label_2->setText(tr("this exact wording or phrase:"));
    ui.label_3->setText(tr("one or more of these words:"));
    ui.label_4->setText(tr("not including any of these words:"));
    ui.groupBox_3->setTitle(tr("Boosting a term"));
    ui.label_5->setText(tr("Weights of terms "));
    ui.label_7->setText(tr("are"));
    ui.label_6->setText(tr("times as many as weights of these terms:"));
    ui.groupBox_4->setTitle(tr("Proximity search"));
    ui.label_8->setText(tr("Terms"));
    ui.label_9->setText(tr("Max distance"));
    ui.label_10->setText(tr("terms long"));
    ui.pushButton->setText(tr("Clear"));
    ui.pushButton_SearchStart->setText(tr("Search"));
}

QString QueryBuilderPage::escapeQueryText(const QString &text)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    static const QRegularExpression special(QStringLiteral("([+\\-&|!(){}\\[\\]^\\\\\"~*?:])"));
    QString out = text.trimmed();
    out.replace(spaces, QStringLiteral(" "));
    // The replacement is two backslashes and a 1: the first backslash is kept as text, the second
    // forms the reference to the captured character. Thus "c++ (x)" becomes "c\+\+ \(x\)".
    out.replace(special, QStringLiteral("\\\\1"));
    return out;
}

// With affix "^2" and prefix false, "red fox" becomes "red^2 fox^2". Empty parts are kept and get
// the affix too, so the text should have single spaces between its words.
QString QueryBuilderPage::joinWords(const QString &text, const QString &affix, bool prefix)
{
    QStringList parts = text.split(QLatin1Char(' '));
    for (QString &p : parts)
        p = prefix ? affix + p : p + affix;
    return parts.join(QLatin1Char(' '));
}

// Tries the user's locale first, so "1,5" is read as 1.5 where the comma is the decimal sign, then
// the plain form with a point. Empty or unreadable text gives 0, which buildQuery() takes as "not
// set".
double QueryBuilderPage::boostFactor() const
{
    const QString t = ui.lineEdit_BoostFactor->text();
    bool ok = false;
    double v = QLocale().toDouble(t, &ok);
    if (!ok)
        v = t.toDouble(&ok);
    return ok ? v : 0.0;
}

int QueryBuilderPage::maxDistance() const
{
    bool ok = false;
    const int v = ui.lineEdit_MaxSpanDistance->text().toInt(&ok);
    return ok ? v : 0;
}

void QueryBuilderPage::buildQuery()
{
    QStringList parts;
    // Bare words in brackets form one group, so the AND that joins the parts applies to the group
    // as a whole: "red fox" gives "(red fox)".
    const QString any = ui.lineEdit_WordsToIncludeOneOrMoreOf->text();
    if (!any.isEmpty())
        parts << QStringLiteral("(%1)").arg(escapeQueryText(any));
    const QString all = ui.lineEdit_IncludeAll->text();
    if (!all.isEmpty())
        parts << wordsOf(escapeQueryText(all)).join(QStringLiteral(" AND "));
    const QString none = ui.lineEdit_WordsNotToIncludeAnyOf->text();
    // Each word gets its own NOT: "red fox" gives "NOT red AND NOT fox".
    if (!none.isEmpty())
        parts << QStringLiteral("NOT %1").arg(wordsOf(escapeQueryText(none)).join(QStringLiteral(" AND NOT ")));
    const QString phrase = ui.lineEdit_WholePhrase->text();
    if (!phrase.isEmpty())
        parts << QStringLiteral("\"%1\"").arg(escapeQueryText(phrase));
    const QString boost = ui.lineEdit_WordsToBoost->text();
    const QString against = ui.lineEdit_WordsToBoostAgainst->text();
    // A boost is relative, so it needs both fields; with one of them empty the other is ignored.
    if (!boost.isEmpty() && !against.isEmpty()) {
        double factor = boostFactor();
        if (factor == 0.0) {
            factor = 1.0;
            ui.lineEdit_BoostFactor->setText(QStringLiteral("1.0"));
        }
        // QString::number() writes a decimal point whatever the locale. With a factor of 1.5,
        // "red" against "fox" gives "(red^1.5 fox)".
        const QString suffix = QStringLiteral("^") + QString::number(factor, 'g', 6);
        parts << QStringLiteral("(%1 %2)").arg(joinWords(escapeQueryText(boost), suffix, false),
                                               escapeQueryText(against));
    }
    const QString span = ui.lineEdit_SpanQueryWords->text();
    if (!span.isEmpty()) {
        const int distance = maxDistance();
        const QString escaped = escapeQueryText(span);
        // A distance needs two words or more, so a single word goes in plain. With a distance of
        // 3, "red fox" gives "\"red fox\"~3", the quotes being part of the query.
        if (wordsOf(escaped).size() < 2)
            parts << escaped;
        else
            parts << QStringLiteral("\"%1\"~%2").arg(escaped).arg(distance);
        if (distance == 0)
            ui.lineEdit_MaxSpanDistance->setText(QStringLiteral("0"));
    }
    if (parts.isEmpty())
        return;
    // For example, "red fox" in the all-words field and "dog" in the excluded one send "red AND
    // fox AND NOT dog".
    emit searchStartRequested(parts.join(QStringLiteral(" AND ")));
}

// Empties the fields, including defaults written back by an earlier search; it emits no search.
void QueryBuilderPage::on_pushButton_clicked()
{
    for (QLineEdit *e : {ui.lineEdit_IncludeAll, ui.lineEdit_WholePhrase, ui.lineEdit_WordsToIncludeOneOrMoreOf,
                         ui.lineEdit_WordsNotToIncludeAnyOf, ui.lineEdit_WordsToBoost, ui.lineEdit_BoostFactor,
                         ui.lineEdit_WordsToBoostAgainst, ui.lineEdit_SpanQueryWords, ui.lineEdit_MaxSpanDistance})
        e->clear();
}

void QueryBuilderPage::on_pushButton_SearchStart_clicked()
{
    buildQuery();
}
