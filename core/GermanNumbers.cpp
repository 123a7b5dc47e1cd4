#include "core/GermanNumbers.h"

#include <QLocale>

QString countText(qint64 count)
{
    // German whatever the user's regional settings: the program's texts are German.
    return QLocale(QLocale::German, QLocale::Germany).toString(count);
}
