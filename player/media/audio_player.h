// The player's audio engine: opens streams from a file, a block of memory or a
// URL, plays, pauses, stops and seeks them, writes positions and lengths as
// minutes-and-seconds texts and paints the spectrum of the stream that plays.
// It keeps no stream of its own: callers own their handles.
#pragma once

#include "common/records.h"
#include "platform/audio/engine.h"
#include "platform/ui/controls/drawing_board.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vd {

class AudioPlayer {
public:
    using Handle = audio::StreamHandle;
    static constexpr int kBars = audio::kFftBins;

    AudioPlayer() = default;
    virtual ~AudioPlayer() = default;

    virtual bool init(int device = -1, int frequency = 44100);
    virtual void free();
    // An existing file first, then the memory block, then the URL.
    virtual Handle createStream(const std::string& file, std::string_view memory = {}, const std::string& url = {},
                                std::int64_t offset = 0);
    virtual bool play(Handle handle, bool restart = true);
    virtual bool pause(Handle handle);
    virtual bool stop(Handle handle);
    virtual std::int64_t position(Handle handle);
    virtual bool setPosition(Handle handle, std::int64_t bytes);
    virtual std::int64_t length(Handle handle);
    virtual std::string tags(Handle handle);
    // Stopped (0), Playing (1), Stalled (2) or Paused (3).
    virtual audio::Activity isActive(Handle handle);
    virtual bool freeStream(Handle handle);
    // Fills values with the 128 magnitudes; the byte count read, or -1.
    virtual int fftData(Handle handle, std::array<float, kBars>& values);
    virtual bool setMasterVolume(float volume);
    virtual float masterVolume();
    virtual bool setVolume(Handle handle, float volume);
    virtual bool volume(Handle handle, float& volume);
    virtual double bytesToSeconds(Handle handle, std::int64_t bytes);
    virtual std::int64_t secondsToBytes(Handle handle, double seconds);
    // Part 1 red, 2 green, 3 blue of a 0x00BBGGRR colour; any other part 0.
    virtual int colourComponent(std::int64_t colour, int part);
    virtual void drawSpectrum(ui::DrawingBoard& board, Handle handle, ui::Colour gradient1 = 0,
                              ui::Colour gradient2 = 0, ui::Colour barColour = 0xffff, int barStep = 3);
    virtual float cpuUsage();
    // Part 0: whole minutes; any other part: whole seconds within the minute.
    virtual int splitSeconds(double seconds, int part);
    virtual int positionMinutes(Handle handle);
    virtual int positionSecondsPart(Handle handle);
    virtual std::string positionText(Handle handle);
    virtual int lengthMinutes(Handle handle);
    virtual int lengthSecondsPart(Handle handle);
    // "00:0-1" when the stream has no length (it did not open).
    virtual std::string lengthText(Handle handle);

    // The spectrum's board and bars, written only by drawSpectrum on the UI thread.
    ComponentRef canvas;
    bool canvasHasPicture = false;  // it had a background when bound: no gradient under the bars
    bool canvasBound = false;
    std::array<float, kBars> barHeights{};
    std::array<float, kBars> peakHeights{};
};

}  // namespace vd
