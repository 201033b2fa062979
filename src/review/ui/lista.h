#pragma once

#include <QWidget>

class App;
class FlexGrid;

// The question list: the questions of the loaded test, in the order and
// number the test asks them, each with its answers. The list is built when
// the window is created; showing it again shows the same list, and only a
// window closed by its close box is built anew, from the state of then.
class Lista : public QWidget {
    Q_OBJECT
public:
    explicit Lista(App& app);

    // "&Lista": shows the window without blocking the main window.
    static Lista* open(App& app);

    FlexGrid* grid() const { return m_grid; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeGrid();

    App& m_app;
    FlexGrid* m_grid = nullptr;
};
