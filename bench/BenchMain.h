#pragma once

#include <QApplication>

#include <benchmark/benchmark.h>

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
