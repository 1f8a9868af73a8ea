#pragma once

// The analytic detector of the Analytic detection: a Hilbert network (two
// all-pass chains about 90 degrees apart over the audio band) per channel, and
// the magnitude of the analytic signal it gives, which follows the amplitude
// without the ripple of a peak detector. The block path runs the same
// arithmetic four lanes wide (AnalyticLanes.h). Plain types without the
// framework, so that the engine's header stays light.

// One second-order all-pass section of a Hilbert network.
struct AllpassSection final
{
    float coefficient = 0.0f, s1 = 0.0f, s2 = 0.0f;

    // Audio thread: one sample through the section.
    float process (float u) noexcept
    {
        const auto y = coefficient * u + s1;
        s1 = s2;
        s2 = coefficient * y - u;
        return y;
    }
};

// Two all-pass chains whose outputs differ in phase by about 90 degrees over
// the audio band: sections 0 to 3 are chain A, 4 to 7 chain B. delayedA holds
// chain A's output of the previous sample. All zero until the engine sets the
// coefficients.
struct HilbertPair final
{
    AllpassSection sections[8] {};
    float delayedA = 0.0f;
};

// Audio thread: the magnitude of the analytic signal of x, which follows the
// amplitude without the ripple of a peak detector.
[[nodiscard]] float hilbertEnvelope (HilbertPair& pair, float x) noexcept;

// Writes the all-pass coefficients of both chains; they do not depend on the
// sample rate. Keeps the state.
void setHilbertCoefficients (HilbertPair& pair) noexcept;

// Clears the state of every section and the delayed output; keeps the
// coefficients.
void clearState (HilbertPair& pair) noexcept;
