#pragma once

#include <QObject>
#include <QString>
#include <optional>

class FileTranscriptionService;

// The one file upload the Files page starts, and what it is doing: the
// extraction of a video's sound (with its progress), then the upload. It
// belongs to the service, which lives as long as the process, so a page
// rebuilt while the upload runs shows it again; a failure that ended while
// no page was there waits for the next page to show it. Main thread only.
class FileUpload : public QObject {
    Q_OBJECT
public:
    explicit FileUpload(FileTranscriptionService& service, QObject* parent = nullptr);

    bool isRunning() const { return m_running; }
    // While a video's sound is extracted: the last progress (0 to 100).
    std::optional<double> extractingProgress() const { return m_extracting; }
    bool isUploading() const { return m_uploading; }

    // Starts the upload of the file at `path` (a video's sound is extracted
    // first and uploaded under the video's name; a video whose sound cannot
    // be extracted is refused above `limitMb`). False while one runs.
    bool start(const QString& path, bool video, qint64 limitMb, const QString& language);
    // The message of the last failed upload that no page has shown yet;
    // given once.
    std::optional<QString> takeError();

signals:
    // The extraction's progress or the phase changed, or the upload ended.
    void changed();
    // An upload ended; `sent`: the file went to the service (the job list
    // may have changed). Its failure, if any, waits in takeError().
    void finished(bool sent);

private:
    void setPhase(std::optional<double> extracting, bool uploading);

    FileTranscriptionService& m_service;
    bool m_running = false;
    std::optional<double> m_extracting;
    bool m_uploading = false;
    std::optional<QString> m_error;
};
