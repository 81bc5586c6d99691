// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef REPLAYHIGHLIGHTER_H
#define REPLAYHIGHLIGHTER_H

#include <QList>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

#include <vector>

class QTextDocument;

namespace Pysh {

// The least any highlighter with a given output can cost: it replays a
// colouring recorded beforehand, one setFormat per run of equal format and the
// block state, without reading the text. Blocks are taken in document order,
// as a full colouring asks for them.
class ReplayHighlighter : public QSyntaxHighlighter
{
public:
    // The final output of a colouring: for every block its maximal runs of
    // one format, as read back from the block's layout, and its state.
    struct Colouring
    {
        struct Run
        {
            int start;
            int length;
            int format; // index into formats
        };
        QList<QTextCharFormat> formats;
        std::vector<Run> runs;
        std::vector<qsizetype> firstRun; // per block, and one past the last
        std::vector<int> states;

        static Colouring record(const QTextDocument &document);
        bool operator==(const Colouring &other) const;
        // FNV-1a over the runs, with formats numbered in order of appearance,
        // and the states: equal colourings with one format map have equal sums.
        quint32 checksum() const;
    };

    ReplayHighlighter(QTextDocument *document, const Colouring *colouring);

protected:
    void highlightBlock(const QString &text) override;

private:
    const Colouring *colouring;
    qsizetype nextBlock = 0;
};

} // namespace Pysh

#endif // REPLAYHIGHLIGHTER_H
