// faultmail: started by a crashed program with the bare names of its crash files.
#include "faultmail/faultmail.h"
#include "faultmail/reportfiles.h"

#include <QApplication>

#include <clocale>

int main(int argc, char **argv)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    QApplication app(argc, argv);
    faultmail dialog(QCoreApplication::arguments().mid(1),
                     fm::settingsPathFor(QCoreApplication::applicationFilePath()));
    dialog.show();
    return app.exec();
}
