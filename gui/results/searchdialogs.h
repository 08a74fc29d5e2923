#pragma once
// The small modal dialogs around a search started from the home panel: the refusal of
// a wrong date or size range, the advice after a search without results, and the
// question about checked folders that no working index covers.

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

// Tells the user that the date or size range of the advanced-search page is wrong.
// Its one button accepts (1); closing through the title bar rejects (0).
class QValidRangeDateSizeDlg : public QDialog
{
    Q_OBJECT
public:
    explicit QValidRangeDateSizeDlg(QWidget *parent = nullptr);
    QPushButton *okButton() const { return m_btnOk; }

public slots:
    void On_btnOk_Clicked(bool checked = false);

private:
    QPushButton *m_btnOk = nullptr;
};

// The advice shown when a search found nothing. The caller reads showFlag() after exec():
// 0 means the user unchecked "Always show this warning".
class QKXNoResultDialog : public QDialog
{
    Q_OBJECT
public:
    explicit QKXNoResultDialog(QWidget *parent = nullptr);
    // 1 until the box changes, then its last state: 0 unchecked, 2 checked.
    int showFlag() const { return m_showFlag; }
    QCheckBox *showBox() const { return m_chkShow; }
    QPushButton *okButton() const { return m_btnOK; }

public slots:
    void on_chkShow_stateChanged(int state);
    void on_btnOK_clicked();

private:
    int m_showFlag = 1;
    QCheckBox *m_chkShow = nullptr;
    QPushButton *m_btnOK = nullptr;
};

// Asks what to do with checked folders that are not indexed. Results: 3 search them
// directly, 2 cancel (also Escape and any other way of closing), 0 ignore them (the
// button with the focus, so Enter gives 0). 1, index them first, has no control.
class QFoldersTreeWindow : public QDialog
{
    Q_OBJECT
public:
    enum Result { Ignore = 0, Indexing = 1, Cancel = 2, DirectSearch = 3 };

    explicit QFoldersTreeWindow(QWidget *parent = nullptr);
    QPushButton *directSearchButton() const { return m_buttonDirectSearch; }
    QPushButton *cancelButton() const { return m_buttonCancel; }
    QPushButton *ignoreButton() const { return m_buttonIgnore; }

    // Every way of ending but the slots below gives Cancel.
    void done(int result) override;

public slots:
    void On_Direct_Search();
    void On_Indexing();
    void On_Cancel();
    void On_Ignore();

private:
    void finish(int result);

    QPushButton *m_buttonDirectSearch = nullptr;
    QPushButton *m_buttonCancel = nullptr;
    QPushButton *m_buttonIgnore = nullptr;
};
