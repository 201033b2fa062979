#pragma once

#include "fakeui.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

class App;

// A temporary program folder and an App on it with the scripted Ui. The App
// is built on first use, so files and the random sequence can be set first.
class TestHome {
public:
    TestHome();
    // On a folder that outlives the App (a program run again on it); an
    // empty name takes a temporary folder.
    explicit TestHome(const QString& folder);
    ~TestHome();

    QString home() const; // ends with "/"
    QString path(const QString& rel) const { return home() + rel; }
    void write(const QString& rel, const QByteArray& bytes) const;
    QByteArray read(const QString& rel) const;
    bool exists(const QString& rel) const;
    // Copies a file from a test's data folder into the program folder.
    void copy(const QString& from, const QString& rel) const;

    // Values the App's random source returns in turn, over and over.
    void setRandom(QList<double> values) { m_random = std::move(values); }

    App& app();
    FakeUi& ui() { return *m_ui; }
    int endCount() const { return m_ends; }

private:
    QTemporaryDir m_dir;
    QString m_folder; // when given: used instead of m_dir
    FakeUi* m_ui = nullptr;
    std::unique_ptr<FakeUi> m_pendingUi;
    std::unique_ptr<App> m_app;
    QList<double> m_random;
    int m_ends = 0;
};

// Runs action on the active modal window as soon as one is up, from inside
// its event loop. The action gets the window.
void whenModal(std::function<void(QWidget*)> action);

// The named child of w of type T; fails the test when it is missing.
template <class T> T* child(QWidget* w, const QString& name) {
    T* c = w ? w->findChild<T*>(name) : nullptr;
    if (!c)
        ADD_FAILURE() << "no child " << name.toStdString();
    return c;
}
