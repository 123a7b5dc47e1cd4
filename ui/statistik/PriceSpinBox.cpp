/*
 * An input for prices in cent with German number format, whose text drops the zeros at the end of
 * the decimals.
 */
#include "ui/statistik/PriceSpinBox.h"

PriceSpinBox::PriceSpinBox(QWidget* parent) : QDoubleSpinBox(parent)
{
    setLocale(QLocale(QLocale::German, QLocale::Germany));
    setDecimals(3);
    setRange(0, 999999.999);
    setSuffix(QStringLiteral(" Cent"));
}

QString PriceSpinBox::textFromValue(double value) const
{
    QString text = locale().toString(value, 'f', decimals());
    text.remove(locale().groupSeparator());
    const QString point = locale().decimalPoint();
    // Only decimals lose zeros, so "100" would stay whole. 1.9 goes from "1,900" to "1,9"; 2 goes
    // from "2,000" over "2," to "2".
    if (text.contains(point)) {
        while (text.endsWith(QLatin1Char('0'))) {
            text.chop(1);
        }
        if (text.endsWith(point)) {
            text.chop(point.size());
        }
    }
    return text;
}
