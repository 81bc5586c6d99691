// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "blockstream.h"

using namespace Pysh;

namespace {
// Cuts text arriving in arbitrary pieces into blocks and colours each from the state the one
// before it left. append() keeps the unfinished tail in pending; finish() flushes it and resets
// the stream. Both emit through emitBlock(), which carries state and number forward.
const QString returnAndFeed = QStringLiteral("\r\n");

bool endsBlock(char16_t unit)
{
    switch (unit) {
    case u'\n':
    case u'\r':
    case QChar::ParagraphSeparator:
    case 0xfdd0: // the toolkit's beginning of a frame
    case 0xfdd1: // and its end
        return true;
    default:
        return false;
    }
}
} // namespace

BlockStream::BlockStream(const BlockColourer &colourer) : colourer(colourer) { }

void BlockStream::append(QStringView text, const Sink &sink)
{
    qsizetype start = 0;
    // A carriage return held back from the last piece is settled by the first unit of this one: a
    // line feed joins it as one line end and is skipped. An empty piece settles nothing.
    if (pendingReturn && !text.isEmpty()) {
        pendingReturn = false;
        const bool feed = text.front() == u'\n';
        emitBlock(pending, feed ? QStringView(returnAndFeed) : QStringView(returnAndFeed).left(1),
                  sink);
        pending.clear();
        start = feed ? 1 : 0;
    }
    for (qsizetype i = start; i < text.size(); ++i) {
        if (!endsBlock(text[i].unicode()))
            continue;
        if (text[i] == u'\r' && i + 1 == text.size()) {
            // Whether a line feed follows is for the next piece to say.
            pending += text.mid(start, i - start);
            pendingReturn = true;
            return;
        }
        // Reading i + 1 stays in range: a carriage return in last place has returned above.
        const qsizetype endLength = text[i] == u'\r' && text[i + 1] == u'\n' ? 2 : 1;
        const QStringView lineEnd = text.mid(i, endLength);
        if (pending.isEmpty()) {
            emitBlock(text.mid(start, i - start), lineEnd, sink);
        } else {
            pending += text.mid(start, i - start);
            emitBlock(pending, lineEnd, sink);
            pending.clear();
        }
        i += endLength - 1;
        start = i + 1;
    }
    pending += text.mid(start);
}

void BlockStream::finish(const Sink &sink)
{
    if (pendingReturn) {
        emitBlock(pending, QStringView(returnAndFeed).left(1), sink);
        pending.clear();
    }
    // Runs even with pending empty: "a\n" gives a second, empty block, and an empty text gives
    // one.
    emitBlock(pending, QStringView(), sink);
    pending.clear();
    pendingReturn = false;
    number = 0;
    state = BlockState::Unset;
}

void BlockStream::emitBlock(QStringView text, QStringView lineEnd, const Sink &sink)
{
    // As the highlighter does: an empty block passes the state before it on.
    colourer.colour(text, state, colouring);
    state = colouring.blockState;
    // The views and colouring are reused after this call, so a sink must copy what it keeps.
    sink({number, text, lineEnd, colouring});
    ++number;
}
