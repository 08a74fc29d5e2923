/*
 * Keeps trx_pictures linked and registered even when it sits in a static library.
 */
#include "skin/skinpictures.h"

#include <QtGlobal>

void initSkinPictures()
{
    Q_INIT_RESOURCE(trx_pictures);
}
