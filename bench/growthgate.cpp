// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "growthgate.h"

#include "formatreadback.h"
#include "pythonhighlighter.h"

#include <QElapsedTimer>
#include <QPlainTextDocumentLayout>
#include <QTextDocument>
#include <QTextStream>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

using namespace Pysh;

namespace {
// Times the colouring of one-block texts at two lengths ten times apart and fails when the time
// grows too steeply. A table of makers builds the texts, a helper times one colouring on a fresh
// document, and the run keeps the fastest time per length and divides long by short. A second
// thread watches the long runs in the loop and ends the process if one overruns. The ratios named
// in the printed heading hold only while the two lengths stay a factor of ten apart.
constexpr int small = 100000;
constexpr int large = 1000000;

// unit repeated until the text is exactly length code units long.
QString filled(const QString &unit, int length)
{
    // One copy more than the whole-number quotient makes the text long enough to cut: a unit of 2
    // and a length of 5 give 3 copies, 6 code units, cut to 5. The unit must not be empty, as its
    // size is the divisor.
    return unit.repeated(length / unit.size() + 1).left(length);
}

QString scatteredSurrogates(int length)
{
    QString text = filled(QStringLiteral("x = 'a' + f(1) "), length);
    // Replaces indexes 3, 10, 17 and so on, by turns with a low and a high surrogate (3 / 7 is 0,
    // so low; 10 / 7 is 1, so high). Being seven apart, no two ever form a valid pair.
    for (int i = 3; i < length; i += 7)
        text[i] = QChar(char16_t((i / 7) % 2 ? 0xd800 : 0xdc00));
    return text;
}

struct Shape
{
    const char *name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    QString (*make)(int length);
};

// A maker must return exactly n code units and no line feed: a line feed would split the text into
// several blocks, and the ratio would no longer tell about one long block.
const Shape shapes[] = {
        {"escaped quotes", [](int n) { return filled(QStringLiteral("\\\""), n); }},
        {"escaped quotes, final backslash",
         [](int n) {
             // The filler is n - 2 long, even at both lengths, so it ends on a whole escaped quote
             // and the last backslash has nothing after it to escape.
             return QLatin1Char('"') + filled(QStringLiteral("\\\""), n - 2) + QLatin1Char('\\');
         }},
        {"''' repeated", [](int n) { return filled(QStringLiteral("'''"), n); }},
        {"\"\"\" repeated", [](int n) { return filled(QStringLiteral("\"\"\""), n); }},
        {"closed long string",
         [](int n) {
             return QLatin1Char('"') + filled(QStringLiteral("a (b) = c "), n - 2)
                     + QLatin1Char('"');
         }},
        {"unclosed long string",
         [](int n) { return QLatin1Char('"') + filled(QStringLiteral("a (b) = c "), n - 1); }},
        {"ordinary code",
         [](int n) {
             return filled(QStringLiteral("if self.x == 0x1F: y = f(a, 'b\\'c') + 2.5e3 "), n);
         }},
        {"digits then a letter",
         [](int n) { return filled(QStringLiteral("1"), n - 1) + QLatin1Char('x'); }},
        {"lone surrogates", scatteredSurrogates},
        // Every match of a rule, and every quote or "#" of the strings scan,
        // is looked at once: each repeated.
        {"# repeated", [](int n) { return filled(QStringLiteral("#"), n); }},
        {"code, then # repeated",
         [](int n) { return QStringLiteral("x = 1 ") + filled(QStringLiteral("#"), n - 6); }},
        {"'' repeated", [](int n) { return filled(QStringLiteral("''"), n); }},
        {"\"'''\" repeated", [](int n) { return filled(QStringLiteral("\"'''\""), n); }},
        {"one string of escapes",
         [](int n) {
             // Here too n - 2 is even: the filler ends on a whole escape, which leaves the last
             // quote free to close the string.
             return QLatin1Char('"') + filled(QStringLiteral("\\x"), n - 2) + QLatin1Char('"');
         }},
        {"unclosed quote, then text",
         [](int n) { return QLatin1Char('\'') + filled(QStringLiteral("a = b(1) + c "), n - 1); }},
        {"escaped quotes, triple-quoted",
         [](int n) { return QStringLiteral("\"\"\"") + filled(QStringLiteral("\\\""), n - 3); }},
        {"\"'\" and '\"' alternating",
         [](int n) { return filled(QStringLiteral("\"'\"'\"'"), n); }},
        {"backslashes", [](int n) { return filled(QStringLiteral("\\"), n); }},
        {"numbers repeated", [](int n) { return filled(QStringLiteral("12 0x1F 1.5e3 "), n); }},
        {"words repeated", [](int n) { return filled(QStringLiteral("if self def class x "), n); }},
        {"operators repeated", [](int n) { return filled(QStringLiteral("==!=<=>>//**+="), n); }},
        {"braces repeated", [](int n) { return filled(QStringLiteral("({[]})"), n); }},
};

// Ends the process when a colouring takes longer than its deadline: a run
// that far beyond linear growth has failed already, and a quadratic one at
// 10^6 code units could take minutes.
class Watchdog
{
public:
    Watchdog() : thread([this] { watch(); }) { }

    // The flag is set under the lock so that the thread cannot miss it between its test and its
    // wait. The join is required: destroying a joinable std::thread terminates the process.
    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        thread.join();
    }

    // Waking the thread moves it from the open-ended wait to the timed one. The message is
    // complete beforehand, so that the thread has only to print it.
    void arm(std::chrono::nanoseconds timeout, const QByteArray &message)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            deadline = std::chrono::steady_clock::now() + timeout;
            verdict = message;
            armed = true;
        }
        changed.notify_all();
    }

    void disarm()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            armed = false;
        }
        changed.notify_all();
    }

private:
    // Holds the mutex except while it waits, so the flags, the deadline and the message are read
    // consistently.
    void watch()
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (!stopping) {
            // A timeout alone does not prove an overrun: before the thread gets the mutex back,
            // the run may have been disarmed, or a new one armed with a later deadline. Both are
            // therefore checked again, and otherwise the loop starts over.
            if (!armed) {
                changed.wait(lock);
            } else if (changed.wait_until(lock, deadline) == std::cv_status::timeout && armed
                       && std::chrono::steady_clock::now() >= deadline) {
                std::fflush(stdout);
                std::fputs(verdict.constData(), stdout);
                std::fflush(stdout);
                // The colouring is still busy on the other thread and cannot be interrupted, so
                // the process ends without destructors. _Exit need not flush stdio, hence the
                // flush before it.
                std::_Exit(1);
            }
        }
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool armed = false;
    bool stopping = false;
    std::chrono::steady_clock::time_point deadline;
    QByteArray verdict;
    // Declared last, so it is initialised last: the thread starts using the members above at once.
    std::thread thread;
};

// The time of one colouring, from a fresh document; under the watchdog's
// deadline when one is given.
qint64 colour(const QString &text, const PythonHighlighter::FormatMap &formats,
              Watchdog *watchdog = nullptr, qint64 deadline = 0, const QByteArray &verdict = {})
{
    // Building the document and the highlighter stays outside the timer; only rehighlight() is
    // measured.
    QTextDocument document;
    document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
    document.setPlainText(text);
    auto *highlighter = new PythonHighlighter(&document, &formats); // owned by the document
    if (watchdog)
        watchdog->arm(std::chrono::nanoseconds(deadline), verdict);
    QElapsedTimer timer;
    timer.start();
    highlighter->rehighlight();
    // Read before disarming, so that waiting for the watchdog's mutex is not counted.
    const qint64 elapsed = timer.nsecsElapsed();
    if (watchdog)
        watchdog->disarm();
    return elapsed;
}

QString ms(qint64 ns)
{
    return QString::number(double(ns) / 1e6, 'f', 2) + QStringLiteral(" ms");
}
} // namespace

int GrowthGate::run(QTextStream &out)
{
    const PythonHighlighter::FormatMap formats = FormatReadback::distinctFormats();
    Watchdog watchdog;
    out << "growth of the colouring time from " << small << " to " << large
        << " code units in one block (linear is about 10, quadratic about 100; more than " << limit
        << " fails):" << Qt::endl;

    // The first long colouring pays for growing the heap.
    colour(shapes[0].make(large), formats);

    bool passed = true;
    double largest = 0;
    for (const Shape &shape : shapes) {
        const QString shortText = shape.make(small);
        const QString longText = shape.make(large);
        // The fastest of a few runs of each length, taken in turns: a busy
        // machine only ever adds time.
        qint64 shortTime = colour(shortText, formats);
        // Negative means that no long run has been timed yet.
        qint64 longTime = -1;
        for (int i = 0; i < 3; ++i) {
            // Refreshed before the deadline is computed from it: a fastest short run of 2 ms gives
            // the next long run 100 ms.
            shortTime = std::min(shortTime, colour(shortText, formats));
            // A run 50 times longer than the short one fails whatever the
            // others give.
            const QByteArray stopped = QStringLiteral("  %1 %2 > %3 (stopped), ratio > 50\n"
                                                      "growth gate: FAILED\n")
                                               .arg(QLatin1String(shape.name), -32)
                                               .arg(ms(shortTime), 10)
                                               .arg(ms(shortTime * 50))
                                               .toUtf8();
            const qint64 t = colour(longText, formats, &watchdog, shortTime * 50, stopped);
            longTime = longTime < 0 ? t : std::min(longTime, t);
        }
        // Closes the sequence with a short run, so that the long runs lie between short ones: five
        // short and three long in all.
        shortTime = std::min(shortTime, colour(shortText, formats));
        // The lower bound of 1 ns avoids a division by zero. For example, 21 ms over 2 ms gives
        // 10.5, which passes.
        const double ratio = double(longTime) / double(std::max<qint64>(shortTime, 1));
        largest = std::max(largest, ratio);
        const bool ok = ratio <= limit;
        // A failing shape does not end the loop; the remaining ones are still measured and
        // printed.
        passed = passed && ok;
        out << QStringLiteral("  %1 %2 %3, ratio %4")
                        .arg(QLatin1String(shape.name), -32)
                        .arg(ms(shortTime), 10)
                        .arg(ms(longTime), 10)
                        .arg(ratio, 6, 'f', 1)
            << (ok ? "" : "  FAILS") << Qt::endl;
    }
    out << "growth gate: " << (passed ? "passed" : "FAILED") << ", largest ratio "
        << QString::number(largest, 'f', 1) << Qt::endl;
    // Becomes the exit code of the process, with the same 1 for failure as the watchdog uses.
    return passed ? 0 : 1;
}
