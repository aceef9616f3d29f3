#include "ui/InteracaoQt.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>

#include "ui/TfrmAguardeVista.h"

namespace kavi::ui {

namespace {

QMessageBox::Icon iconeQt(Icone icone) {
    switch (icone) {
    case Icone::Informacao: return QMessageBox::Information;
    case Icone::Aviso: return QMessageBox::Warning;
    case Icone::Erro: return QMessageBox::Critical;
    case Icone::Pergunta: return QMessageBox::Question;
    case Icone::Nenhum: break;
    }
    return QMessageBox::NoIcon;
}

QString filtroQt(const FiltroArquivo& f) {
    if (f.mascara.empty()) return {};
    return QString::fromStdString(f.descricao) + QStringLiteral(" (") + QString::fromStdString(f.mascara) +
           QStringLiteral(")");
}

// Texts such as the range message hold "<" and ">": never let them turn into markup.
int mostraCaixa(QWidget* pai, const std::string& titulo, const std::string& texto, Icone icone,
                QMessageBox::StandardButtons botoes, QMessageBox::StandardButton padrao) {
    QMessageBox caixa(iconeQt(icone), QString::fromStdString(titulo), textoDeMensagem(texto), botoes, pai);
    caixa.setTextFormat(Qt::PlainText);
    caixa.setDefaultButton(padrao);
    return caixa.exec();
}

}  // namespace

QString textoDeMensagem(const std::string& texto) {
    QString t = QString::fromStdString(texto);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

InteracaoQt::InteracaoQt() = default;
InteracaoQt::~InteracaoQt() = default;

// Once the program is ending at a request from outside, nobody is there to answer: no
// box opens, every question is answered No, and the work stops at its next step.
void InteracaoQt::mensagem(const std::string& titulo, const std::string& texto, Icone icone) {
    if (pedidoEncerramento()) return;
    mostraCaixa(pai_, titulo, texto, icone, QMessageBox::Ok, QMessageBox::Ok);
}

bool InteracaoQt::pergunta(const std::string& titulo, const std::string& texto, Icone icone) {
    if (pedidoEncerramento()) return false;
    return mostraCaixa(pai_, titulo, texto, icone, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
           QMessageBox::Yes;
}

std::optional<std::string> InteracaoQt::escolheArquivoSalvar(const std::string& titulo, const FiltroArquivo& filtro,
                                                             const std::string& extensaoPadrao) {
    QFileDialog dlg(pai_, QString::fromStdString(titulo), QString(), filtroQt(filtro));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setDefaultSuffix(QString::fromStdString(extensaoPadrao));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    return dlg.selectedFiles().constFirst().toStdString();
}

std::optional<std::string> InteracaoQt::escolheArquivoAbrir(const std::string& titulo, const FiltroArquivo& filtro) {
    const QString nome = QFileDialog::getOpenFileName(pai_, QString::fromStdString(titulo), QString(), filtroQt(filtro));
    if (nome.isEmpty()) return std::nullopt;
    return nome.toStdString();
}

void InteracaoQt::mostraAguarde(int maximo) {
    if (!aguarde_) aguarde_ = std::make_unique<TfrmAguardeVista>();
    aguarde_->setMaximo(maximo);
    aguarde_->show();
    // The caller goes on working at once: let the window paint first.
    QCoreApplication::processEvents();
}

void InteracaoQt::escondeAguarde() { aguarde_.reset(); }

void InteracaoQt::textoAguarde(const std::string& texto) {
    if (!aguarde_) return;
    aguarde_->setTexto(QString::fromStdString(texto));
    // The next call blocks in the database until the wait ends.
    QCoreApplication::processEvents();
}

void InteracaoQt::processaEventos() { QCoreApplication::processEvents(); }

}  // namespace kavi::ui
