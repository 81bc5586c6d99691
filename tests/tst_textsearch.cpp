// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "textsearch.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace Pysh;

// The searches, vectorised or not, against a plain loop: every length around
// the width of a vector, every start, and texts inside larger buffers whose
// units around them would be found if they were read.
class tst_TextSearch : public QObject
{
    Q_OBJECT

private slots:
    void indexOfAny();
    void indexOfOther();
    void indexOfText();
};

namespace {
qsizetype plainIndexOfAny(const char16_t *text, qsizetype length, qsizetype from,
                          const std::array<char16_t, 3> &units)
{
    for (qsizetype i = from; i < length; ++i) {
        if (std::find(units.begin(), units.end(), text[i]) != units.end())
            return i;
    }
    return -1;
}
} // namespace

void tst_TextSearch::indexOfAny()
{
    const std::array<char16_t, 3> units{u'#', u'\'', u'\\'};
    QRandomGenerator random(3);
    for (int round = 0; round < 200; ++round) {
        for (qsizetype length = 0; length <= 40; ++length) {
            // Guards of found units on both sides of the text.
            std::vector<char16_t> buffer(size_t(length) + 16, u'#');
            char16_t *const text = buffer.data() + 8;
            for (qsizetype i = 0; i < length; ++i)
                text[i] = random.bounded(8) == 0 ? units[size_t(random.bounded(3))] : u'a';
            for (qsizetype from = 0; from <= length + 2; ++from) {
                QCOMPARE(Pysh::indexOfAny(text, length, from, units),
                         plainIndexOfAny(text, length, from, units));
            }
        }
    }
}

void tst_TextSearch::indexOfOther()
{
    QRandomGenerator random(5);
    for (int round = 0; round < 200; ++round) {
        for (qsizetype length = 0; length <= 40; ++length) {
            // Spaces on both sides of the text, which must not be taken for
            // part of it.
            std::vector<char16_t> buffer(size_t(length) + 16, u' ');
            char16_t *const text = buffer.data() + 8;
            for (qsizetype i = 0; i < length; ++i)
                text[i] = random.bounded(4) == 0 ? u'x' : u' ';
            for (qsizetype from = 0; from <= length + 2; ++from) {
                qsizetype expected = std::min(from, length);
                while (expected < length && text[expected] == u' ')
                    ++expected;
                QCOMPARE(Pysh::indexOfOther(text, length, from, u' '), expected);
            }
        }
    }
}

void tst_TextSearch::indexOfText()
{
    const char16_t needle[] = u"'''";
    QRandomGenerator random(4);
    for (int round = 0; round < 500; ++round) {
        const qsizetype length = random.bounded(30);
        std::vector<char16_t> buffer(size_t(length) + 6, u'\'');
        char16_t *const text = buffer.data() + 3;
        for (qsizetype i = 0; i < length; ++i)
            text[i] = random.bounded(2) ? u'\'' : u'x';
        const QStringView view(text, length);
        for (qsizetype from = 0; from <= length; ++from)
            QCOMPARE(Pysh::indexOfText(text, length, from, needle, 3),
                     view.indexOf(QStringView(needle), from));
    }
}

QTEST_GUILESS_MAIN(tst_TextSearch)
#include "tst_textsearch.moc"
