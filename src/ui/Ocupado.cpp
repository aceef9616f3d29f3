#include "ui/Ocupado.h"

#include <QApplication>
#include <QCloseEvent>
#include <QList>
#include <QPointer>
#include <QStatusBar>
#include <QWidget>
#include <memory>

namespace kavi::ui {

namespace {

// Input that could start something: refused, and the person is told why.
bool pedeAcao(QEvent::Type t) {
    switch (t) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
        case QEvent::Close:
            return true;
        default:
            return false;
    }
}

// The rest of the same gestures: refused quietly.
bool completaAcao(QEvent::Type t) {
    switch (t) {
        case QEvent::MouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletRelease:
        // A menu's hover would wipe the notice from the status bar.
        case QEvent::StatusTip:
            return true;
        default:
            return false;
    }
}

QStatusBar* barraDe(QWidget* janela) {
    // A menu's popup is a window of its own; its status bar is its owner's.
    for (QWidget* w = janela; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        if (auto* b = w->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly)) return b;
    }
    return nullptr;
}

class Filtro : public QObject {
public:
    Filtro(QString aviso, QList<QPointer<QWidget>> janelas) : aviso_(std::move(aviso)), janelas_(std::move(janelas)) {}
    const QString& aviso() const { return aviso_; }

    bool eventFilter(QObject* alvo, QEvent* e) override {
        const QEvent::Type t = e->type();
        const bool avisa = pedeAcao(t);
        if (!avisa && !completaAcao(t)) return false;
        auto* w = qobject_cast<QWidget*>(alvo);
        if (!w || !congelada(w->window())) return false;
        if (t == QEvent::Close) e->ignore();
        // Taken here, so that no shortcut fires; the key itself is refused next.
        if (t == QEvent::ShortcutOverride) e->accept();
        if (avisa) {
            if (QStatusBar* b = barraDe(w->window()))
                b->showMessage(aviso_, 6000);
            else
                QApplication::beep();
        }
        return true;
    }

private:
    bool congelada(const QWidget* janela) const {
        for (const auto& j : janelas_)
            if (j == janela) return true;
        return false;
    }

    QString aviso_;
    QList<QPointer<QWidget>> janelas_;
};

struct Estado {
    int nivel = 0;
    std::unique_ptr<Filtro> filtro;
};

Estado& estado() {
    static Estado e;
    return e;
}

}  // namespace

Ocupado::Ocupado(QString aviso) {
    Estado& e = estado();
    if (e.nivel++ > 0 || !qApp) return;
    QList<QPointer<QWidget>> janelas;
    for (QWidget* w : QApplication::topLevelWidgets()) janelas.append(w);
    e.filtro = std::make_unique<Filtro>(std::move(aviso), std::move(janelas));
    qApp->installEventFilter(e.filtro.get());
}

Ocupado::~Ocupado() {
    Estado& e = estado();
    if (--e.nivel > 0) return;
    e.filtro.reset();  // a destroyed filter leaves the application's list by itself
}

bool Ocupado::ativo() { return estado().nivel > 0; }

QString Ocupado::aviso() {
    const Estado& e = estado();
    return e.filtro ? e.filtro->aviso() : QString();
}

QString avisoGeracaoEmCurso() {
    return QString::fromUtf8("Geração dos arquivos em andamento: aguarde o término para usar o menu, os botões ou sair.");
}

}  // namespace kavi::ui
