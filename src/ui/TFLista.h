#pragma once
// The lookup list of SIOPE codes: the window over relationship::ListaCodigos.
#include <QDialog>

#include "core/Interacao.h"
#include "relationship/EditorRelacionamento.h"
#include "relationship/ListaCodigos.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace kavi::ui {

class ModeloLista;

class TFLista : public QDialog {
    Q_OBJECT
public:
    // The list's title, preset code and status come from the caller's ListaCodigos.
    TFLista(relationship::ListaCodigos& lista, Interacao& ui, QWidget* pai = nullptr);

    QLineEdit* edCodigo() const { return edCodigo_; }
    QLineEdit* edPesquisa() const { return edPesquisa_; }
    QTableView* DBGrid1() const { return grade_; }
    ModeloLista* modelo() const { return modelo_; }

public slots:
    void BitPesquisarClick();
    void spHelpClick();

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    void selecionaAtual();

    relationship::ListaCodigos& lista_;
    Interacao& ui_;
    ModeloLista* modelo_ = nullptr;
    QLineEdit* edCodigo_ = nullptr;
    QLineEdit* edPesquisa_ = nullptr;
    QTableView* grade_ = nullptr;
};

// F2's list for the editor: TFLista shown modally.
class SeletorTFLista : public relationship::SeletorConta {
public:
    SeletorTFLista(QWidget* pai, Interacao& ui) : pai_(pai), ui_(ui) {}
    bool escolhe(relationship::ListaCodigos& lista) override;

private:
    QWidget* pai_;
    Interacao& ui_;
};

}  // namespace kavi::ui
