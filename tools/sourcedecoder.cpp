// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "sourcedecoder.h"

#include <QStringDecoder>

using namespace Pysh;

namespace {
bool isHighSurrogate(char32_t c)
{
    return c >= 0xd800 && c <= 0xdbff;
}

bool isLowSurrogate(char32_t c)
{
    return c >= 0xdc00 && c <= 0xdfff;
}

// Replaces every surrogate that is not part of a pair; true if there was one.
// Qt's UTF-16 decoder passes them through.
bool mendSurrogates(QString &text)
{
    bool mended = false;
    QChar *units = nullptr;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        if (!QChar::isSurrogate(unit))
            continue;
        if (isHighSurrogate(unit) && i + 1 < text.size()
            && isLowSurrogate(text.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        if (!units)
            units = text.data();
        units[i] = QChar::ReplacementCharacter;
        mended = true;
    }
    return mended;
}

// UTF-32. Qt's decoder turns a code point above U+10FFFF into an arbitrary
// pair of code units and passes a surrogate through, without reporting
// either.
QString decodeUtf32(QByteArrayView bytes, bool bigEndian, bool *invalid)
{
    QString text;
    text.reserve(bytes.size() / 4);
    const auto *data = reinterpret_cast<const uchar *>(bytes.data());
    qsizetype at = 0;
    for (; at + 4 <= bytes.size(); at += 4) {
        const char32_t c = bigEndian ? char32_t(data[at]) << 24 | char32_t(data[at + 1]) << 16
                        | char32_t(data[at + 2]) << 8 | data[at + 3]
                                     : char32_t(data[at + 3]) << 24 | char32_t(data[at + 2]) << 16
                        | char32_t(data[at + 1]) << 8 | data[at];
        if (c > 0x10ffff || QChar::isSurrogate(c)) {
            text.append(QChar::ReplacementCharacter);
            *invalid = true;
        } else {
            text.append(QChar::fromUcs4(c));
        }
    }
    // An incomplete last code unit.
    if (at < bytes.size()) {
        text.append(QChar::ReplacementCharacter);
        *invalid = true;
    }
    return text;
}

qsizetype markSize(QStringConverter::Encoding encoding)
{
    switch (encoding) {
    case QStringConverter::Utf16LE:
    case QStringConverter::Utf16BE:
        return 2;
    case QStringConverter::Utf32LE:
    case QStringConverter::Utf32BE:
        return 4;
    default:
        return 3;
    }
}
} // namespace

QString SourceDecoder::decode(const QByteArray &bytes)
{
    if (pending.isEmpty())
        pending = bytes;
    else
        pending += bytes;
    if (!knowEncoding(false))
        return QString();
    return take(certainCount());
}

QString SourceDecoder::finish(const QByteArray &lastBytes)
{
    if (pending.isEmpty())
        pending = lastBytes;
    else
        pending += lastBytes;
    knowEncoding(true);
    return take(pending.size());
}

QString SourceDecoder::warning() const
{
    if (!invalid)
        return QString();
    return QStringLiteral("invalid %1 replaced by U+FFFD")
            .arg(QLatin1String(QStringConverter::nameForEncoding(*encoding)));
}

bool SourceDecoder::knowEncoding(bool atEnd)
{
    if (encoding)
        return true;
    // The longest byte-order mark, UTF-32's, takes four bytes.
    if (pending.size() < 4 && !atEnd)
        return false;
    const std::optional<QStringConverter::Encoding> marked
            = QStringConverter::encodingForData(pending);
    encoding = marked.value_or(QStringConverter::Utf8);
    if (marked) {
        utf8Mark = *marked == QStringConverter::Utf8;
        // Dropped here, so that the decoders can keep every U+FEFF after it.
        pending.remove(0, markSize(*marked));
    }
    return true;
}

qsizetype SourceDecoder::certainCount() const
{
    switch (*encoding) {
    case QStringConverter::Utf32LE:
    case QStringConverter::Utf32BE:
        return pending.size() / 4 * 4;
    case QStringConverter::Utf16LE:
    case QStringConverter::Utf16BE: {
        // Up to a unit that is no high surrogate: a pair is never cut.
        const bool bigEndian = *encoding == QStringConverter::Utf16BE;
        qsizetype count = pending.size() / 2 * 2;
        while (count >= 2) {
            const auto high = uchar(pending[count - (bigEndian ? 2 : 1)]);
            if (high < 0xd8 || high > 0xdb)
                break;
            count -= 2;
        }
        return count;
    }
    default: {
        // Up to the last ASCII byte: whatever went before it is complete or
        // invalid whatever follows, and the decoder starts afresh after it.
        qsizetype count = pending.size();
        while (count > 0 && uchar(pending[count - 1]) >= 0x80)
            --count;
        return count;
    }
    }
}

QString SourceDecoder::take(qsizetype count)
{
    if (count == 0)
        return QString();
    const QByteArrayView bytes(pending.constData(), count);
    QString text;
    switch (*encoding) {
    case QStringConverter::Utf32LE:
    case QStringConverter::Utf32BE:
        text = decodeUtf32(bytes, *encoding == QStringConverter::Utf32BE, &invalid);
        break;
    default: {
        // Stateless: an incomplete sequence at the end is replaced, not held
        // back for input that never comes; the pieces are cut where nothing
        // is incomplete.
        QStringDecoder decoder(*encoding,
                               QStringConverter::Flag::Stateless
                                       | QStringConverter::Flag::ConvertInitialBom);
        if (*encoding == QStringConverter::Utf8) {
            text = decoder(bytes);
            invalid = decoder.hasError() || invalid;
            break;
        }
        // An incomplete last code unit of UTF-16 becomes U+FFFD here: Qt's
        // decoder replaces it, without counting it as an error, only after
        // a complete one.
        text = decoder(bytes.first(count / 2 * 2));
        if (count % 2 != 0)
            text += QChar(QChar::ReplacementCharacter);
        invalid = mendSurrogates(text) || invalid || decoder.hasError() || count % 2 != 0;
        break;
    }
    }
    pending = count == pending.size() ? QByteArray() : pending.mid(count);
    return text;
}
