// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "hosttheme.h"

#include <QColor>
#include <array>
#include <stdexcept>

using namespace Pysh;

namespace {
// Keeps one theme for the whole process, which the HostTheme methods read and change through
// themeState(). The Cfg getters come in through request(), which counts and may throw, while
// format() reads the same entry without either effect. Comment has to stay the last Kind, since
// both arrays are sized from it (4 + 1 = 5) and indexed by kind.
constexpr int kindCount = HostTheme::Comment + 1;

struct ThemeState
{
    HostTheme::Variant variant = HostTheme::Light;
    std::array<QTextCharFormat, kindCount> formats;
    std::array<int, kindCount> requests{};
    std::optional<HostTheme::Kind> failing;
};

QTextCharFormat makeFormat(const QColor &color, bool bold = false, bool italic = false)
{
    QTextCharFormat format;
    format.setForeground(color);
    if (bold)
        format.setFontWeight(QFont::Bold);
    if (italic)
        format.setFontItalic(true);
    return format;
}

// Each list follows the order of Kind, from Foreground to Comment. All five formats are replaced,
// so one set through setFormat() is lost, while the request counts and the failing kind stay.
void applyVariant(ThemeState &state)
{
    if (state.variant == HostTheme::Light) {
        state.formats
                = {makeFormat(QColor(0x20, 0x20, 0x20)), makeFormat(QColor(0x00, 0x33, 0x99), true),
                   makeFormat(QColor(0x06, 0x7d, 0x17)), makeFormat(QColor(0x17, 0x50, 0xeb)),
                   makeFormat(QColor(0x8c, 0x8c, 0x8c), false, true)};
    } else {
        state.formats
                = {makeFormat(QColor(0xd4, 0xd4, 0xd4)), makeFormat(QColor(0x56, 0x9c, 0xd6), true),
                   makeFormat(QColor(0xce, 0x91, 0x78)), makeFormat(QColor(0xb5, 0xce, 0xa8)),
                   makeFormat(QColor(0x6a, 0x99, 0x55), false, true)};
    }
}

ThemeState &themeState()
{
    // The lambda runs once, at the first use, so the light formats are in place before anything
    // reads them.
    static ThemeState state = [] {
        ThemeState s;
        applyVariant(s);
        return s;
    }();
    return state;
}
} // namespace

void HostTheme::setVariant(Variant variant)
{
    themeState().variant = variant;
    applyVariant(themeState());
}

HostTheme::Variant HostTheme::variant()
{
    return themeState().variant;
}

QTextCharFormat HostTheme::format(Kind kind)
{
    return themeState().formats[kind];
}

void HostTheme::setFormat(Kind kind, const QTextCharFormat &format)
{
    themeState().formats[kind] = format;
}

int HostTheme::requestCount(Kind kind)
{
    return themeState().requests[kind];
}

void HostTheme::resetRequestCounts()
{
    themeState().requests.fill(0);
}

void HostTheme::setFailingKind(std::optional<Kind> kind)
{
    themeState().failing = kind;
}

QTextCharFormat HostTheme::request(Kind kind)
{
    // Counted before the check below, so a request that throws counts too.
    ++themeState().requests[kind];
    // An empty optional equals no kind, so by default nothing throws.
    if (themeState().failing == kind)
        throw std::runtime_error("the host's configuration cannot be read");
    return themeState().formats[kind];
}
