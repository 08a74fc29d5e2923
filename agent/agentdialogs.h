#pragma once
// The agent's small dialogs: the question about a file whose indexing ran past its
// index's time limit (with a countdown that answers by itself), the pop-up that shows a
// worker's message, and the filter that lets a click on a label toggle its check box.

#include <QDialog>
#include <QObject>
#include <QPixmap>
#include <QTimer>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QTextEdit;

class MouseFilterClick : public QObject
{
    Q_OBJECT
public:
    // parent: the check box a click toggles.
    explicit MouseFilterClick(QObject *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

class LargeFileIndexingQuery : public QDialog
{
    Q_OBJECT
public:
    enum Answer { IndexFile = 0, SkipFile = 1, NoAnswer = 2 };

    explicit LargeFileIndexingQuery(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    void setTimeLimit(int minutes) { m_timeLimit = minutes; }
    // The default button: index the file (true) or skip it.
    void setDefaultAnswer(bool indexFile);
    void setCountdown(int seconds) { m_countdown = seconds; }
    void setLocationText(const QString &text) { m_location = text; }
    // 1 when a button answered, 0 when the countdown ran out or the dialog was closed.
    int ask();
    // The texts of the question and the running countdown, without waiting (ask does
    // this first).
    void prepare();

    bool applyToAll() const;
    int answer() const { return m_answer; }
    QString countdownText() const;
    QString locationShown() const;

    // Milliseconds per countdown step for dialogs made from now on (1000; tests shorten it).
    static void setTickInterval(int ms);

public slots:
    void inc();
    void onAcceptButton();
    void onSkipButton();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showCountdown();

    QFrame *m_frame;
    QLabel *m_heading;
    QLabel *m_mainText;
    QLabel *m_explanation;
    QLabel *m_countdownLabel;
    QLabel *m_choose;
    QPushButton *m_skip;
    QPushButton *m_accept;
    QCheckBox *m_applyToAll;
    QLabel *m_applyToAllText;
    QTimer *m_timer;
    int m_countdown = 30;
    int m_timeLimit = 2;
    QString m_location;
    int m_answer = NoAnswer;
};

class QUserMessage : public QDialog
{
    Q_OBJECT
public:
    QUserMessage(const QString &text, const QString &title, const QPixmap &pixmap, QWidget *parent = nullptr);
    explicit QUserMessage(QWidget *parent = nullptr);
    ~QUserMessage() override;

    // Pop-ups that exist now; a closed one is deleted and gives its place back.
    static int liveCount();
    QString text() const;

    // Where the n-th live pop-up of size stands in area: position 0 stacks upwards from
    // the bottom right corner, 1 downwards from the top right; stacks that would leave the
    // area start again at the corner. A null point for other positions.
    static QPoint placement(int n, const QSize &size, const QRect &area, unsigned position);

private:
    void setUp();

    QLabel *m_iconView;
    QTextEdit *m_messageView;
};

// The standard information picture of message boxes.
QPixmap informationIconPixmap();
