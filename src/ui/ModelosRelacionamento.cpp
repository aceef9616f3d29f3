/*
 * Shows one page of the editor's relationship grid as a four-column table model, and the code list
 * as a two-column one, both read-only. Colours come from each model's pintura. The data roles call
 * it with the cell unselected, and DelegadoPintura calls it with the view's real selection, so the
 * rule colours replace the style's highlight. The grid model turns each screen row into a grid row
 * through linhaDaVista. A reload is wrapped in inicioRecarga and fimRecarga, while codes changed
 * in place only repaint through codigosMudaram.
 */
#include "ui/ModelosRelacionamento.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QPainter>

#include "generation/Templates.h"

namespace kavi::ui {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }
// Puts an opaque alpha byte above the 24-bit colour of the rules: 0x3FD0C8 becomes 0xFF3FD0C8.
QColor cor(std::uint32_t rgb) { return QColor(static_cast<QRgb>(0xFF000000u | rgb)); }

// Any role other than background and foreground gets the font. The callers pass only FontRole
// here.
QVariant papelDePintura(const relationship::PinturaCelula& p, int papel) {
    if (papel == Qt::BackgroundRole) return QBrush(cor(p.fundo));
    if (papel == Qt::ForegroundRole) return QBrush(cor(p.fonte));
    QFont f;
    f.setBold(p.negrito);
    return f;
}
}  // namespace

// ---- grid

ModeloRelacionamento::ModeloRelacionamento(relationship::EditorRelacionamento& editor, int pagina, QObject* pai)
    : QAbstractTableModel(pai), editor_(editor), pagina_(pagina) {}

int ModeloRelacionamento::rowCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : static_cast<int>(editor_.grade(pagina_).linhasVista());
}

int ModeloRelacionamento::columnCount(const QModelIndex& pai) const { return pai.isValid() ? 0 : 4; }

relationship::PinturaCelula ModeloRelacionamento::pintura(const QModelIndex& index, bool selecionada) const {
    const auto& g = editor_.grade(pagina_);
    const auto posicao = static_cast<std::size_t>(index.row());
    // The stripe uses the 1-based screen position (row 0 gives 1), not the grid row. The account
    // text is passed only for column 0.
    const std::size_t linha = g.linhaDaVista(posicao);
    // The stripes follow the rows on screen.
    return relationship::pintaCelulaGrade(index.column(), posicao + 1, index.column() == 0 ? g.conta(linha) : std::string(),
                                          editor_.modeloExiste(), editor_.indiceModelo(), selecionada);
}

QVariant ModeloRelacionamento::data(const QModelIndex& index, int papel) const {
    // An invalid index, or one from another model, gets an empty variant before any grid access.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const auto& g = editor_.grade(pagina_);
    const std::size_t linha = g.linhaDaVista(static_cast<std::size_t>(index.row()));
    switch (papel) {
        case Qt::DisplayRole: {
            const Value& v = g.valor(linha, index.column());
            if (v.isNull()) return QString();
            // A null value shows as an empty string. Integers stay numbers in the variant, and
            // every other value goes as text.
            return v.isInt() ? QVariant(static_cast<qlonglong>(v.integer())) : QVariant(qs(v.asText()));
        }
        case Qt::BackgroundRole:
        case Qt::ForegroundRole:
        case Qt::FontRole:
            return papelDePintura(pintura(index, false), papel);
        default:
            return {};
    }
}

QVariant ModeloRelacionamento::headerData(int secao, Qt::Orientation o, int papel) const {
    // Only horizontal display titles are given, and the range check keeps secao inside the
    // four-entry table.
    if (o != Qt::Horizontal || papel != Qt::DisplayRole || secao < 0 || secao > 3) return {};
    static const char* const titulos[] = {"Código SIOPE [F2]", "FICHA", "CÓDIGO", "DESCRIÇÃO"};
    return QString::fromUtf8(titulos[secao]);
}

Qt::ItemFlags ModeloRelacionamento::flags(const QModelIndex& index) const {
    // ItemIsEditable is never set, so cells can be selected but not typed into.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void ModeloRelacionamento::codigosMudaram() {
    // Every cell is signalled, since the colours also depend on editor-wide state passed to
    // pintaCelulaGrade. An empty grid is skipped because index(-1, ...) would be invalid.
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// ---- lookup list

ModeloLista::ModeloLista(relationship::ListaCodigos& lista, QObject* pai) : QAbstractTableModel(pai), lista_(lista) {}

int ModeloLista::rowCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : static_cast<int>(lista_.linhas());
}

int ModeloLista::columnCount(const QModelIndex& pai) const { return pai.isValid() ? 0 : 2; }

relationship::PinturaCelula ModeloLista::pintura(const QModelIndex& index, bool selecionada) const {
    return lista_.pinta(static_cast<std::size_t>(index.row()), selecionada);
}

QVariant ModeloLista::data(const QModelIndex& index, int papel) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const auto linha = static_cast<std::size_t>(index.row());
    switch (papel) {
        case Qt::DisplayRole:
            return qs(index.column() == 0 ? lista_.codigo(linha) : lista_.descricao(linha));
        case Qt::BackgroundRole:
        case Qt::ForegroundRole:
        case Qt::FontRole:
            return papelDePintura(pintura(index, false), papel);
        default:
            return {};
    }
}

QVariant ModeloLista::headerData(int secao, Qt::Orientation o, int papel) const {
    if (o != Qt::Horizontal || papel != Qt::DisplayRole || secao < 0 || secao > 1) return {};
    return secao == 0 ? QStringLiteral("Código") : QStringLiteral("Descrição");
}

Qt::ItemFlags ModeloLista::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// ---- painting

void DelegadoPintura::paint(QPainter* p, const QStyleOptionViewItem& opcao, const QModelIndex& index) const {
    QStyleOptionViewItem o = opcao;
    initStyleOption(&o, index);
    // A focused cell counts as selected even when it is not in the selection.
    const bool selecionada = opcao.state & (QStyle::State_Selected | QStyle::State_HasFocus);
    relationship::PinturaCelula pc;
    // A model of any other type keeps the default-constructed painting.
    if (auto* m = qobject_cast<const ModeloRelacionamento*>(index.model()))
        pc = m->pintura(index, selecionada);
    else if (auto* l = qobject_cast<const ModeloLista*>(index.model()))
        pc = l->pintura(index, selecionada);
    // The selected and focus states are cleared so the style does not draw its own highlight over
    // the rule colours.
    o.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    o.backgroundBrush = QBrush(cor(pc.fundo));
    o.palette.setColor(QPalette::Text, cor(pc.fonte));
    o.font.setBold(pc.negrito);
    const QWidget* w = opcao.widget;
    // Without a view widget, the application's style draws the cell.
    QStyle* estilo = w ? w->style() : QApplication::style();
    estilo->drawControl(QStyle::CE_ItemViewItem, &o, p, w);
}

}  // namespace kavi::ui
