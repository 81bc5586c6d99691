// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "theme.h"

#include "pythonrules.h"

#include <algorithm>
#include <iterator>

using namespace Pysh;

namespace {
struct ThemeData
{
    const char *name;
    quint32 background;
    // Plain, Keyword, String, Number, Comment, LineNumber.
    Theme::Look looks[Theme::styleCount];
};

// The stand-in host's themes (tst_theme holds them to HostTheme), line
// numbers in the comments' colour, upright.
const ThemeData themes[] = {
        {"light",
         0xffffff,
         {{0x202020, false, false, 39},
          {0x003399, true, false, 34},
          {0x067d17, false, false, 32},
          {0x1750eb, false, false, 36},
          {0x8c8c8c, false, true, 90},
          {0x8c8c8c, false, false, 90}}},
        {"dark",
         0x1e1e1e,
         {{0xd4d4d4, false, false, 39},
          {0x569cd6, true, false, 94},
          {0xce9178, false, false, 33},
          {0xb5cea8, false, false, 92},
          {0x6a9955, false, true, 32},
          {0x6a9955, false, false, 32}}},
};

// The format class the plugin object gives each State as it fills its map
// from the host's configuration: names after def/class and the word self
// look like keywords, operators and braces like plain text.
const Theme::Style styleOfStateList[] = {
        Theme::Plain, // NORMAL
        Theme::Keyword, // KEYWORD
        Theme::Keyword, // DEF_CLASS_NAME
        Theme::Keyword, // SELF
        Theme::Plain, // OPERATOR
        Theme::Plain, // BRACE
        Theme::String, // STRING
        Theme::Number, // NUMBER
        Theme::Comment, // COMMENT
};
static_assert(std::size(styleOfStateList) == stateCount, "a style for every State");
} // namespace

QStringList Theme::names()
{
    QStringList list;
    for (const ThemeData &theme : themes)
        list.append(QLatin1String(theme.name));
    return list;
}

std::optional<Theme> Theme::named(const QString &name)
{
    for (const ThemeData &data : themes) {
        if (name != QLatin1String(data.name))
            continue;
        Theme theme;
        theme.themeName = name;
        theme.backgroundRgb = data.background;
        std::copy(std::begin(data.looks), std::end(data.looks), theme.looks.begin());
        return theme;
    }
    return std::nullopt;
}

Theme::Style Theme::styleOfState(int state)
{
    return state >= 0 && state < stateCount ? styleOfStateList[state] : Plain;
}
