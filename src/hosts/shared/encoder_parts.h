#pragma once
// What the recording's file formats share: comparing pictures, the file being written and its
// failures, moments in the formats' units; and each format's opening, in a file of its own.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "hosts/shared/recording.h"
#include "pc/files.h"

namespace zentrova::hosts::encoding {

// Pixels differ when their index or the colour of that index does.
bool PixelsDiffer(const IndexedImage& a, const IndexedImage& b, size_t i,
                  const std::array<bool, 256>& entryDiffers);
std::array<bool, 256> EntriesDiffer(const IndexedImage& a, const IndexedImage& b);
// A DAC change shows in a new picture even where no pixel uses the entry: each picture carries
// the DAC of its moment.
bool Same(const IndexedImage& a, const IndexedImage& b);
// The box of pixels that differ between two pictures of one size; empty (left >= right) when
// none does.
void ChangedBox(const IndexedImage& image, const IndexedImage& last, int& left, int& top,
                int& right, int& bottom);
// The message of a failure of the recording's file, named as the user gave it.
std::string FileError(const std::string& path, const pc::AtomicFile& file);
// The recording is written as the run goes into "FILE.part" and takes the final name only when
// complete, so that a failed recording never leaves a broken file nor costs an earlier one.
bool OpenRecording(pc::AtomicFile& file, const std::string& path, std::string& error);
// Whole centiseconds and milliseconds of a moment, rounded to the nearest.
int64_t Centis(int64_t micros);
int64_t Millis(int64_t micros);

// Each null with a one-line error when the file cannot be opened.
std::unique_ptr<Encoder> OpenGif(const RecordOptions& options, std::string& error);
std::unique_ptr<Encoder> OpenWebp(const RecordOptions& options, std::string& error);

}  // namespace zentrova::hosts::encoding
