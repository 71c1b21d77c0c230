// A text field in a process of its own, for tests that type into "another
// application". It prints "window <id>" once shown, "focused" when its window
// gets the keyboard focus and "unfocused" when it loses it (then
// "focus-window main|none|<class>": which of its windows has it), and
// "text <contents>" after every change, one line each, contents
// percent-encoded so a line stays one line, and "key <Qt key, hex>" for
// every key press its window gets. ORMIL_PEER_APP_ID, when set, is its
// desktop entry id (a Wayland window's app id); with ORMIL_PEER_MENU set it
// has a menu bar whose "File" menu (Alt+F) prints "menu File" when it opens
// and "closed File" when it closes.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <cstdio>

namespace {
void say(const QByteArray& line) {
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
// Tells the key presses that reach the application: each once, as its
// window gets it from the display, whichever widget then takes it.
class KeyTeller : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && watched->isWindowType())
            say("key " + QByteArray::number(static_cast<QKeyEvent*>(event)->key(), 16));
        return QObject::eventFilter(watched, event);
    }
};
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("ORMIL_PEER_APP_ID"))
        QGuiApplication::setDesktopFileName(qEnvironmentVariable("ORMIL_PEER_APP_ID"));
    QWidget window;
    window.setWindowTitle("Text field peer");
    auto* layout = new QVBoxLayout(&window);
    if (qEnvironmentVariableIsSet("ORMIL_PEER_MENU")) {
        auto* bar = new QMenuBar(&window);
        QMenu* file = bar->addMenu(QStringLiteral("&File"));
        file->addAction(QStringLiteral("Nothing"));
        QObject::connect(file, &QMenu::aboutToShow, [] { say("menu File"); });
        QObject::connect(file, &QMenu::aboutToHide, [] { say("closed File"); });
        layout->setMenuBar(bar);
    }
    auto* edit = new QLineEdit(&window);
    KeyTeller keys;
    app.installEventFilter(&keys);
    layout->addWidget(edit);
    window.resize(400, 60);
    QObject::connect(edit, &QLineEdit::textChanged,
                     [](const QString& text) { say("text " + QUrl::toPercentEncoding(text)); });
    QObject::connect(&app, &QGuiApplication::focusWindowChanged, [&window](QWindow* w) {
        say(w ? "focused" : "unfocused");
        say(QByteArray("focus-window ") +
            (!w ? "none" : w == window.windowHandle() ? "main" : w->metaObject()->className()));
    });
    window.show();
    edit->setFocus();
    say("window " + QByteArray::number(static_cast<qulonglong>(window.winId())));
    return app.exec();
}
