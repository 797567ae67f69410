/*
 * Answers the Alt-key menu bar hint itself and leaves every other hint to the wrapped style.
 */
#include "EstiloDuno.h"

int EstiloDuno::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                          QStyleHintReturn *returnData) const
{
    if (hint == SH_MenuBar_AltKeyNavigation)
        return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
