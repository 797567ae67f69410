#pragma once

#include <QProxyStyle>

// The program's look over the platform's style: Alt pressed and released
// alone selects the menu bar, as on the desktop the operators came from.
class EstiloDuno : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
};
