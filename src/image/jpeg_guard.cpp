#include "image/jpeg_guard.h"

#include <cstring>

#include <jerror.h>

namespace pyrolux {

namespace {

TJpegSession& SessionOf(j_common_ptr cinfo) {
    return *static_cast<TJpegSession*>(cinfo->client_data);
}

[[noreturn]] void JumpBack(j_common_ptr cinfo) {
    TJpegSession& session = SessionOf(cinfo);
    (*cinfo->err->format_message)(cinfo, session.message);
    std::longjmp(session.jump, 1);
}

void ErrorExit(j_common_ptr cinfo) { JumpBack(cinfo); }

// Level -1 is a warning, higher levels are trace messages.
void EmitMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    TJpegSession& session = SessionOf(cinfo);
    ++cinfo->err->num_warnings;
    if (cinfo->err->msg_code == JWRN_JPEG_EOF) {
        session.dataEnded = true;
    } else if (cinfo->err->msg_code == JWRN_HIT_MARKER && session.dataEnded) {
        // The decoder needs bits that the file does not have: it was cut short.
        cinfo->err->msg_code = JWRN_JPEG_EOF;
        JumpBack(cinfo);
    }
}

void OutputMessage(j_common_ptr) {}

void Progress(j_common_ptr cinfo) {
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (decompress->input_scan_number > kMaxJpegScans) {
        TJpegSession& session = SessionOf(cinfo);
        std::snprintf(session.message, sizeof session.message,
                      "JPEG file has too many scans (more than %d)", kMaxJpegScans);
        std::longjmp(session.jump, 1);
    }
}

}  // namespace

bool JpegReadHeader(TJpegSession& session, const std::uint8_t* data, std::size_t size) {
    jpeg_decompress_struct& cinfo = session.cinfo;
    cinfo.err = jpeg_std_error(&session.errors);
    session.errors.error_exit = ErrorExit;
    session.errors.emit_message = EmitMessage;
    session.errors.output_message = OutputMessage;
    cinfo.client_data = &session;  // kept by jpeg_create_decompress
    if (setjmp(session.jump)) return false;
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = kMaxJpegMemory;
    session.progress.progress_monitor = Progress;
    cinfo.progress = &session.progress;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    return true;
}

bool JpegStartDecompress(TJpegSession& session) {
    if (setjmp(session.jump)) return false;
    jpeg_start_decompress(&session.cinfo);
    return true;
}

bool JpegReadScanlines(TJpegSession& session, JSAMPARRAY rows, JDIMENSION maxLines,
                       JDIMENSION& linesRead) {
    if (setjmp(session.jump)) return false;
    linesRead = jpeg_read_scanlines(&session.cinfo, rows, maxLines);
    return true;
}

void JpegDestroy(TJpegSession& session) { jpeg_destroy_decompress(&session.cinfo); }

}  // namespace pyrolux
