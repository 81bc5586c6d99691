// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef SOURCEDECODER_H
#define SOURCEDECODER_H

#include <QByteArray>
#include <QString>
#include <QStringConverter>

#include <optional>

namespace Pysh {

// Decodes a source file's bytes, whole or piece by piece as they are read,
// with the same text either way: as QString::fromUtf8() decodes them (invalid
// and incomplete sequences become U+FFFD), unless a byte-order mark says
// UTF-16 or UTF-32; invalid UTF-16 and UTF-32 become U+FFFD too. The mark
// itself is no part of the text.
class SourceDecoder
{
public:
    // The text of bytes that follow those given before, as far as it is
    // certain: the end of a sequence that the next bytes may complete is kept
    // for the next call. What is kept is never longer than the longest run of
    // non-ASCII bytes (UTF-8), or a few bytes.
    QString decode(const QByteArray &bytes);
    // The text of the last bytes and of all that is kept; the file ends there.
    QString finish(const QByteArray &lastBytes = QByteArray());

    // Whether the file began with a UTF-8 byte-order mark.
    bool hadByteOrderMark() const { return utf8Mark; }
    // What had to be mended, such as invalid UTF-8; empty when nothing.
    QString warning() const;

private:
    // Takes the encoding from the first bytes; false while too few are there
    // to tell.
    bool knowEncoding(bool atEnd);
    // Decodes the first count bytes of what is pending.
    QString take(qsizetype count);
    // How many of the pending bytes can be decoded before more come.
    qsizetype certainCount() const;

    std::optional<QStringConverter::Encoding> encoding;
    QByteArray pending;
    bool utf8Mark = false;
    bool invalid = false;
};

} // namespace Pysh

#endif // SOURCEDECODER_H
