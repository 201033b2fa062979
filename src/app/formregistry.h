#pragma once

#include <QPointer>
#include <QWidget>
#include <typeindex>
#include <unordered_map>
#include <vector>

class App;
class DriveDir;
class FrmInit;
class Lista;
class MainForm;
class Master;
class Parametri;
class Risultati;
class ScelRis;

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
        m_forms[std::type_index(typeid(T))] = created;
        std::erase_if(m_order, [](const QPointer<QWidget>& w) { return w.isNull(); });
        m_order.push_back(created);
        return created;
    }

    // The window of type T when it exists, else nullptr; never creates it.
    template <class T> T* find() const {
        auto it = m_forms.find(std::type_index(typeid(T)));
        return it == m_forms.end() ? nullptr : static_cast<T*>(it->second.data());
    }

    DriveDir* driveDir();
    MainForm* mainForm();
    FrmInit* frmInit();
    Master* master();
    Parametri* parametri();
    Risultati* risultati();
    ScelRis* scelRis();
    Lista* lista();

private:
    App& m_app;
    std::unordered_map<std::type_index, QPointer<QWidget>> m_forms;
    std::vector<QPointer<QWidget>> m_order;
};
