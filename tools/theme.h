// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef THEME_H
#define THEME_H

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace Pysh {

// The colours the printing tools show a coloured text in, with Qt Core alone:
// the stand-in host's light and dark themes, its five format classes as
// styles, and a style for line numbers. A State is shown in the style of the
// format class the plugin object gives it.
class Theme
{
public:
    // Numbered as HostTheme::Kind numbers the host's format classes, Plain
    // being its foreground; LineNumber is the tools' own.
    enum Style { Plain, Keyword, String, Number, Comment, LineNumber };
    static constexpr int styleCount = LineNumber + 1;

    struct Look
    {
        quint32 rgb = 0; // 0xRRGGBB
        bool bold = false;
        bool italic = false;
        // The SGR colour of a 16-colour terminal (30-37, 90-97), picked by
        // hand: the nearest of a palette that each terminal sets its own way
        // would give two styles one colour.
        quint8 colour16 = 39;

        bool operator==(const Look &other) const
        {
            return rgb == other.rgb && bold == other.bold && italic == other.italic
                    && colour16 == other.colour16;
        }
    };

    // The names --theme takes, the default first, and the theme of a name.
    static QStringList names();
    static std::optional<Theme> named(const QString &name);

    QString name() const { return themeName; }
    Look look(Style style) const { return looks[style]; }
    // The background of the host's editor in this theme.
    quint32 background() const { return backgroundRgb; }

    // The style of a State's code units; Plain for a value that is none.
    static Style styleOfState(int state);

private:
    QString themeName;
    std::array<Look, styleCount> looks;
    quint32 backgroundRgb = 0;
};

} // namespace Pysh

#endif // THEME_H
