#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <span>
#include <vector>

#include "viewer/picture/WideKernels.h"

namespace viewer::picture {

// Doubles the width and the height of three 8-bit planes by piecewise
// polynomial interpolation: cubic Lagrange through four neighbouring samples
// inside a line, quadratic through three in the first and the last interval,
// and plain copies where an output falls on (or within 0.01 of) an input
// sample. Rows are scaled first, then columns.
class TEnlarge {
public:
    enum class Result {
        Ok,
        TooSmall,      // fewer than 4 input samples per line, or a plane shorter than in width x in height
        OutOfMemory,
    };

    // The input planes hold (outWidth / 2) x (outHeight / 2) bytes each, row
    // by row, and must outlive Run(). Memory comes from `memory`.
    TEnlarge(int outWidth, int outHeight, std::span<const uint8_t> plane0,
             std::span<const uint8_t> plane1, std::span<const uint8_t> plane2,
             std::pmr::memory_resource* memory = std::pmr::get_default_resource());

    Result Run();

    // The same enlargement written straight into 32-bit pixels, as QImage's
    // RGB32 lays them out: 0xFF000000 + plane 0 << 16 + plane 1 << 8 +
    // plane 2, out height lines of out width pixels, `pixelsPerLine` apart.
    // Output() stays empty.
    Result RunToRgb32(uint32_t* pixels, size_t pixelsPerLine);

    // Output plane 0, 1 or 2 (in the order of the input planes), out width x
    // out height bytes row by row; empty until Run() succeeds.
    std::span<const uint8_t> Output(int index) const;

    int OutWidth() const { return m_outWidth; }
    int OutHeight() const { return m_outHeight; }

    // Added to every interpolated value before it is truncated. The weights of
    // a position sum to 1 only up to rounding, so without it a flat area or a
    // ramp that lands on whole numbers loses 1 here and there. It is smaller
    // than any true distance below a whole number for lines up to 1000
    // outputs (1 / (6 x 999^3)), so it lifts nothing else; the rounding error
    // of a value stays near 1e-11.
    static constexpr double Epsilon = 1e-10;

    struct Tap {
        double position;
        int32_t base;
        double w[4];
    };

    // The taps of the output positions 0 to m - 1 (as many as `taps` holds)
    // for n input and m output samples.
    static void ComputeWeights(int n, int m, std::span<Tap> taps);

private:
    Result Prepare(bool planes);
    Result Enlarge(uint32_t* pixels, size_t pixelsPerLine);
    const double* RowPassLine(size_t plane, int row, KernelForm form);

    int m_outWidth;
    int m_outHeight;
    int m_inWidth = 0;
    int m_inHeight = 0;
    std::array<std::span<const uint8_t>, 3> m_input;
    std::pmr::memory_resource* m_memory;

    // Every output of a line reads four samples from `first` on with four
    // weights; a copied sample is weighted 1, 0, 0, 0 and a quadratic tap has
    // a last weight of 0. Lines are padded so that the reads stay inside.
    std::pmr::vector<int32_t> m_rowFirst;
    std::pmr::vector<double> m_rowWeights;        // four runs of out width
    std::pmr::vector<int32_t> m_rowShuffles;      // per eight outputs, see RowPassWide
    std::pmr::vector<int32_t> m_rowShuffleBase;
    std::pmr::vector<uint8_t> m_rowShuffleFits;
    std::pmr::vector<int32_t> m_columnFirst;
    std::pmr::vector<double> m_columnWeights;     // four per output line
    bool m_prepared = false;

    // The row pass of the last four input rows of each plane, by row number
    // modulo 4, and a row of zeros for the padding below the last.
    std::pmr::vector<double> m_rowPass;
    std::array<std::array<int, 4>, 3> m_rowPassOf{};
    std::pmr::vector<uint8_t> m_line;             // one input row, padded
    std::pmr::vector<uint8_t> m_lineOut;          // three output rows for RunToRgb32
    std::pmr::vector<uint8_t> m_outPlanes;
};

}  // namespace viewer::picture
