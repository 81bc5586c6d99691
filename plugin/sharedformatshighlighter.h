// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef SHAREDFORMATSHIGHLIGHTER_H
#define SHAREDFORMATSHIGHLIGHTER_H

#include "pythonhighlighter.h"

#include <atomic>
#include <cstddef>
#include <memory>

class QThread;

namespace Pysh {

// The highlighter the plugin object hands out. It holds its own share of the
// object's format map, as a member that no host can reach, so the map outlives
// every read of it whoever else let go of theirs. And it counts as alive until
// its storage is freed: the class's operator delete runs after every
// destructor, the base classes' and the children's included, and any host code
// they call (a child's destroyed(), a document's signals). A plugin object
// that dies before then keeps the library loaded.
class SharedFormatsHighlighter : public PythonHighlighter
{
public:
    SharedFormatsHighlighter(QTextDocument *document,
                             std::shared_ptr<const PythonHighlighter::FormatMap> formats,
                             QWidget *editor);
    // Deleted in another thread than it was made in, where the plugin object
    // and its unloading are, it pins the library before it stops counting.
    ~SharedFormatsHighlighter() override;

    static void *operator new(std::size_t size);
    static void operator delete(void *storage);

    // Whether any highlighter of this kind in the process is not freed yet.
    static bool anyAlive();

private:
    const std::shared_ptr<const PythonHighlighter::FormatMap> sharedFormats;
    QThread *const madeIn;

    static std::atomic<int> allocated;
};

} // namespace Pysh

#endif // SHAREDFORMATSHIGHLIGHTER_H
