// SPDX-License-Identifier: GPL-3.0-or-later
// The screenshot software centres show: the real program on a private Xvfb with a picture opened
// from its command line, its window's client area saved once the picture's colour shows.
//   main_window_screenshot PROGRAM PICTURE OUT.png
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <cstdio>

#include "e2e/x_session.h"

using namespace std::chrono_literals;

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: main_window_screenshot PROGRAM PICTURE OUT.png\n");
        return 2;
    }
    tintwell::test::TXServer server(QSize(1024, 768));
    if (!tintwell::test::UseXServer(server))
        return 1;
    QGuiApplication app(argc, argv);
    // The program's settings go to a folder of this run's, never to the user's.
    QTemporaryDir config;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", config.path());
    environment.insert("LANG", "C.UTF-8");
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QString::fromLocal8Bit(argv[1]), {QString::fromLocal8Bit(argv[2])});
    if (!program.waitForStarted(10000)) {
        std::fprintf(stderr, "main_window_screenshot: %s did not start\n", argv[1]);
        return 1;
    }
    const unsigned long window = tintwell::test::WaitForWindow("Tintwell " TINTWELL_PROJECT_VERSION, 30s);
    if (window == 0) {
        std::fprintf(stderr, "main_window_screenshot: no window appeared\n");
        tintwell::test::Stop(program);
        return 1;
    }
    const QRect client = tintwell::test::WindowGeometry(window);
    // The colour swatch leaves the window's starting mid gray once the picture has been read.
    const QPoint swatch = client.topLeft() + QPoint(338, 409);
    const QImage screen = tintwell::test::WaitForScreen(
        [&](const QImage& shot) { return (shot.pixel(swatch) & 0xFFFFFF) != 0x808080; }, 60s);
    // The pointer out of the window (Xvfb draws it into the picture), and a last repaint of the
    // preview, which may follow the colour.
    tintwell::test::XDoTool({"mousemove", "--sync", "1020", "764"});
    QThread::msleep(500);
    const QImage shot = tintwell::test::GrabScreen().copy(client);
    tintwell::test::Stop(program);
    if (screen.isNull() || shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
        std::fprintf(stderr, "main_window_screenshot: the window could not be saved to %s\n", argv[3]);
        return 1;
    }
    return 0;
}
