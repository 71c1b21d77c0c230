#include "pipeline/LiveRecording.h"

#include <QFile>
#include <algorithm>

#include "audio/AudioFormat.h"
#include "audio/OggOpus.h"
#include "platform/DebugLog.h"

namespace {

// Enough of the file's start for any header our recorders write.
constexpr qint64 kHeaderProbeBytes = 65536;

int samplePeak(const char* data, qint64 bytes, int peak) {
    for (qint64 i = 0; i + 1 < bytes; i += 2) {
        const qint16 v = qint16(quint16(quint8(data[i])) | (quint16(quint8(data[i + 1])) << 8));
        const int a = v == -32768 ? 32767 : (v < 0 ? -v : v);
        if (a > peak) peak = a;
    }
    return peak;
}

// Opens a WAV file that may still be growing: its size and where its PCM
// payload starts, or nothing when it is unreadable or has no "data" chunk.
std::optional<std::pair<qint64, qint64>> openGrowingWAV(QFile& file) {
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const qint64 size = file.size();
    const auto offset =
        AudioFormat::parseDataOffsetForGrowingFile(file.read(std::min(size, kHeaderProbeBytes)));
    if (!offset) return std::nullopt;
    return std::make_pair(size, qint64(*offset));
}

}  // namespace

LiveRecording::LiveRecording(Options options, StreamWindow streamWindow)
    : m_options(std::move(options)), m_streamWindow(std::move(streamWindow)) {
    // Without an encoder the recording simply has no live encoding: the
    // dispatch encodes the whole file.
    m_encoder = OggOpusStream::create(AudioFormat::sampleRate, m_options.opusBitrate);
}

LiveRecording::~LiveRecording() = default;

void LiveRecording::push(const char* pcm, qint64 bytes) {
    std::lock_guard lock(m_mutex);
    m_kept.append(pcm, qsizetype(bytes));
    if (m_odd.isEmpty()) {
        encodeLocked(QByteArray::fromRawData(pcm, qsizetype(bytes)));
        return;
    }
    QByteArray joined = std::exchange(m_odd, {});
    joined.append(pcm, qsizetype(bytes));
    encodeLocked(joined);
}

qint64 LiveRecording::pushedBytes() const {
    std::lock_guard lock(m_mutex);
    return m_keptFrom + m_kept.size();
}

void LiveRecording::encodeLocked(const QByteArray& pcm) {
    // Whole samples only; an odd last byte waits for the next block.
    const qint64 whole = pcm.size() & ~qint64(1);
    // A copy: pcm may be the caller's buffer, gone after the push.
    if (whole < pcm.size()) m_odd = QByteArray(pcm.constData() + whole, 1);
    if (whole <= 0) return;
    m_peak = samplePeak(pcm.constData(), whole, m_peak);
    // A recording longer than the live encoding is used for is sent as WAV:
    // the encoder stops past that length (and a slack), the peak goes on.
    constexpr qint64 kUsefulBytes = qint64(encodingMaxSeconds) * 32000 + encodingSlackBytes;
    const qint64 take = std::min(whole, kUsefulBytes - m_encodedBytes);
    if (!m_encoder || take <= 0) return;
    m_encoder->append(QByteArray(pcm.constData(), qsizetype(take)));
    m_encodedBytes += take;
}

void LiveRecording::emitReadyWindows(bool force) {
    // The windows are cut from the pushed samples, which are the file's
    // payload byte for byte; the file is never read back for them.
    const qint64 available = pushedBytes();
    for (;;) {
        const int k = m_streamedWindows;
        const qint64 start = qint64(k) * windowStepBytes;
        if (start >= available) return;
        const qint64 remainder = available - start;
        if (!(remainder > windowBytes - 1 || (force && remainder > leastLastWindowBytes))) return;
        const qint64 count = std::min(remainder, windowBytes) & ~qint64(1);
        QByteArray pcm;
        {
            std::lock_guard lock(m_mutex);
            const qint64 at = std::clamp<qint64>(start - m_keptFrom, 0, m_kept.size());
            pcm = m_kept.mid(qsizetype(at), qsizetype(count));
        }
        const QByteArray window = AudioFormat::createWAVChunk(pcm, 0, 0, qint64(pcm.size()) / 2);
        if (m_streamWindow)
            m_streamWindow(window, k, m_options.language, m_options.provider, m_options.translateTo,
                           m_options.normalization);
        m_streamedWindows = k + 1;
        // No window starts before the next one's start any more.
        const qint64 nextStart = qint64(k + 1) * windowStepBytes;
        {
            std::lock_guard lock(m_mutex);
            const qint64 n = std::min<qint64>(nextStart - m_keptFrom, m_kept.size());
            if (n > 0) {
                m_kept.remove(0, qsizetype(n));
                m_keptFrom += n;
            }
        }
        if (!(force && available - nextStart > leastLastWindowBytes)) return;
    }
}

int LiveRecording::peak() const {
    std::lock_guard lock(m_mutex);
    return m_peak;
}

bool LiveRecording::hasEncoder() const {
    std::lock_guard lock(m_mutex);
    return bool(m_encoder);
}

qint64 LiveRecording::encodedBytes() const {
    std::lock_guard lock(m_mutex);
    return m_encodedBytes;
}

void LiveRecording::catchUpWithFile(const QString& path) {
    std::lock_guard lock(m_mutex);
    if (!m_encoder) return;
    QFile file(path);
    const auto wav = openGrowingWAV(file);
    if (!wav) return;
    const auto [size, dataOffset] = *wav;
    const qint64 start = dataOffset + m_encodedBytes;
    const qint64 n = (size - start) & ~qint64(1);
    if (n <= 0 || !file.seek(start)) return;
    const QByteArray chunk = file.read(n);
    // A short read leaves the rest for the next look.
    const qint64 got = chunk.size() & ~qint64(1);
    if (got <= 0) return;
    m_peak = samplePeak(chunk.constData(), got, m_peak);
    m_encoder->append(got == chunk.size() ? chunk : chunk.left(qsizetype(got)));
    m_encodedBytes += got;
}

std::optional<QByteArray> LiveRecording::finishEncoding() {
    std::lock_guard lock(m_mutex);
    if (!m_encoder) return std::nullopt;
    std::optional<QByteArray> ogg = m_encoder->finish();
    m_encoder.reset();
    return ogg;
}

void LiveRecording::cutTo(qint64 bytes, const QString& path) {
    const int peak = peakOfWAVFile(path);
    std::lock_guard lock(m_mutex);
    m_kept.truncate(qsizetype(std::clamp<qint64>(bytes - m_keptFrom, 0, m_kept.size())));
    m_odd.clear();
    if (m_encodedBytes > bytes) m_encoder.reset();
    m_peak = peak;
}

void LiveRecording::dropEncoder() {
    std::lock_guard lock(m_mutex);
    m_encoder.reset();
}

int LiveRecording::peakOfWAVFile(const QString& path, qint64 fromByte, int peakSoFar) {
    QFile file(path);
    const auto wav = openGrowingWAV(file);
    if (!wav) return 0;
    const auto [size, dataOffset] = *wav;
    if (size - dataOffset <= 2) return 0;
    int peak = peakSoFar;
    const qint64 start = std::clamp(fromByte & ~qint64(1), qint64(0), size - dataOffset);
    file.seek(dataOffset + start);
    while (!file.atEnd()) {
        const QByteArray block = file.read(1 << 20);
        if (block.isEmpty()) break;
        peak = samplePeak(block.constData(), block.size() & ~qint64(1), peak);
    }
    return peak;
}
