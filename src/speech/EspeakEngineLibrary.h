// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>
#include <pcaudiolib/audio.h>

// The functions of espeak-ng and of its sound output that the engine uses, from the part that is
// loaded with the engine (lexiglide-espeak.so).
struct EspeakTable {
    decltype(&espeak_ng_InitializePath) ng_InitializePath;
    decltype(&espeak_ng_Initialize) ng_Initialize;
    decltype(&espeak_ng_ClearErrorContext) ng_ClearErrorContext;
    decltype(&espeak_ng_InitializeOutput) ng_InitializeOutput;
    decltype(&espeak_ng_GetSampleRate) ng_GetSampleRate;
    decltype(&espeak_SetSynthCallback) SetSynthCallback;
    decltype(&espeak_ListVoices) ListVoices;
    decltype(&espeak_Cancel) Cancel;
    decltype(&espeak_GetCurrentVoice) GetCurrentVoice;
    decltype(&espeak_SetVoiceByName) SetVoiceByName;
    decltype(&espeak_SetParameter) SetParameter;
    decltype(&espeak_Synth) Synth;
    decltype(&espeak_IsPlaying) IsPlaying;
    decltype(&espeak_Synchronize) Synchronize;
    decltype(&create_audio_device_object) audio_create;
    decltype(&audio_object_open) audio_open;
    decltype(&audio_object_strerror) audio_strerror;
    decltype(&audio_object_close) audio_close;
    decltype(&audio_object_destroy) audio_destroy;
};

inline constexpr char kEspeakTableEntry[] = "LexiglideEspeakTable";
