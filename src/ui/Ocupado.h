#pragma once
// Work that lets pending events through while it runs (a generation run repaints between
// rows) must not have its windows closed, freed or reused under it. Such work holds an
// Ocupado for its span: the windows that were open when it began then refuse the user's
// clicks, keys and close requests (close box, Alt+F4, close()), and the window's status bar
// says why. What the work opens itself (its questions, the report preview, the wait window)
// is used as usual. One guard for every button and menu entry, present and future.
#include <QString>

namespace kavi::ui {

class Ocupado {
public:
    explicit Ocupado(QString aviso);
    ~Ocupado();
    Ocupado(const Ocupado&) = delete;
    Ocupado& operator=(const Ocupado&) = delete;

    static bool ativo();
    // What a refused request is told: the text of the outermost work.
    static QString aviso();
};

// The generation run's text.
QString avisoGeracaoEmCurso();

}  // namespace kavi::ui
