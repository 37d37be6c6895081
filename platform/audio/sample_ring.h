// A fixed ring of interleaved stereo 16-bit frames between a stream's decoding
// thread and the mixer. Not locked: its owner guards it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vd::audio {

class SampleRing {
public:
    explicit SampleRing(std::size_t frames) : samples_(frames * 2) {}

    std::size_t size() const { return count_; }
    std::size_t space() const { return capacity() - count_; }
    std::size_t capacity() const { return samples_.size() / 2; }
    bool empty() const { return count_ == 0; }
    void clear() { head_ = count_ = 0; }

    // Copies in as many of `frames` frames as fit; returns how many.
    std::size_t push(const std::int16_t* from, std::size_t frames) {
        std::size_t n = std::min(frames, space());
        std::size_t tail = (head_ + count_) % capacity();
        for (std::size_t done = 0; done < n;) {
            std::size_t run = std::min(n - done, capacity() - tail);
            std::copy_n(from + done * 2, run * 2, samples_.begin() + static_cast<std::ptrdiff_t>(tail * 2));
            done += run;
            tail = (tail + run) % capacity();
        }
        count_ += n;
        return n;
    }

    // Takes out up to `frames` frames in order; returns how many.
    std::size_t pop(std::int16_t* to, std::size_t frames) {
        std::size_t n = std::min(frames, count_);
        for (std::size_t done = 0; done < n;) {
            std::size_t run = std::min(n - done, capacity() - head_);
            std::copy_n(samples_.begin() + static_cast<std::ptrdiff_t>(head_ * 2), run * 2, to + done * 2);
            done += run;
            head_ = (head_ + run) % capacity();
        }
        count_ -= n;
        return n;
    }

private:
    std::vector<std::int16_t> samples_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};

}  // namespace vd::audio
