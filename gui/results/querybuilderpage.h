#pragma once
// The "Query builder" side page: words by role (all of them, a phrase, any of them, none
// of them, weighted words, words near each other) turned into one query text.

#include "gui/common/retranslatable.h"
#include "skin/skinnedwidget.h"

class QDoubleValidator;
class QGroupBox;
class QIntValidator;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

struct QueryBuilderPageClass
{
    QScrollArea *scrollArea = nullptr;
    QGroupBox *groupBox = nullptr;
    QLabel *label = nullptr;
    QLineEdit *lineEdit_IncludeAll = nullptr;
    QLabel *label_2 = nullptr;
    QLineEdit *lineEdit_WholePhrase = nullptr;
    QLabel *label_3 = nullptr;
    QLineEdit *lineEdit_WordsToIncludeOneOrMoreOf = nullptr;
    QLabel *label_4 = nullptr;
    QLineEdit *lineEdit_WordsNotToIncludeAnyOf = nullptr;
    QGroupBox *groupBox_3 = nullptr;
    QLabel *label_5 = nullptr;
    QLineEdit *lineEdit_WordsToBoost = nullptr;
    QLabel *label_7 = nullptr;
    QLineEdit *lineEdit_BoostFactor = nullptr;
    QLabel *label_6 = nullptr;
    QLineEdit *lineEdit_WordsToBoostAgainst = nullptr;
    QGroupBox *groupBox_4 = nullptr;
    QLabel *label_8 = nullptr;
    QLineEdit *lineEdit_SpanQueryWords = nullptr;
    QLabel *label_9 = nullptr;
    QLineEdit *lineEdit_MaxSpanDistance = nullptr;
    QLabel *label_10 = nullptr;
    QPushButton *pushButton = nullptr;
    QPushButton *pushButton_SearchStart = nullptr;
};

class QueryBuilderPage : public QSkinnedPanel, public QRetranslatable
{
    Q_OBJECT
public:
    explicit QueryBuilderPage(QWidget *parent = nullptr);
    ~QueryBuilderPage() override;

    // Builds the query from the filled fields and emits it; an empty form emits nothing.
    void buildQuery();

    // Trims, folds white space and puts a backslash before the parser's special characters.
    static QString escapeQueryText(const QString &text);
    // The parts of text between single spaces, each with affix before (prefix) or after.
    static QString joinWords(const QString &text, const QString &affix, bool prefix);
    double boostFactor() const;
    int maxDistance() const;

    void retranslate() override;

    QueryBuilderPageClass ui;

signals:
    void searchStartRequested(const QString &query);

private slots:
    void on_pushButton_clicked();
    void on_pushButton_SearchStart_clicked();

private:
    void buildForm();

    QDoubleValidator *m_boostValidator = nullptr;
    QIntValidator *m_distanceValidator = nullptr;
};
