#pragma once
// "Pendências do SIOPE": the records that stop a generation run (checks 1 to 6, both
// years), grouped by check with the count of each. A double click or "Relacionar" opens
// the relationship editor on the record; the list is read again when it closes.
#include <QDialog>
#include <functional>

#include "generation/Pendencias.h"
#include "relationship/Relacionamento.h"
#include "ui/TFRelacionar.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kavi::db {
class Tdm;
}

namespace kavi::ui {

class TfrmPendencias : public QDialog {
    Q_OBJECT
public:
    // Opens the editor of a mode on a record; empty: TFRelacionar, modal over the owner.
    using AbreEditor = std::function<void(QWidget* dono, relationship::Modo modo, TFRelacionar::Alvo alvo)>;

    explicit TfrmPendencias(db::Tdm& dm, QWidget* pai = nullptr, AbreEditor abreEditor = {});

    // The main window's menu entry and the generation window after a check's stop.
    static void abre(QWidget* dono, db::Tdm& dm);

    // The editor's mode for a check (1..6).
    static relationship::Modo modoDa(int verificacao);

    QTreeWidget* lista() const { return lista_; }
    QPushButton* btnRelacionar() const { return relacionar_; }
    QLabel* total() const { return total_; }
    const generation::pendencias::Listagem& listagem() const { return listagem_; }

public slots:
    void carrega();
    void relacionaSelecionado();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void relaciona(QTreeWidgetItem* item);

    db::Tdm& dm_;
    AbreEditor abreEditor_;
    bool mostrada_ = false;
    generation::pendencias::Listagem listagem_;
    QTreeWidget* lista_ = nullptr;
    QPushButton* relacionar_ = nullptr;
    QLabel* total_ = nullptr;
};

}  // namespace kavi::ui
