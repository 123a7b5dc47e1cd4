#pragma once

#include <QDoubleSpinBox>

// The price of a begun minute in cent, with up to three decimals, shown as entered: "1,9 Cent",
// not "1,900 Cent".
class PriceSpinBox : public QDoubleSpinBox
{
public:
    explicit PriceSpinBox(QWidget* parent = nullptr);

    QString textFromValue(double value) const override;
};
