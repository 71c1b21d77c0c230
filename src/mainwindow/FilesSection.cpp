/*
 * The Files page, where the user sends an audio or video file for transcription and watches its
 * jobs. The constructor builds a header (title, size hint, quota line, select button) above a
 * RecordList fed by a ListRowsModel. It connects AppState limit signals and the service's
 * FileUpload to refresh. selectFile picks a path, checks a non-video file's size and passes it to
 * FileUpload::start; progress and the end of the upload come back through its changed and finished
 * signals. appeared starts the poll timer and loads jobs and limits on a worker, and
 * m_expandedJobId decides which single row shows its whole text.
 */
#include "mainwindow/FilesSection.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <future>

#include "core/L10n.h"
#include "platform/Pasteboard.h"
#include "platform/Required.h"
#include "platform/SettingsStore.h"
#include "platform/Threading.h"
#include "records/FileUpload.h"
#include "ui/Colors.h"
#include "ui/EmptyState.h"
#include "ui/Icons.h"
#include "ui/Labels.h"
#include "ui/Metrics.h"
#include "ui/RecordList.h"
#include "ui/Texts.h"

namespace {

using FileJob = FileTranscriptionService::FileJob;

// A function-local static shared by every FilesSection. It is empty until setFileChooser fills it,
// and while it is empty selectFile falls back to chooseWithDialog.
FilesSection::FileChooser& chooserSlot() {
    static FilesSection::FileChooser chooser;
    return chooser;
}

std::optional<QString> chooseWithDialog(QWidget* parent) {
    QStringList patterns;
    // Each extension gives two patterns, for example "mp3" gives "*.mp3 *.MP3", so the filter
    // matches either letter case.
    for (const QString& ext : FilesSection::allowedExtensions())
        patterns << "*." + ext << "*." + ext.toUpper();
    const QString path =
        QFileDialog::getOpenFileName(parent, QString(), QDir::homePath(),
                                     L10n::filesSection() + " (" + patterns.join(' ') + ")");
    // An empty path from the dialog means the user cancelled, which the FileChooser contract
    // expresses as nullopt.
    if (path.isEmpty()) return std::nullopt;
    return path;
}

}  // namespace

// -------------------------------------------------------------- FileJobRow

QString FileJobRow::statusText(const FileJob& job) {
    // Any status other than queued, processing or done, including an unknown string, falls through
    // to the error text.
    if (job.status == QLatin1String("queued")) return L10n::filesStatusQueued();
    if (job.status == QLatin1String("processing"))
        return L10n::filesStatusProcessing() + " " + QString::number(job.progress) + "%";
    if (job.status == QLatin1String("done")) return L10n::filesStatusDone();
    return L10n::filesStatusError();
}

// Builds up to three lines: the name with a date and duration caption, then the bar, status and
// Copy button, then the text when there is any.
ListRow FileJobRow::describe(const FileJob& job, bool isExpanded) {
    ListRow row;
    row.verticalPadding = Metrics::textGap;
    row.lineSpacing = Metrics::itemGap;
    ListPart name = ListPart::label(job.filename, TextStyle::Body, QFont::DemiBold);
    name.fill = true;
    row.lines << ListLine{
        {name, ListPart::caption(job.formattedDate() + " • " + job.formattedDuration())}};
    ListPart bar;
    bar.kind = ListPart::Kind::progress;
    bar.fill = true;
    // Clamped so a progress of 130 draws a full bar and -5 an empty one.
    bar.value = int(std::clamp<qint64>(job.progress, 0, 100));
    row.lines << ListLine{
        {bar, ListPart::caption(statusText(job)),
         ListPart::textButton(L10n::filesCopy(), copyAction, job.status == QLatin1String("done"))}};
    const QString text = job.displayText();
    if (!text.isEmpty()) {
        ListPart shown = ListPart::label(text);
        shown.fill = true;
        // The text is limited to two lines while the row is collapsed and gets 0 when it is
        // expanded.
        shown.maxLines = isExpanded ? 0 : 2;
        shown.selectable = true;
        if (job.status == QLatin1String("error")) shown.color = Colors::red();
        row.lines << ListLine{{shown}};
    }
    // Only finished or failed rows get a click action, so clicking a queued or processing row does
    // nothing.
    if (job.status == QLatin1String("done") || job.status == QLatin1String("error")) {
        row.clickAction = toggleAction;
        row.expandable = true;
        row.expanded = isExpanded;
    }
    // For example "talk.mp3, " followed by the status text, including the percentage while the job
    // is processing.
    row.accessibleText = job.filename + QStringLiteral(", ") + statusText(job);
    return row;
}

// ------------------------------------------------------------ FilesSection

const QStringList& FilesSection::allowedExtensions() {
    // The order here is the order the picker's filter lists the extensions in.
    static const QStringList list{"mp3",  "wav",  "m4a", "mp4", "aac", "ogg", "opus",
                                  "flac", "webm", "wma", "amr", "mka", "mkv", "mov"};
    return list;
}

bool FilesSection::isVideo(const QString& path) {
    static const QStringList video{"mp4", "mov", "mkv", "webm"};
    // Only the suffix decides, compared in lower case, so "CLIP.MOV" counts as video. The file's
    // contents are never read.
    return video.contains(QFileInfo(path).suffix().toLower());
}

void FilesSection::setFileChooser(FileChooser chooser) {
    chooserSlot() = std::move(chooser);
}

FilesSection::FilesSection(const MainWindowContext& context, QWidget* parent)
    : Page(parent),
      m_context(context),
      m_service(context.fileTranscription) {
    // The service and the settings are required. appState and pasteboard may be null and are
    // checked wherever they are used.
    requireCollaborators("FilesSection", "fileTranscription", m_service, "settings",
                         m_context.settings);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(Metrics::around(Metrics::pageMargin));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Metrics::tightGap);
    m_title = Labels::create(L10n::filesSection(), TextStyle::Title2, QFont::Bold, this);
    m_hint = Labels::create({}, TextStyle::Caption, this, true);
    m_hint->setWordWrap(true);
    m_quota = Labels::create({}, TextStyle::Caption, this);
    m_quota->setWordWrap(true);
    texts->addWidget(m_title);
    texts->addWidget(m_hint);
    texts->addWidget(m_quota);
    header->addLayout(texts, 1);
    m_select = new QPushButton(this);
    connect(m_select, &QPushButton::clicked, this, &FilesSection::selectFile);
    header->addWidget(m_select, 0, Qt::AlignTop);
    page->addLayout(header);
    page->addWidget(Labels::divider(this));

    m_list = new RecordList(QStringLiteral("music.note.list"), this);
    // Kept so that refresh can set the empty-state title again.
    m_empty = m_list->emptyState();
    m_empty->setTitle(L10n::filesEmpty());
    m_model = new ListRowsModel(this);
    m_list->view()->setModel(m_model);
    connect(m_list->view(), &RecordListView::triggered, this, &FilesSection::triggered);
    page->addWidget(m_list, 1);

    // Not started here: appeared starts the timer and disappeared stops it, so a hidden page does
    // not poll.
    m_pollTimer = new QTimer(this);
    m_pollTimer->setInterval(pollIntervalMs);
    connect(m_pollTimer, &QTimer::timeout, this, &FilesSection::pollTick);

    // Without an AppState the header uses fixed defaults in refresh. With one, any limit change
    // rebuilds the header text.
    if (AppState* state = m_context.appState) {
        for (auto signal :
             {&AppState::filesMaxSizeMbChanged, &AppState::filesServiceAvailableChanged,
              &AppState::filesDailyMinutesLimitChanged,
              &AppState::filesDailyMinutesRemainingChanged})
            connect(state, signal, this, &FilesSection::refresh);
    }
    // The upload outlives the page: a page made while it runs shows it.
    FileUpload& upload = m_service->fileUpload();
    // changed drives the button text during extraction and upload. finished says whether the file
    // was sent.
    connect(&upload, &FileUpload::changed, this, &FilesSection::refresh);
    connect(&upload, &FileUpload::finished, this, &FilesSection::uploadFinished);
    // m_jobs is still empty at this point, so the list shows its empty state until the first
    // loadJobs returns.
    rebuildList();
    refresh();
}

FilesSection::~FilesSection() = default;

// Order on showing: header state first, then polling, then any error the upload kept, then a fresh
// load of jobs and limits.
void FilesSection::appeared() {
    refresh();
    m_pollTimer->start();
    // A failure that came while no page was there.
    if (const std::optional<QString> error = m_service->fileUpload().takeError()) showError(*error);
    loadJobs();
}

std::optional<double> FilesSection::extractingProgress() const {
    return m_service->fileUpload().extractingProgress();
}

bool FilesSection::isUploading() const {
    return m_service->fileUpload().isUploading();
}

// Any error is shown first. The list is reloaded only when the file was sent, so that the new job
// appears.
void FilesSection::uploadFinished(bool sent) {
    if (const std::optional<QString> error = m_service->fileUpload().takeError()) showError(*error);
    if (sent) loadJobs();
}

void FilesSection::disappeared() {
    m_pollTimer->stop();
}

void FilesSection::refresh() {
    const AppState* s = m_context.appState;
    // Defaults when there is no AppState: 100 MB, service available, and -1 for both quota values,
    // which shows no quota line.
    const int maxMb = s ? s->filesMaxSizeMb() : 100;
    const bool available = s ? s->filesServiceAvailable() : true;
    const int limit = s ? s->filesDailyMinutesLimit() : -1;
    const int remaining = s ? s->filesDailyMinutesRemaining() : -1;

    Texts::set(m_title, L10n::filesSection());
    Texts::set(m_hint, L10n::filesHint(maxMb));
    QString quota;
    bool warning = false;
    // Precedence is unavailable, then exhausted, then plain hint. With a limit of 60 and 0
    // remaining the line warns that the quota is used up; with 60 and 15 it shows the hint; with a
    // limit of 0 or -1 the text is empty and the label is hidden.
    if (!available) {
        quota = L10n::filesServiceUnavailable();
        warning = true;
    } else if (limit >= 1 && remaining < 1) {
        quota = L10n::filesDailyQuotaExhausted(limit);
        warning = true;
    } else if (limit >= 1) {
        quota = L10n::filesDailyQuotaHint(limit, remaining);
    }
    Texts::set(m_quota, quota);
    m_quota->setVisible(!quota.isEmpty());
    // From the page's palette: the label's own already carries a colour.
    Labels::setTextColor(m_quota, warning ? Colors::orange() : Colors::secondary(palette()));

    const FileUpload& upload = m_service->fileUpload();
    // The extraction percentage is truncated, so 37.8 shows as "37%". While extracting or
    // uploading the plus icon is removed.
    if (const std::optional<double> extracting = upload.extractingProgress()) {
        m_select->setIcon({});
        Texts::set(m_select,
                   L10n::filesExtractingAudio() + " " + QString::number(int(*extracting)) + "%");
    } else if (upload.isRunning()) {
        m_select->setIcon({});
        Texts::set(m_select, L10n::filesUploading());
    } else {
        m_select->setIcon(
            Icons::icon(QStringLiteral("plus"), m_select->palette().buttonText().color()));
        Texts::set(m_select, L10n::filesSelectFile());
    }
    // Enabled only when no upload is running, the service is available and the quota is not used
    // up; the same test that chooses the warning text.
    m_select->setEnabled(!upload.isRunning() && available && !(limit >= 1 && remaining < 1));
    m_empty->setTitle(L10n::filesEmpty());
}

RecordListView* FilesSection::rows() const {
    return m_list->view();
}

void FilesSection::rebuildList() {
    QList<ListRow> rows;
    for (const FileJob& job : m_jobs) {
        ListRow row = FileJobRow::describe(job, m_expandedJobId == job.id);
        // With three jobs, row 0 is first and row 2 is last. A single job is both.
        row.firstInGroup = rows.isEmpty();
        row.lastInGroup = rows.size() == m_jobs.size() - 1;
        rows << row;
    }
    m_model->setRows(std::move(rows));
    m_list->setShowsEmpty(m_jobs.isEmpty());
}

// At most one job is expanded. Toggling the expanded job collapses it, and toggling another job
// moves the expansion to that job.
void FilesSection::toggle(const QString& id) {
    const std::optional<QString> before = m_expandedJobId;
    if (m_expandedJobId == id)
        m_expandedJobId.reset();
    else
        m_expandedJobId = id;
    // Only the rows whose state changed are described again.
    for (int i = 0; i < m_jobs.size(); ++i) {
        const QString& job = m_jobs.at(i).id;
        // A job is described again only if it was or now is expanded. Moving from A to B redraws
        // both; collapsing A redraws only A. An empty optional never equals a job id.
        if (job != before && job != m_expandedJobId) continue;
        ListRow row = FileJobRow::describe(m_jobs.at(i), m_expandedJobId == job);
        row.firstInGroup = i == 0;
        row.lastInGroup = i == m_jobs.size() - 1;
        m_model->setRow(i, std::move(row));
    }
}

void FilesSection::triggered(int row, const QString& action) {
    // Row indices outside the current job list are ignored.
    if (row < 0 || row >= m_jobs.size()) return;
    const FileJob job = m_jobs.at(row);
    if (action == FileJobRow::toggleAction) {
        toggle(job.id);
    } else if (action == FileJobRow::copyAction && job.status == QLatin1String("done")) {
        // Not hidden from the clipboard history: recorded like any copy.
        Pasteboard* board = m_context.pasteboard;
        if (!board) return;
        board->clearContents();
        // A finished job with no text copies an empty string.
        board->setString(job.text.value_or(QString()));
    }
}

// Loads on a worker through runAsync and applies the result back on the page. Either half can come
// back as nullopt and then leaves the current list or limits as they are.
void FilesSection::loadJobs() {
    FileTranscriptionService* service = m_service;
    struct Loaded {
        std::optional<QList<FileJob>> jobs;
        std::optional<FileTranscriptionService::FileLimits> limits;
    };
    auto work = [service] {
        // The limits are fetched on a second thread while this one reads the jobs. get() waits for
        // the limits before the result is returned.
        auto limits = std::async(std::launch::async, [service] { return service->getLimits(); });
        Loaded loaded;
        loaded.jobs = service->getJobs();
        loaded.limits = limits.get();
        return loaded;
    };
    runAsync(this, std::move(work), [this](const Loaded& loaded) {
        // A failed job fetch keeps the old list. A successful one replaces all rows through
        // rebuildList.
        if (loaded.jobs) {
            m_jobs = *loaded.jobs;
            rebuildList();
        }
        if (loaded.limits && m_context.appState)
            m_context.appState->applyFileLimits(loaded.limits->toAppState());
    });
}

// At most one reload per tick, and only while some job is still queued or processing. Once every
// job is done or failed, the ticks do nothing.
void FilesSection::pollTick() {
    for (const FileJob& job : m_jobs) {
        if (job.status == QLatin1String("queued") || job.status == QLatin1String("processing")) {
            loadJobs();
            return;
        }
    }
}

void FilesSection::selectFile() {
    const FileChooser& chooser = chooserSlot();
    // A chooser set through setFileChooser takes precedence over the file dialog.
    const std::optional<QString> path = chooser ? chooser(this) : chooseWithDialog(this);
    if (!path || path->isEmpty()) return;
    const qint64 limitMb = m_context.appState ? m_context.appState->filesMaxSizeMb() : 100;
    const bool video = isVideo(*path);
    // Only audio is checked here: a video's sound is extracted first, and the limit is passed on
    // to start. A path that no longer exists skips the check and goes straight to start.
    if (!video) {
        const QFileInfo info(*path);
        if (info.exists() && info.size() > FileTranscriptionService::sizeLimitBytes(limitMb)) {
            showError(L10n::filesTooLarge(int(limitMb)));
            return;
        }
    }
    // The recognition language comes from settings, or its default when none is stored.
    m_service->fileUpload().start(
        *path, video, limitMb,
        m_context.settings->stringOrDefault(SettingsKeys::recognitionLanguage));
}

// Stores the message for uploadError() and closes an earlier alert that is still open (m_alert
// becomes null once that alert is deleted). open() shows the box without blocking, and closing it
// clears m_uploadError.
void FilesSection::showError(const QString& message) {
    m_uploadError = message;
    if (m_alert) m_alert->close();
    auto* box = new QMessageBox(QMessageBox::Warning, L10n::filesStatusError(), message,
                                QMessageBox::Ok, this);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    connect(box, &QMessageBox::finished, this, [this] { m_uploadError.reset(); });
    m_alert = box;
    box->open();
}
