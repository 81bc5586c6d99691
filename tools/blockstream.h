// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef BLOCKSTREAM_H
#define BLOCKSTREAM_H

#include "blockcolourer.h"

#include <QString>
#include <QStringView>

#include <functional>

namespace Pysh {

// The engine streamed: a text taken piece by piece as it is read, split into
// blocks exactly as QTextDocument::setPlainText() splits it, each block
// coloured as soon as it is complete, from the state the block before it
// ended in, as the highlighter colours a document. A line feed, a carriage
// return, the pair of the two, U+2029 and the toolkit's frame marks U+FDD0
// and U+FDD1 each end a block; U+2028 stays inside one. What is held at a
// time is the block not yet complete and the engine's buffers for one block,
// never the text before it.
class BlockStream
{
public:
    struct Block
    {
        qsizetype number;
        QStringView text;
        // What ended it; empty for the last block of the text.
        QStringView lineEnd;
        const BlockColourer::Colouring &colouring;
    };
    using Sink = std::function<void(const Block &)>;

    // The colourer must outlive the stream.
    explicit BlockStream(const BlockColourer &colourer);

    // The next piece of the text: each block it completes goes to sink.
    void append(QStringView text, const Sink &sink);
    // The text ends: its last block, maybe empty, goes to sink, and the
    // stream is ready for a text of its own.
    void finish(const Sink &sink);

    // The length so far of the block not yet complete.
    qsizetype pendingSize() const { return pending.size(); }

private:
    void emitBlock(QStringView text, QStringView lineEnd, const Sink &sink);

    const BlockColourer &colourer;
    BlockColourer::Colouring colouring;
    QString pending;
    // A carriage return ended the last piece: a line feed may follow.
    bool pendingReturn = false;
    qsizetype number = 0;
    BlockState state = BlockState::Unset;
};

} // namespace Pysh

#endif // BLOCKSTREAM_H
