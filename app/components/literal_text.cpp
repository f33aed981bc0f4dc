/*
 * Doubles ampersands in a copy, leaving the caller's string untouched.
 */
#include "components/literal_text.h"

QString literalButtonText(const QString& text)
{
    return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}
