// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef HOSTTHEME_H
#define HOSTTHEME_H

#include <QTextCharFormat>

#include <optional>

namespace Pysh {

// The stand-in host's configuration: the syntax formats that Cfg hands out.
// A host switches between a light and a dark theme; tests may set single
// formats and count how often the plugin asks for them.
class HostTheme
{
public:
    enum Kind { Foreground, Keyword, String, Number, Comment };
    enum Variant { Light, Dark };

    static void setVariant(Variant variant);
    static Variant variant();

    static QTextCharFormat format(Kind kind);
    static void setFormat(Kind kind, const QTextCharFormat &format);

    // How many times Cfg was asked for the format of a kind since the last reset.
    static int requestCount(Kind kind);
    static void resetRequestCounts();

    // The kind whose Cfg getter throws std::runtime_error, or none.
    static void setFailingKind(std::optional<Kind> kind);

    // Used by the Cfg getters: the format of a kind, counted as one request.
    static QTextCharFormat request(Kind kind);
};

} // namespace Pysh

#endif // HOSTTHEME_H
