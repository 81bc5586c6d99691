// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "replayhighlighter.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

using namespace Pysh;

// Copies the colouring a highlighter left in a document, compares and sums such copies, and plays
// one back as a highlighter. record() flattens each block's layout formats into a single run
// array, and firstRun marks where a block's runs begin; the comparison, the checksum and
// highlightBlock() rely on that index. Playback keeps its place in nextBlock alone, and the
// Colouring is held by pointer, so it has to outlive the highlighter.
ReplayHighlighter::Colouring ReplayHighlighter::Colouring::record(const QTextDocument &document)
{
    Colouring colouring;
    std::vector<int> formatOf; // per code unit of a block; -1 where no range lies
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        colouring.firstRun.push_back(qsizetype(colouring.runs.size()));
        colouring.states.push_back(block.userState());

        // A block's length counts its separator, so an empty block has length 1 and leaves this
        // empty.
        formatOf.assign(size_t(block.length() - 1), -1);
        for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
            qsizetype index = colouring.formats.indexOf(range.format);
            if (index < 0) {
                index = colouring.formats.size();
                colouring.formats.append(range.format);
            }
            // Clips the range to the text; where ranges overlap, the later one wins.
            const int end = qMin(range.start + range.length, int(formatOf.size()));
            for (int i = qMax(range.start, 0); i < end; ++i)
                formatOf[size_t(i)] = int(index);
        }
        // Equal neighbours merge: {0, 0, -1, 1} gives the runs (0, 2, format 0) and (3, 1, format
        // 1).
        for (size_t start = 0; start < formatOf.size();) {
            size_t end = start + 1;
            while (end < formatOf.size() && formatOf[end] == formatOf[start])
                ++end;
            if (formatOf[start] >= 0)
                colouring.runs.push_back({int(start), int(end - start), formatOf[start]});
            start = end;
        }
    }
    // The closing entry gives the last block an end too.
    colouring.firstRun.push_back(qsizetype(colouring.runs.size()));
    return colouring;
}

bool ReplayHighlighter::Colouring::operator==(const Colouring &other) const
{
    if (states != other.states || firstRun != other.firstRun || runs.size() != other.runs.size())
        return false;
    for (size_t i = 0; i < runs.size(); ++i) {
        const Run &a = runs[i];
        const Run &b = other.runs[i];
        // Compares formats by value, as two recordings may number them differently.
        if (a.start != b.start || a.length != b.length
            || formats.at(a.format) != other.formats.at(b.format))
            return false;
    }
    return true;
}

quint32 ReplayHighlighter::Colouring::checksum() const
{
    quint32 hash = 2166136261u;
    // Mixes in 32 bits per step; state -1 enters as 0xffffffff, and the product wraps modulo 2^32.
    const auto add = [&hash](qint64 value) { hash = (hash ^ quint32(value)) * 16777619u; };
    for (size_t block = 0; block < states.size(); ++block) {
        add(states[block]);
        for (qsizetype r = firstRun[block]; r < firstRun[block + 1]; ++r) {
            add(runs[size_t(r)].start);
            add(runs[size_t(r)].length);
            add(runs[size_t(r)].format);
        }
    }
    return hash;
}

ReplayHighlighter::ReplayHighlighter(QTextDocument *document, const Colouring *colouring)
    : QSyntaxHighlighter(document), colouring(colouring)
{ }

void ReplayHighlighter::highlightBlock(const QString &)
{
    // Advances on every call, past the recorded blocks too.
    const qsizetype block = nextBlock++;
    if (size_t(block) >= colouring->states.size())
        return; // a second colouring: nothing recorded for it
    const qsizetype end = colouring->firstRun[size_t(block) + 1];
    for (qsizetype r = colouring->firstRun[size_t(block)]; r < end; ++r) {
        const Colouring::Run &run = colouring->runs[size_t(r)];
        setFormat(run.start, run.length, colouring->formats.at(run.format));
    }
    setCurrentBlockState(colouring->states[size_t(block)]);
}
