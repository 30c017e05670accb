#pragma once
// The main function of a Google Benchmark program that needs a Qt GUI application (fonts, images).

#include <QGuiApplication>
#include <benchmark/benchmark.h>

// Like BENCHMARK_MAIN(), with a QGuiApplication on the offscreen platform unless another one is asked for.
#define FOLIO_GUI_BENCHMARK_MAIN()                                                                           \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                                  \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                                         \
        QGuiApplication App(argc, argv);                                                                     \
        benchmark::Initialize(&argc, argv);                                                                  \
        benchmark::RunSpecifiedBenchmarks();                                                                 \
        benchmark::Shutdown();                                                                               \
        return 0;                                                                                            \
    }                                                                                                        \
    static_assert(true, "")
