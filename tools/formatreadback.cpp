// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "formatreadback.h"

#include "colouringtext.h"

#include <QColor>
#include <QTextBlock>

using namespace Pysh;

namespace {
// The key under which distinctFormats() stores a State's number in a format and statesOf() finds
// it again, so both must use the same one.
constexpr int stateProperty = QTextFormat::UserProperty;
}

PythonHighlighter::FormatMap FormatReadback::distinctFormats()
{
    PythonHighlighter::FormatMap map;
    for (int state = 0; state < stateCount; ++state) {
        QTextCharFormat format;
        format.setProperty(stateProperty, state);
        // statesOf() goes by the property alone; the colour moves 40 degrees of hue per State, so
        // State 3 gets hue 120.
        format.setForeground(QColor::fromHsv(state * 40, 255, 160));
        map.insert(PythonHighlighter::State(state), format);
    }
    return map;
}

QList<int> FormatReadback::statesOf(const QTextBlock &block)
{
    return valuesOf(
            block,
            [](const QTextCharFormat &format) {
                // A format without the property gives an invalid QVariant, whose toInt() would be
                // 0 and pass for State 0.
                const QVariant state = format.property(stateProperty);
                return state.isValid() ? state.toInt() : NoState;
            },
            NoState);
}

QString FormatReadback::runsOf(const QTextBlock &block, QString (*nameOf)(int state))
{
    return runLengths(statesOf(block), nameOf);
}

QString FormatReadback::numberName(int state)
{
    return QString::number(state);
}
