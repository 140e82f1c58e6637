// Listening to a file before converting it: ffplay plays the selected row with
// the volume and time range of the current settings, or from a percentage of
// its length. ffplay runs through the console runner like every tool, so the
// window that starts a preview stays usable through the runner's line handler;
// a new preview, a conversion or closing the program stops a playing one first
// (ClosePreview).
//
// Nothing here opens a window of its own: the Play command and its percentage
// menu live in the main window, which calls actPlayExecute.
#pragma once

#include "convert/encodingparams.h"
#include "convert/listrow.h"
#include "process/conrun.h"

#include <QString>

namespace varnello {

struct TEngineState;

// Builds ep.ParamsFFplay from fIn, the start offset, the duration and the
// volume position, and returns it:
//   -i "<in>" [-ss 0090.000 ][ -t 0030.000][ -af volume=1.50 ] -sn -window_title "Varnello - <name> - Press Q to exit!"
// (with a blank in front). Names are written with QuoteFileName.
QString GetFFplayParamsStr(TEncodingParams& ep, int volumePosition);

// Stops the running child: "q" on its input, then at once SIGKILL. Nothing
// happens when no child runs.
void ClosePreview(TEngineState& ctx);

// The Play button (PreviewFromPercent off) and the "Start from N%" items
// (on, with the menu item's percentage; one outside 0..100 counts as 0) set
// the context before they call actPlayExecute.
void SetPreviewStart(TEngineState& ctx, bool fromPercent, int percent = 0);

// Plays row with ffplay: stops a running preview, analyses the row's input into
// ctx.CurrentFileInfo, puts the percentage start into the record, builds the
// parameters (GetEncodingParams) and runs ffplay through RunConsoleProcess,
// its lines going into ctx.EncoderOutput. Returns when ffplay ends. With an
// invalid row (or none) nothing is played and the result's Started is false
// with an empty ErrorText.
// Without ffplay nothing is started and ErrorText names the tool and where it
// was looked for.
TConsoleRunResult actPlayExecute(TEngineState& ctx, const TEncoderSettings& s, const TListRowInfo* row,
                                 const TFileAnalyzer& analyze);

// Everything actPlayExecute does before it starts ffplay: afterwards
// ctx.CurrentEncodingParams holds ffplay's path and parameters and
// ctx.EncoderOutput is empty. False when nothing is to be played; *why then
// says why (empty for an invalid row). A window starts ffplay itself, as a
// tool process, and goes on.
bool PreparePreview(TEngineState& ctx, const TEncoderSettings& s, const TListRowInfo* row,
                    const TFileAnalyzer& analyze, QString* why);

// What the user is told once a preview is over: why nothing was started, or
// that ffplay ended with an error (its exit code and last lines, which say
// what it could not do: a damaged file, no audio device). Empty when it
// played, when the user ended it, or when a new preview or the program
// stopped it.
QString PreviewOutcomeText(const TEngineState& ctx, const TConsoleRunResult& r);

} // namespace varnello
