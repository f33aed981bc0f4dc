#pragma once

// Texts as long as shops make them: a supplier's description pasted into a
// name, a run of Devanagari, a word without a blank.

#include <QString>
#include <QStringList>

namespace pelmar_test {

// `piece` again and again, cut at `characters` characters.
inline QString repeatedTo(const QString& piece, int characters)
{
    QString text;
    while (text.size() < characters)
        text += piece;
    return text.left(characters);
}

// The whole words of `words` again and again, one blank between them, until
// the text holds at least `letters` letters.
inline QString repeatedWords(const QString& words, int letters)
{
    QString text;
    int count = 0;
    while (count < letters) {
        for (const QString& word : words.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + word;
            count += int(word.size());
        }
    }
    return text;
}

// A Windows printer queue of 99 characters: a printer shared from another
// PC, as a network install names it.
inline QString longPrinterQueue()
{
    return QStringLiteral("\\\\BILLING-COUNTER-PC\\EPSON TM-T82X Receipt (Kitchen Station, Ground Floor) - Copy 2 "
                          "(redirected 13)");
}

// `characters` Devanagari characters without a blank: "दुकान" is five.
inline QString devanagariRun(int characters = 200)
{
    return repeatedTo(QStringLiteral("\u0926\u0941\u0915\u093E\u0928"), characters);
}

} // namespace pelmar_test
