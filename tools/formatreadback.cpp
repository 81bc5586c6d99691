#include "formatreadback.h"

#include "runlengths.h"

#include <QColor>
#include <QTextBlock>
#include <QTextLayout>

namespace {
constexpr int stateProperty = QTextFormat::UserProperty;
}

PythonHighlighter::FormatMap FormatReadback::distinctFormats()
{
    PythonHighlighter::FormatMap map;
    for (int state = PythonHighlighter::State::NORMAL; state <= PythonHighlighter::State::COMMENT;
         ++state) {
        QTextCharFormat format;
        format.setProperty(stateProperty, state);
        format.setForeground(QColor::fromHsv(state * 40, 255, 160));
        map.insert(PythonHighlighter::State(state), format);
    }
    return map;
}

QList<int> FormatReadback::statesOf(const QTextBlock &block)
{
    QList<int> states(block.length() - 1, NoState);
    const QTextLayout *layout = block.layout();
    if (!layout)
        return states;
    for (const QTextLayout::FormatRange &range : layout->formats()) {
        const QVariant state = range.format.property(stateProperty);
        const int value = state.isValid() ? state.toInt() : NoState;
        for (int i = range.start; i < range.start + range.length && i < states.size(); ++i)
            states[i] = value;
    }
    return states;
}

QString FormatReadback::runsOf(const QTextBlock &block, QString (*nameOf)(int state))
{
    return runLengths(statesOf(block), nameOf);
}

QString FormatReadback::numberName(int state)
{
    return QString::number(state);
}
