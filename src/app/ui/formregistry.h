#pragma once

#include <QPointer>
#include <QWidget>
#include <typeindex>
#include <unordered_map>
#include <vector>

class Allievo;
class App;
class Classe;
class DriveDir;
class FrmInit;
class ImmForm;
class Lista;
class MainForm;
class Master;
class Parametri;
class Risultati;
class ScelRis;
class Stampa;
class SuggForm;
class TestForm;

// DESIGN: every window is a single instance, created the first time it is
// asked for and kept, with its state, while hidden. A window closed by its
// close box is destroyed (WA_DeleteOnClose) and comes back fresh next time.
class FormRegistry {
public:
    explicit FormRegistry(App& app) : m_app(app) {}
    ~FormRegistry();
    FormRegistry(const FormRegistry&) = delete;
    FormRegistry& operator=(const FormRegistry&) = delete;

    // The one window of type T, created on first use with T(App&).
    template <class T> T* form() {
        if (T* existing = find<T>())
            return existing;
        T* created = new T(m_app);
        m_forms[std::type_index(typeid(T))] = {created,
                                               created->testAttribute(Qt::WA_DeleteOnClose)};
        std::erase_if(m_order, [](const QPointer<QWidget>& w) { return w.isNull(); });
        m_order.push_back(created);
        return created;
    }

    // The window of type T when it exists, else nullptr; never creates it.
    template <class T> T* find() const {
        auto it = m_forms.find(std::type_index(typeid(T)));
        if (it == m_forms.end() || closing(it->second))
            return nullptr;
        return static_cast<T*>(it->second.window.data());
    }

    Classe* classe();
    DriveDir* driveDir();
    MainForm* mainForm();
    FrmInit* frmInit();
    Master* master();
    Parametri* parametri();
    Risultati* risultati();
    ScelRis* scelRis();
    Lista* lista();
    TestForm* testForm();
    Allievo* allievo();
    SuggForm* suggForm();
    ImmForm* immForm();
    Stampa* stampa();

private:
    App& m_app;
    struct Entry {
        QPointer<QWidget> window;
        bool deleteOnClose = false;
    };
    // A window closed by its close box is already gone for the program,
    // although its deletion waits for the event loop: closing drops the
    // delete-on-close mark as it schedules the deletion.
    static bool closing(const Entry& e) {
        return !e.window || (e.deleteOnClose && !e.window->testAttribute(Qt::WA_DeleteOnClose));
    }

    std::unordered_map<std::type_index, Entry> m_forms;
    std::vector<QPointer<QWidget>> m_order;
};
