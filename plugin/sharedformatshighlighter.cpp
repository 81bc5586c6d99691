// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "sharedformatshighlighter.h"

#include "librarypin.h"

#include <QThread>

#include <new>

using namespace Pysh;

std::atomic<int> SharedFormatsHighlighter::allocated{0};

SharedFormatsHighlighter::SharedFormatsHighlighter(
        QTextDocument *document, std::shared_ptr<const PythonHighlighter::FormatMap> formats,
        QWidget *editor)
    : PythonHighlighter(document, formats.get(), editor)
    , sharedFormats(std::move(formats))
    , madeIn(QThread::currentThread())
{ }

// The thread the plugin object counts on is the one the highlighters are
// made in: it cannot tell when another one has left the library's code.
SharedFormatsHighlighter::~SharedFormatsHighlighter()
{
    if (QThread::currentThread() != madeIn)
        LibraryPin::holdForGood();
}

// Counted from the allocation, so that a constructor that throws, after
// which the storage is freed without a destructor, leaves the count right.
void *SharedFormatsHighlighter::operator new(std::size_t size)
{
    void *storage = ::operator new(size);
    allocated.fetch_add(1, std::memory_order_relaxed);
    return storage;
}

// The count drops only once the storage is gone: what is left to run of this
// library's code is the return from here and from the deleting destructor,
// which calls back into no host.
void SharedFormatsHighlighter::operator delete(void *storage)
{
    ::operator delete(storage);
    allocated.fetch_sub(1, std::memory_order_release);
}

bool SharedFormatsHighlighter::anyAlive()
{
    return allocated.load(std::memory_order_acquire) > 0;
}
