// The MediaInfo library, loaded at run time from a path the user can choose,
// and the reading of its answers into a TVideoFileInfo. No header of the
// library is used: the C entry points are declared here (wide-character
// interface; wchar_t is UTF-32 on Linux). The library is optional: when it is
// missing, ReadMediaInfo adds nothing.
#pragma once

#include "media/videoinfo.h"

#include <QString>

#include <cstddef>

namespace varnello {

class TMediaInfoReadings;

// Stream kinds and the Get arguments the program uses.
enum TMediaInfoStreamKind : int {
    mskGeneral = 0,
    mskVideo = 1,
    mskAudio = 2,
    mskText = 3,
    mskOther = 4,
    mskImage = 5,
    mskMenu = 6,
};

extern "C" {
using TMediaInfo_New = void* (*)();
using TMediaInfo_Delete = void (*)(void*);
using TMediaInfo_Open = size_t (*)(void*, const wchar_t*);
using TMediaInfo_Close = void (*)(void*);
using TMediaInfo_Inform = const wchar_t* (*)(void*, size_t);
using TMediaInfo_GetI = const wchar_t* (*)(void*, int, size_t, size_t, int);
using TMediaInfo_Get = const wchar_t* (*)(void*, int, size_t, const wchar_t*, int, int);
using TMediaInfo_Option = const wchar_t* (*)(void*, const wchar_t*, const wchar_t*);
using TMediaInfo_State_Get = size_t (*)(void*);
using TMediaInfo_Count_Get = size_t (*)(void*, int, size_t);
using TMediaInfoA_New = void* (*)();
using TMediaInfoA_Delete = void (*)(void*);
using TMediaInfoA_Open = size_t (*)(void*, const char*);
using TMediaInfoA_Close = void (*)(void*);
using TMediaInfoA_Inform = const char* (*)(void*, size_t);
using TMediaInfoA_GetI = const char* (*)(void*, int, size_t, size_t, int);
using TMediaInfoA_Get = const char* (*)(void*, int, size_t, const char*, int, int);
using TMediaInfoA_Option = const char* (*)(void*, const char*, const char*);
using TMediaInfoA_State_Get = size_t (*)(void*);
using TMediaInfoA_Count_Get = size_t (*)(void*, int, size_t);
}

// The process-wide binding. An entry point the library lacks stays null and
// is never called.
struct TMediaInfoApi {
    void* Handle = nullptr;
    TMediaInfo_New MediaInfo_New = nullptr;
    TMediaInfo_Delete MediaInfo_Delete = nullptr;
    TMediaInfo_Open MediaInfo_Open = nullptr;
    TMediaInfo_Close MediaInfo_Close = nullptr;
    TMediaInfo_Inform MediaInfo_Inform = nullptr;
    TMediaInfo_GetI MediaInfo_GetI = nullptr;
    TMediaInfo_Get MediaInfo_Get = nullptr;
    TMediaInfo_Option MediaInfo_Option = nullptr;
    TMediaInfo_State_Get MediaInfo_State_Get = nullptr;
    TMediaInfo_Count_Get MediaInfo_Count_Get = nullptr;
    TMediaInfoA_New MediaInfoA_New = nullptr;
    TMediaInfoA_Delete MediaInfoA_Delete = nullptr;
    TMediaInfoA_Open MediaInfoA_Open = nullptr;
    TMediaInfoA_Close MediaInfoA_Close = nullptr;
    TMediaInfoA_Inform MediaInfoA_Inform = nullptr;
    TMediaInfoA_GetI MediaInfoA_GetI = nullptr;
    TMediaInfoA_Get MediaInfoA_Get = nullptr;
    TMediaInfoA_Option MediaInfoA_Option = nullptr;
    TMediaInfoA_State_Get MediaInfoA_State_Get = nullptr;
    TMediaInfoA_Count_Get MediaInfoA_Count_Get = nullptr;
};

// Loads the library once per process (never unloaded) and resolves the entry
// points by name. Later calls reuse the loaded library whatever path they
// pass; after a failed load the next call tries again.
bool LoadMediaInfoLibrary(const QString& DllPath);
// The entry points found by name in a loaded library (dlopen handle).
TMediaInfoApi ResolveMediaInfoEntryPoints(void* LibraryHandle);
const TMediaInfoApi& MediaInfoApi();

// What ReadMediaInfo asks of the library, so the reading rules can be fed
// from a table as well.
class IMediaInfoSource {
public:
    virtual ~IMediaInfoSource() = default;
    // MediaInfo_Get with the text kind of information, searched by name.
    virtual QString Get(int StreamKind, int StreamNumber, const QString& Parameter) = 0;
    // The normal (not complete) text report.
    virtual QString Inform() = 0;
};

// Lays what the source reports over Info (steps after opening the file).
void ApplyMediaInfo(IMediaInfoSource& Source, TVideoFileInfo& Info);

// Adds what MediaInfo knows about FileName to Info; leaves Info untouched
// when the library or the file cannot be used. Without WithReport the text
// report (MediaInfoFull) is not built: the list rows never show it, and it is
// the costliest part of a reading.
// With Readings, a kept reading of the same unchanged file is used instead
// of the library, and a fresh reading is kept there.
void ReadMediaInfo(const QString& FileName, const QString& DllPath, TVideoFileInfo& Info, bool WithReport = true,
                   TMediaInfoReadings* Readings = nullptr);

// The audio-only correction: a file whose only stream is one audio stream
// takes the container's overall bitrate when that is not below the stream's.
void ApplyAudioOnlyBitrate(TVideoFileInfo& Info);

} // namespace varnello
