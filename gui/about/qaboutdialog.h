#pragma once
// The search program's about box: the logo, the build line and the libraries the
// program uses, each with its version, a link to its project page and its licence.

#include "core/thirdparty.h"

#include <QDialog>
#include <QUrl>

class QLabel;
class QPushButton;
class QTextBrowser;

class QAboutDialog : public QDialog
{
    Q_OBJECT
public:
    explicit QAboutDialog(QWidget *parent = nullptr);

    // The rich-text list: one line per component, "- name version, <link> (licence)".
    static QString componentList(const QList<trx::ThirdPartyComponent> &components);
    // The project page of a component; its Debian package page when we know no other.
    static QUrl projectPage(const trx::ThirdPartyComponent &component);

    QLabel *buildLabel() const { return m_build; }
    QTextBrowser *copyrights() const { return m_copyrights; }
    QPushButton *okButton() const { return m_ok; }

public slots:
    void txtCopyrights_onAnchorClicked(const QUrl &url);

private:
    QLabel *m_build = nullptr;
    QTextBrowser *m_copyrights = nullptr;
    QPushButton *m_ok = nullptr;
};
