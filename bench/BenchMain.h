#pragma once

#include "platform/Prompts.h"

#include <QApplication>

#include <cstdio>

#include <benchmark/benchmark.h>

// No one answers message boxes while a benchmark runs: each is written to the error output instead.
class QuietPrompts : public Prompts
{
public:
    int messageBox(const QString &title, const QString &text, Icon, Buttons buttons) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
        return buttons == Buttons::Ok ? IdOk : IdNo;
    }
    bool inputQuery(const QString &, const QString &, QString &) override { return false; }
};

// Benchmarks that paint, lay out text or touch widgets need a Qt application; offscreen unless the
// environment names another platform.
#define ZORVENT_BENCHMARK_MAIN()                                                                              \
    int main(int argc, char **argv)                                                                           \
    {                                                                                                         \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                                   \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                                          \
        QApplication app(argc, argv);                                                                         \
        ::benchmark::Initialize(&argc, argv);                                                                 \
        ::benchmark::RunSpecifiedBenchmarks();                                                                \
        ::benchmark::Shutdown();                                                                              \
        return 0;                                                                                             \
    }
