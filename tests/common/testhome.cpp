/*
 * Sets up a program folder and a scripted Ui for a test, and builds the App on them at the first
 * call of app(). That call moves the FakeUi into the App, while m_ui keeps pointing at it, so ui()
 * works before and after. It also reads the random values, so setRandom has no effect later.
 * whenModal stands apart and polls with timers for a modal window.
 */
#include "testhome.h"

#include "app/ui/app.h"
#include "core/randomsource.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <gtest/gtest.h>

TestHome::TestHome() : m_pendingUi(std::make_unique<FakeUi>()) {
    m_ui = m_pendingUi.get();
    EXPECT_TRUE(m_dir.isValid());
}

TestHome::TestHome(const QString& folder)
    : m_folder(folder.isEmpty() ? QString() : QDir(folder).absolutePath()),
      m_pendingUi(std::make_unique<FakeUi>()) {
    m_ui = m_pendingUi.get();
    // m_dir has made its temporary folder by now, even when another one was given; then it is
    // removed at once.
    if (m_folder.isEmpty())
        EXPECT_TRUE(m_dir.isValid());
    else
        m_dir.remove();
}

// Defined here because the header only declares App, and destroying the unique_ptr needs the whole
// type.
TestHome::~TestHome() = default;

QString TestHome::home() const { return (m_folder.isEmpty() ? m_dir.path() : m_folder) + u'/'; }

void TestHome::write(const QString& rel, const QByteArray& bytes) const {
    const QString p = path(rel);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << p.toStdString();
    f.write(bytes);
}

QByteArray TestHome::read(const QString& rel) const {
    QFile f(path(rel));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

bool TestHome::exists(const QString& rel) const { return QFileInfo::exists(path(rel)); }

void TestHome::copy(const QString& from, const QString& rel) const {
    QFile f(from);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << from.toStdString();
    write(rel, f.readAll());
}

App& TestHome::app() {
    if (!m_app) {
        std::unique_ptr<RandomSource> random;
        if (m_random.isEmpty())
            random = std::make_unique<RandomSource>();
        else
            random = std::make_unique<SequenceRandom>(m_random);
        m_app = std::make_unique<App>(home(), std::move(m_pendingUi), std::move(random));
        m_app->setEndHandler([this] { ++m_ends; });
        // Each test keeps its per-user settings to itself.
        m_app->setUserSettingsFile(home() + QStringLiteral(".user-settings.conf"));
    }
    return *m_app;
}

void whenModal(std::function<void(QWidget*)> action) {
    // The function is shared with the timers it starts, so it lives on after whenModal returns.
    auto attempt = std::make_shared<std::function<void(int)>>();
    *attempt = [action, attempt](int triesLeft) {
        QWidget* w = QApplication::activeModalWidget();
        // After the last try the action still runs, with a null window, so it must cope with one.
        if (w || triesLeft == 0) {
            if (!w)
                ADD_FAILURE() << "no modal window came up";
            action(w);
            *attempt = nullptr; // break the cycle
            return;
        }
        QTimer::singleShot(10, [attempt, triesLeft] {
            if (*attempt)
                (*attempt)(triesLeft - 1);
        });
    };
    // The first look waits for the event loop, so whenModal is called before the code that opens
    // the window. 300 tries 10 ms apart give it about 3 seconds.
    QTimer::singleShot(0, [attempt] {
        if (*attempt)
            (*attempt)(300);
    });
}
