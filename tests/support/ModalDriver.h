#pragma once

#include <QApplication>
#include <QTimer>
#include <functional>

// Runs `act` on the first modal window of type T that the code under test
// opens, as a user would once it appears. Gives up after `timeoutMs`.
template <typename T>
void whenModal(std::function<void(T *)> act, int timeoutMs = 5000)
{
    // Owned by the application, so that a timer still waiting when the test
    // ends goes with it.
    auto *timer = new QTimer(qApp);
    auto remaining = std::make_shared<int>(timeoutMs / 10);
    QObject::connect(timer, &QTimer::timeout, [timer, remaining, act = std::move(act)] {
        if (auto *window = qobject_cast<T *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(window);
        } else if (--*remaining <= 0) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}
