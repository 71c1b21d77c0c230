// The updater's alerts and its small progress window.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include "app/UpdateService.h"
#include "core/L10n.h"
#include "platform/Threading.h"

namespace {

// Once the run ends nothing opens: a quit never waits for the user, and the
// last steps of the workers it runs may still ask for an alert.
bool ending() {
    // The flag is read at each call rather than once, so an alert asked for after the quit began
    // is dropped.
    return BackgroundWork::quitting();
}

// The widget form of UpdatePresenter: modal message boxes, plus one modeless progress window
// tracked through QPointer, so a window that was closed and deleted reads as null.
class WidgetPresenter : public UpdatePresenter {
public:
    // The progress window has no parent, so it is closed here rather than left open after the
    // presenter is gone.
    ~WidgetPresenter() override { closeProgress(); }

    // Answers false without asking once the run is ending, so the caller handles it like "later"
    // and starts no installation.
    bool offerUpdate(const QString& title, const QString& text) override {
        if (ending()) return false;
        // The title is both the window title and the main text, and the notes go in the
        // informative text below it.
        QMessageBox box(QMessageBox::Information, title, title);
        box.setInformativeText(text);
        QPushButton* now = box.addButton(L10n::updateNow(), QMessageBox::AcceptRole);
        box.addButton(L10n::updateLater(), QMessageBox::RejectRole);
        box.setDefaultButton(now);
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        box.exec();
        // exec() blocks in a local event loop; closing the box any way other than the accept
        // button leaves clickedButton() different from now, so the answer is false.
        return box.clickedButton() == now;
    }

    void showInfo(const QString& text) override {
        plain(QMessageBox::Information, QStringLiteral("Software Update"), text);
    }

    void showError(const QString& text) override {
        plain(QMessageBox::Warning, QStringLiteral("Update Failed"), text);
    }

    void showProgress(const QString& title, const QString& status) override {
        // An earlier window is closed first, so at most one progress window exists; when the run
        // is ending, that close still happens but no new window opens.
        closeProgress();
        if (ending()) return;
        // Titled only: no close, minimise or resize control.
        auto* window = new QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint |
                                                Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
        // With delete-on-close, the close() in closeProgress also deletes the window and its
        // children, and both QPointers become null.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(title);
        window->setFixedSize(340, 100);
        auto* label = new QLabel(status, window);
        label->setObjectName(QStringLiteral("updateStatus"));
        // Within the 100-pixel-high window the label sits at y = 100 - 55 - 20 = 25 and the bar at
        // y = 100 - 30 - 20 = 50, both 20 high and 300 wide with a 20-pixel margin on the left.
        label->setGeometry(20, 100 - 55 - 20, 300, 20);
        QFont font = label->font();
        font.setPixelSize(13);
        label->setFont(font);
        auto* bar = new QProgressBar(window);
        bar->setGeometry(20, 100 - 30 - 20, 300, 20);
        bar->setRange(0, 0);  // indeterminate, animating
        bar->setTextVisible(false);
        // Centred on the primary screen's available area; with no primary screen the window system
        // places it.
        if (QScreen* screen = QGuiApplication::primaryScreen())
            window->move(screen->availableGeometry().center() - window->rect().center());
        window->show();
        window->raise();
        window->activateWindow();
        m_window = window;
        m_label = label;
    }

    void setProgressStatus(const QString& status) override {
        // Safe to call with no window: a null label is skipped, and the text is only set when it
        // changed.
        if (m_label && m_label->text() != status) m_label->setText(status);
    }

    void closeProgress() override {
        // The pointers are cleared even when the window was already gone.
        if (m_window) m_window->close();
        m_window = nullptr;
        m_label = nullptr;
    }

private:
    // The shared body of showInfo and showError: one OK button, kept on top, and nothing opens
    // once the run is ending.
    static void plain(QMessageBox::Icon icon, const QString& title, const QString& text) {
        if (ending()) return;
        QMessageBox box(icon, title, title, QMessageBox::Ok);
        box.setInformativeText(text);
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        box.exec();
    }

    QPointer<QWidget> m_window;
    QPointer<QLabel> m_label;
};

}  // namespace

std::unique_ptr<UpdatePresenter> UpdatePresenter::createWidgets() {
    return std::make_unique<WidgetPresenter>();
}
