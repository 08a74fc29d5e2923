#pragma once
// The skin and language record that the main window owns and hands to its home panel.

#include <QString>
#include <QStringList>

struct QKXHomeMainWindowSkinnedPartConfig
{
    QStringList skins; // skin folder names, "SKINS/skinlist" of config/config.ini
    qint32 currentSkin = 0;
    QString language; // interface language code, such as "en"
};
