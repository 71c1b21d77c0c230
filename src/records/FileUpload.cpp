/*
 * Runs one upload at a time on a background task and reports its phase to the main thread. start()
 * sets the first phase, then a worker runs. For a video, the worker extracts the audio into a
 * private temporary Ogg file. It then uploads through the service and removes any temporary file.
 * The completion handler, back on the main thread, clears the running flag, keeps any error for
 * takeError(), and emits changed and finished. Phase updates from the worker go through runOnMain
 * with a QPointer to this object.
 */
#include "records/FileUpload.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <atomic>
#include <memory>

#include "core/L10n.h"
#include "platform/PrivateFiles.h"
#include "platform/Threading.h"
#include "records/FileTranscriptionService.h"

FileUpload::FileUpload(FileTranscriptionService& service, QObject* parent)
    : QObject(parent), m_service(service) {}

std::optional<QString> FileUpload::takeError() {
    ORMIL_ASSERT_MAIN_THREAD();
    // Returns the error and clears it, so a second call gives nothing until another upload fails.
    return std::exchange(m_error, std::nullopt);
}

void FileUpload::setPhase(std::optional<double> extracting, bool uploading) {
    // Emits only on a real change, so a repeated progress value sends no signal.
    if (m_extracting == extracting && m_uploading == uploading) return;
    m_extracting = extracting;
    m_uploading = uploading;
    emit changed();
}

bool FileUpload::start(const QString& path, bool video, qint64 limitMb, const QString& language) {
    ORMIL_ASSERT_MAIN_THREAD();
    // Refuses a second upload while one runs; only the completion handler clears the flag.
    if (m_running) return false;
    m_running = true;
    m_error.reset();
    // A video starts in the extracting phase at 0%; any other file starts with no phase until the
    // upload begins.
    setPhase(video ? std::optional<double>(0.0) : std::nullopt, false);
    QPointer<FileUpload> self(this);
    FileTranscriptionService* service = &m_service;
    struct Uploaded {
        bool tooLarge = false;
        std::optional<QString> error;
    };
    auto work = [self, service, path, video, limitMb, language] {
        QString uploadPath = path;
        QString temporary;
        std::optional<QString> displayName;
        if (video) {
            // Progress that is delivered after the extraction ended is dropped.
            auto extracting = std::make_shared<std::atomic<bool>>(true);
            const std::optional<QByteArray> ogg = FileTranscriptionService::extractOpusAudio(
                path, [self, extracting](double percent) {
                    runOnMain(self, [self, extracting, percent] {
                        if (self && extracting->load()) self->setPhase(percent, false);
                    });
                });
            // If the extraction fails or is empty, or the temporary file cannot be written,
            // uploadPath stays the video itself.
            if (ogg && !ogg->isEmpty()) {
                // The sound of what was said stays private while it uploads.
                const QString file =
                    PrivateFiles::writeTemporaryFile(QString(), QStringLiteral(".ogg"), *ogg);
                if (!file.isEmpty()) {
                    uploadPath = temporary = file;
                    displayName = QFileInfo(path).fileName();
                }
            }
            extracting->store(false);
            runOnMain(self, [self] { self->setPhase(std::nullopt, false); });
            // When falling back to the original video, the file is refused if it is larger than
            // limitMb: 30 MB against a 25 MB limit is refused. A file that does not exist skips
            // this check and fails in the upload instead.
            if (temporary.isEmpty()) {
                const QFileInfo info(path);
                if (info.exists() &&
                    info.size() > FileTranscriptionService::sizeLimitBytes(limitMb))
                    return Uploaded{true, std::nullopt};
            }
        }
        runOnMain(self, [self] { self->setPhase(std::nullopt, true); });
        const FileTranscriptionService::UploadResult result =
            service->upload(uploadPath, language, displayName, false);
        // The temporary audio is removed after the upload, whether or not the upload succeeded.
        if (!temporary.isEmpty()) QFile::remove(temporary);
        return Uploaded{false, result.error};
    };
    runAsync(this, std::move(work), [this, limitMb](const Uploaded& uploaded) {
        m_running = false;
        if (uploaded.tooLarge)
            m_error = L10n::filesVideoExtractFailedTooLarge(int(limitMb));
        else
            m_error = uploaded.error;
        // Told even when the phase was already over (a video refused after
        // its extraction): the page's button follows the running flag too.
        m_extracting.reset();
        m_uploading = false;
        emit changed();
        // sent is false only for a video refused as too large; a failed upload still reports true.
        emit finished(!uploaded.tooLarge);
    });
    return true;
}
