#pragma once
// The libjpeg calls that can fail, each behind its own setjmp.
//
// libjpeg reports a fatal error by calling error_exit, which must not return. Ours
// formats the decoder's message into the session and jumps back to the guarded call,
// which then returns false; the caller turns the message into our exception. So no C++
// exception ever passes through libjpeg's C code, and since the guarded functions hold
// only plain locals, the jump skips no destructor.
//
// Warnings never print. Damaged entropy data (libjpeg's "Corrupt JPEG data" warnings)
// is repaired by the decoder as usual and is not an error, so a photo with a few bad
// bytes still opens. A file that ends before its picture does is an error, "Premature
// end of JPEG file", rather than a picture whose rest is grey: that is when the data
// ran out and the decoder then still needed bits. (A file that lacks only its final
// end marker has lost nothing and opens.)
//
// Limits against hostile files: at most kMaxJpegScans scans (each progressive scan
// is a pass over the whole picture) and kMaxJpegMemory bytes of decoder memory.

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first

#include <jpeglib.h>

namespace pyrolux {

constexpr int kMaxJpegScans = 500;
constexpr long kMaxJpegMemory = 1L << 30;

// One decompression. Value-initialise it (TJpegSession s{}), never copy or move it
// (libjpeg keeps pointers into it), and end it with JpegDestroy.
struct TJpegSession {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr errors;
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool dataEnded;  // the data ran out and libjpeg was handed an end marker
};

// Creates the decompressor over the data, keeps the APP1 markers (EXIF) and reads the
// header up to the first scan.
bool JpegReadHeader(TJpegSession& session, const std::uint8_t* data, std::size_t size);
// Starts decompression with the output settings already made in session.cinfo.
bool JpegStartDecompress(TJpegSession& session);
// Reads up to maxLines rows into rows[]; linesRead tells how many arrived.
bool JpegReadScanlines(TJpegSession& session, JSAMPARRAY rows, JDIMENSION maxLines,
                       JDIMENSION& linesRead);
// Frees everything the decompressor holds; safe on a session never created.
void JpegDestroy(TJpegSession& session);

}  // namespace pyrolux
