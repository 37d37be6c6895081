// Sound files made by the tests themselves: sines of known frequency and length.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace vd::test {

// A 16-bit PCM WAV file's bytes.
std::string sineWav(double frequency, double seconds, int rate = 44100, int channels = 2, double amplitude = 0.5);

// Encodes a stereo sine with one of FFmpeg's encoders into a container. False when
// this FFmpeg lacks the encoder or the container, or the encoding fails.
bool encodeSine(const std::string& path, const std::string& container, const std::string& encoder, double frequency,
                double seconds, int rate = 44100);

// A variable-bitrate MP3 with no Xing or VBRI header, so nothing but the frames
// themselves tells its length: `loudSeconds` of noise (the highest bitrates) and
// silence (the lowest) up to `seconds`. Its bitrate at the start promises far
// less than its real length. False when this FFmpeg cannot encode MP3.
bool encodeVbrMp3WithoutLengthHeader(const std::string& path, double loudSeconds, double seconds);

// Music-like sound as an MP3: a kick every half second, noise hats and a chord
// that changes every second, so its spectrum moves all the time, as a song's
// does. False when this FFmpeg cannot encode MP3.
bool encodeBeatMp3(const std::string& path, double seconds);

// The left channel of 16-bit stereo little-endian samples, from -1 to 1.
std::vector<double> leftChannel(const std::string& raw);

// Strength of one frequency in 44,100 Hz samples (Goertzel), about the amplitude of a sine there.
double toneStrength(const std::vector<double>& samples, double frequency);

// Waits in real time until pred() holds; false on time-out.
bool waitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace vd::test
