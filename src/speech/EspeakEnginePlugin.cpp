// SPDX-License-Identifier: GPL-3.0-or-later
// The speech engine's part: espeak-ng and its sound output, loaded with the engine.
#include "speech/EspeakEngineLibrary.h"

// Hands out the addresses of the espeak-ng and audio functions in one struct, under the unmangled
// name that kEspeakTableEntry spells.
extern "C" __attribute__((visibility("default"))) const void* LexiglideEspeakTable() {
    // Filled by position, so the entries must keep the member order of EspeakTable; being static,
    // the table outlives the call.
    static const EspeakTable table{
        &espeak_ng_InitializePath,   &espeak_ng_Initialize,    &espeak_ng_ClearErrorContext,
        &espeak_ng_InitializeOutput, &espeak_ng_GetSampleRate, &espeak_SetSynthCallback,
        &espeak_ListVoices,          &espeak_Cancel,           &espeak_GetCurrentVoice,
        &espeak_SetVoiceByName,      &espeak_SetParameter,     &espeak_Synth,
        &espeak_IsPlaying,           &espeak_Synchronize,      &create_audio_device_object,
        &audio_object_open,          &audio_object_strerror,   &audio_object_close,
        &audio_object_destroy,
    };
    return &table;
}
