// Answers a dialog that a window test opens: act runs on the visible top-level window of
// type T and that object name once it is open, from a timer of owner. A dialog that does
// not open within the time fails the test, and the window that is modal then is closed,
// so that the test goes on instead of waiting on it for ever.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

namespace veltrx::testing {

template <class T>
void whenDialogOpens(QObject* owner, const char* name, std::function<void(T*)> act,
                     int withinMs = 30'000) {
    constexpr int kTickMs = 20;
    auto* timer = new QTimer(owner);
    auto ticks = std::make_shared<int>(withinMs / kTickMs);
    QObject::connect(timer, &QTimer::timeout, timer, [=, objectName = std::string(name)] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<T*>(w);
            if (!dialog || w->objectName() != objectName.c_str() || !w->isVisible()) continue;
            timer->deleteLater();
            act(dialog);
            return;
        }
        if (--*ticks > 0) return;
        timer->deleteLater();
        ADD_FAILURE() << "the dialog " << objectName << " did not open";
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            modal->reject();
    });
    timer->start(kTickMs);
}

// The child of that name; a missing one fails the test (and is null).
template <class T>
T* namedChild(const QObject* parent, const char* name) {
    T* w = parent ? parent->findChild<T*>(name) : nullptr;
    if (!w) ADD_FAILURE() << "no widget named " << name;
    return w;
}

}  // namespace veltrx::testing
