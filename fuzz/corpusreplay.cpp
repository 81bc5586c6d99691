// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

// Runs the fuzz target without libFuzzer on the inputs named on the command
// line: files, and every file of the directories given. They run in this one
// process, in order, as libFuzzer runs a corpus. A broken invariant aborts the
// process; each input's name is printed before it runs, so the last name
// printed is the failing one. With --planted-fault, the colouring is wrong
// on purpose, and the replay must abort on the first input: the test of the
// checks themselves.
//   tst_fuzzcorpus [--planted-fault] FILE|DIRECTORY...

#include "fuzztarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size);

namespace {
QStringList inputsAt(const QString &path)
{
    if (!QFileInfo(path).isDir())
        return {path};
    const QDir directory(path);
    QStringList inputs;
    for (const QString &name : directory.entryList(QDir::Files | QDir::Hidden, QDir::Name))
        inputs.append(directory.filePath(name));
    return inputs;
}
} // namespace

int main(int argc, char **argv)
{
    int first = 1;
    if (argc > 1 && std::strcmp(argv[1], "--planted-fault") == 0) {
        Pysh::FuzzTarget::plantColouringFault();
        ++first;
    }
    if (argc <= first) {
        std::fprintf(stderr, "usage: %s [--planted-fault] FILE|DIRECTORY...\n", argv[0]);
        return 2;
    }
    LLVMFuzzerInitialize(&argc, &argv);

    QStringList inputs;
    for (int i = first; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        if (!QFileInfo::exists(path)) {
            std::fprintf(stderr, "no such file or directory: %s\n", argv[i]);
            return 1;
        }
        inputs += inputsAt(path);
    }
    if (inputs.isEmpty()) {
        std::fprintf(stderr, "no inputs to replay\n");
        return 1;
    }

    for (const QString &input : inputs) {
        std::fprintf(stderr, "replaying %s\n", qPrintable(input));
        QFile file(input);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s: %s\n", qPrintable(input),
                         qPrintable(file.errorString()));
            return 1;
        }
        const QByteArray contents = file.readAll();
        // A buffer of exactly the input's size, as libFuzzer passes it, so
        // that the sanitizers see a read past its end.
        const std::unique_ptr<unsigned char[]> data(new unsigned char[contents.size()]);
        std::memcpy(data.get(), contents.constData(), contents.size());
        LLVMFuzzerTestOneInput(data.get(), contents.size());
    }
    std::printf("replayed %lld inputs\n", static_cast<long long>(inputs.size()));
    return 0;
}
