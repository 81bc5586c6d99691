// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "hosttheme.h"
#include "theme.h"

#include <QtTest>

using namespace Pysh;

// The printing tools' themes, with Qt Core alone, are the stand-in host's:
// the colours a printed file shows are those the plugin gets from the host.
class tst_Theme : public QObject
{
    Q_OBJECT

private slots:
    void themesAreTheHosts_data();
    void themesAreTheHosts();
};

void tst_Theme::themesAreTheHosts_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<int>("variant");
    QTest::addColumn<int>("kind");

    const char *const kinds[] = {"foreground", "keyword", "string", "number", "comment"};
    QCOMPARE(Theme::names(), (QStringList{QStringLiteral("light"), QStringLiteral("dark")}));
    for (const HostTheme::Variant variant : {HostTheme::Light, HostTheme::Dark}) {
        const QString theme = Theme::names().at(variant);
        for (int kind = HostTheme::Foreground; kind <= HostTheme::Comment; ++kind) {
            QTest::addRow("%s: %s", qPrintable(theme), kinds[kind])
                    << theme << int(variant) << kind;
        }
    }
}

void tst_Theme::themesAreTheHosts()
{
    QFETCH(QString, theme);
    QFETCH(int, variant);
    QFETCH(int, kind);

    HostTheme::setVariant(HostTheme::Variant(variant));
    const QTextCharFormat host = HostTheme::format(HostTheme::Kind(kind));
    // Theme numbers its styles as the host numbers its format classes.
    const Theme::Look look = Theme::named(theme)->look(Theme::Style(kind));
    QCOMPARE(QColor::fromRgb(look.rgb).name(), host.foreground().color().name());
    QCOMPARE(look.bold, host.fontWeight() >= QFont::Bold);
    QCOMPARE(look.italic, host.fontItalic());
}

QTEST_GUILESS_MAIN(tst_Theme)
#include "tst_theme.moc"
