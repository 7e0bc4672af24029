// SPDX-License-Identifier: GPL-3.0-or-later
//
// The offline resolution of one command phrase, which the hands-free sheet reports to the
// user as "Executed offline in ... ms".
#include "voice/korvana_voice_intent_parser.h"

#include <benchmark/benchmark.h>

namespace {

void parsePhrase(benchmark::State& state, const char* phrase)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(korvana::KorvanaVoiceIntentParser::parse(phrase, korvana::VoiceAppDomain::cinequill));
}

BENCHMARK_CAPTURE(parsePhrase, first_intent, "Recline seats");
BENCHMARK_CAPTURE(parsePhrase, last_intent, "Calibrate throw");
BENCHMARK_CAPTURE(parsePhrase, no_match, "open the curtains please");
BENCHMARK_CAPTURE(parsePhrase, non_ascii, "\xC3\x89""CRAN NOIR, S'IL VOUS PLA\xC3\x8E""T");

}  // namespace
