// libjpeg reports errors by a long jump out of its own code. Each function that calls into it
// sets the jump point itself and keeps only plain data alive between that point and the calls,
// so that the jump skips no destructor; the session's destructor frees what libjpeg allocated.
#include "JpegDecoder.h"

#include <QCoreApplication>
#include <QColor>

#include <csetjmp>
#include <cstdio>
#include <memory>

#include <jpeglib.h>
#include <jerror.h>

namespace lumidex {
namespace {

// Progressive pictures are written in about ten scans; thousands of tiny ones only make the
// decoder pass over the whole picture again and again.
constexpr int kMaxScans = 500;
constexpr std::size_t kChunkBytes = 64 * 1024;

struct Session {
    explicit Session(QIODevice& source) : device(&source) {}
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session()
    {
        if (created)
            jpeg_destroy_decompress(&info);
    }

    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    jpeg_source_mgr source{};
    jpeg_progress_mgr progress{};
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX] = {};
    QIODevice* device;
    bool created = false;
    JOCTET chunk[kChunkBytes] = {};
};

Session& SessionOf(j_common_ptr info)
{
    return *static_cast<Session*>(info->client_data);
}

[[noreturn]] void Stop(j_common_ptr info)
{
    Session& session = SessionOf(info);
    (*info->err->format_message)(info, session.message);
    std::longjmp(session.jump, 1);
}

// Data that ends early, or that lost its place at a restart marker, leaves part of the picture
// grey: for us that is an error, not the warning libjpeg makes of it. Other warnings (stray
// bytes between segments, common in cameras' files) leave the picture whole.
void Notice(j_common_ptr info, int level)
{
    if (level >= 0)
        return;
    const int code = info->err->msg_code;
    if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_MUST_RESYNC)
        Stop(info);
    ++info->err->num_warnings;
}

void WatchScans(j_common_ptr info)
{
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > kMaxScans) {
        Session& session = SessionOf(info);
        std::snprintf(session.message, sizeof session.message, "more than %d scans", kMaxScans);
        std::longjmp(session.jump, 1);
    }
}

void StartSource(j_decompress_ptr) {}
void EndSource(j_decompress_ptr) {}

boolean FillSource(j_decompress_ptr info)
{
    Session& session = SessionOf(reinterpret_cast<j_common_ptr>(info));
    const qint64 read = session.device->read(reinterpret_cast<char*>(session.chunk), qint64(kChunkBytes));
    if (read <= 0) {
        WARNMS(info, JWRN_JPEG_EOF);
        // Not reached: Notice stops at the end of the data.
        session.chunk[0] = 0xFF;
        session.chunk[1] = JPEG_EOI;
        info->src->next_input_byte = session.chunk;
        info->src->bytes_in_buffer = 2;
        return TRUE;
    }
    info->src->next_input_byte = session.chunk;
    info->src->bytes_in_buffer = std::size_t(read);
    return TRUE;
}

void SkipSource(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    auto remaining = std::size_t(count);
    while (remaining > info->src->bytes_in_buffer) {
        remaining -= info->src->bytes_in_buffer;
        FillSource(info);
    }
    info->src->next_input_byte += remaining;
    info->src->bytes_in_buffer -= remaining;
}

// Creates the decompressor on the device and reads its headers. False with the message set.
bool Begin(Session& session)
{
    if (setjmp(session.jump))
        return false;
    session.info.err = jpeg_std_error(&session.errors);
    session.errors.error_exit = Stop;
    session.errors.emit_message = Notice;
    jpeg_create_decompress(&session.info);
    session.created = true;
    session.info.client_data = &session;
    session.source.init_source = StartSource;
    session.source.fill_input_buffer = FillSource;
    session.source.skip_input_data = SkipSource;
    session.source.resync_to_restart = jpeg_resync_to_restart;
    session.source.term_source = EndSource;
    session.info.src = &session.source;
    session.progress.progress_monitor = WatchScans;
    session.info.progress = &session.progress;
    jpeg_read_header(&session.info, TRUE);
    return true;
}

bool IsCmyk(const jpeg_decompress_struct& info)
{
    return info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
}

bool StartDecoding(Session& session, int denominator, qint64 memoryBudget)
{
    if (setjmp(session.jump))
        return false;
    session.info.scale_num = 1;
    session.info.scale_denom = unsigned(denominator);
    session.info.out_color_space = IsCmyk(session.info) ? JCS_CMYK : JCS_EXT_BGRX;
    session.info.mem->max_memory_to_use = long(memoryBudget);
    jpeg_start_decompress(&session.info);
    return true;
}

// Every coefficient of a whole progressive picture is refined to its last bit; a picture whose
// file ends after an early scan, closed with an end marker, has coefficients never sent.
bool AllCoefficientsSent(const jpeg_decompress_struct& info)
{
    if (!info.progressive_mode || info.coef_bits == nullptr)
        return true;
    for (int component = 0; component < info.num_components; ++component) {
        for (int k = 0; k < DCTSIZE2; ++k) {
            if (info.coef_bits[component][k] != 0)
                return false;
        }
    }
    return true;
}

// Reads every row into `bits` (RGB32 rows `stride` bytes apart) and finishes the decode.
bool ReadRows(Session& session, uchar* bits, qsizetype stride)
{
    if (setjmp(session.jump))
        return false;
    jpeg_decompress_struct& info = session.info;
    const bool cmyk = info.out_color_space == JCS_CMYK;
    JSAMPARRAY cmykRow =
        cmyk ? (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, info.output_width * 4, 1)
             : nullptr;
    while (info.output_scanline < info.output_height) {
        auto* target = reinterpret_cast<QRgb*>(bits + stride * qsizetype(info.output_scanline));
        JSAMPROW row = cmyk ? cmykRow[0] : reinterpret_cast<JSAMPROW>(target);
        jpeg_read_scanlines(&info, &row, 1);
        // An arithmetic-coded scan that runs into a marker other than an awaited restart goes on with
        // zeros, without the warning a Huffman-coded one gives: the rest would be grey, and a
        // picture of hundreds of megapixels made of a few bytes takes seconds. Reading ahead into
        // the end marker is normal while the last rows of blocks are decoded, so only a marker
        // met before them counts.
        const int marker = info.unread_marker;
        const bool restart = marker >= JPEG_RST0 && marker <= JPEG_RST0 + 7 && info.restart_interval != 0;
        if (marker != 0 && !restart && info.input_iMCU_row + 1 < info.total_iMCU_rows)
            WARNMS(&info, marker == JPEG_EOI ? JWRN_JPEG_EOF : JWRN_HIT_MARKER);
        // Adobe's CMYK, as Qt reads it: the values are stored inverted.
        for (JDIMENSION x = 0; cmyk && x < info.output_width; ++x) {
            const JSAMPLE* in = row + 4 * x;
            const int k = in[3];
            target[x] = qRgb(k * in[0] / 255, k * in[1] / 255, k * in[2] / 255);
        }
    }
    if (!AllCoefficientsSent(info)) {
        std::snprintf(session.message, sizeof session.message, "its data ends before the last scan");
        return false;
    }
    jpeg_finish_decompress(&info);
    return true;
}

QString MessageOf(const Session& session)
{
    return QString::fromLocal8Bit(session.message);
}

} // namespace

std::optional<JpegFacts> ReadJpegFacts(QIODevice& device, QString& error)
{
    const auto session = std::make_unique<Session>(device);
    if (!Begin(*session)) {
        error = MessageOf(*session);
        return std::nullopt;
    }
    const jpeg_decompress_struct& info = session->info;
    JpegFacts facts{QSize(int(info.image_width), int(info.image_height)), 0};
    // A picture in several scans is gathered whole, as coefficients, before any row comes out.
    if (jpeg_has_multiple_scans(&session->info)) {
        for (int c = 0; c < info.num_components; ++c) {
            const jpeg_component_info& component = info.comp_info[c];
            const qint64 across = (qint64(component.width_in_blocks) + component.h_samp_factor - 1) /
                                  component.h_samp_factor * component.h_samp_factor;
            const qint64 down = (qint64(component.height_in_blocks) + component.v_samp_factor - 1) /
                                component.v_samp_factor * component.v_samp_factor;
            facts.bufferBytes += across * down * qint64(sizeof(JBLOCK));
        }
    }
    return facts;
}

QImage DecodeJpeg(QIODevice& device, int denominator, qint64 memoryBudget, QString& error)
{
    const auto session = std::make_unique<Session>(device);
    if (!Begin(*session) || !StartDecoding(*session, denominator, memoryBudget)) {
        error = MessageOf(*session);
        return {};
    }
    const jpeg_decompress_struct& info = session->info;
    if (qint64(info.output_width) * info.output_height * 4 > memoryBudget) {
        error = QCoreApplication::translate("Imaging", "the decoded picture would exceed the memory allowed");
        return {};
    }
    QImage image(int(info.output_width), int(info.output_height), QImage::Format_RGB32);
    if (image.isNull()) {
        error = QCoreApplication::translate("Imaging", "there is not enough memory");
        return {};
    }
    if (!ReadRows(*session, image.bits(), image.bytesPerLine())) {
        error = MessageOf(*session);
        return {};
    }
    return image;
}

} // namespace lumidex
