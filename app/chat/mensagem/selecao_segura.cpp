#include "app/chat/mensagem/selecao_segura.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace zerezi {

DiagnosticoDeSelecao& DiagnosticoDeSelecao::instance() {
  static DiagnosticoDeSelecao d;
  return d;
}

std::map<std::string, std::int64_t> DiagnosticoDeSelecao::fotografar() const {
  const auto c = [](std::int64_t n) { return std::clamp<std::int64_t>(n, 0, 1000000); };
  return {{"delegados_ativos", c(std::int64_t(delegadosAbertos) - delegadosFechados)},
          {"limpezas_iniciadas", c(limpezasIniciadas)},
          {"limpezas_concluidas", c(limpezasTerminadas)},
          {"limpezas_com_falha", c(limpezasFalhas)},
          {"limpezas_em_andamento", c(std::int64_t(limpezasIniciadas) - limpezasTerminadas - limpezasFalhas)},
          {"filhos_ultimo_inicio", c(static_cast<std::int64_t>(pecasNaUltimaLimpeza))},
          {"filhos_ultimo_fim", c(static_cast<std::int64_t>(pecasAoFimDaUltimaLimpeza))}};
}

std::optional<std::map<std::string, std::int64_t>> DiagnosticoDeSelecao::paraFalha(std::string_view erro,
                                                                                  std::string_view pilha) {
  const auto tem = [](std::string_view t, std::string_view x) { return t.find(x) != std::string_view::npos; };
  if (pilha.empty()) return std::nullopt;
  const bool daSelecao = tem(pilha, "selecao_segura") || tem(pilha, "DelegadoDeSelecaoSeguro") ||
                         tem(pilha, "gtk_text_buffer_select_range") || tem(pilha, "gtk_label_select_region");
  if (!daSelecao) return std::nullopt;
  const bool tipica = tem(erro, "without calling gtk_widget_get_preferred") || tem(erro, "gtk_widget_size_allocate") ||
                      (tem(erro, "assertion") && tem(erro, "!= NULL"));
  if (!tipica) return std::nullopt;
  return instance().fotografar();
}

DelegadoDeSelecaoSeguro::DelegadoDeSelecaoSeguro(DepoisDoQuadro depoisDoQuadro)
    : depoisDoQuadro_(std::move(depoisDoQuadro)), eu_(std::make_shared<DelegadoDeSelecaoSeguro*>(this)) {
  ++DiagnosticoDeSelecao::instance().delegadosAbertos;
}

DelegadoDeSelecaoSeguro::~DelegadoDeSelecaoSeguro() { descartar(); }

void DelegadoDeSelecaoSeguro::descartar() {
  if (descartado_) return;
  descartado_ = true;
  *eu_ = nullptr;
  ++DiagnosticoDeSelecao::instance().delegadosFechados;
}

bool DelegadoDeSelecaoSeguro::antes(const MedidaDaPeca& a, const MedidaDaPeca& b) {
  if (a.y != b.y) return a.y < b.y;
  return a.x < b.x;
}

namespace {

using PecaMedida = std::pair<MedidaDaPeca, PecaSelecionavel*>;

// In screen order, pieces at the same place kept as they came.
void ordenarPorMedida(std::vector<PecaMedida>& pecas) {
  std::stable_sort(pecas.begin(), pecas.end(), [](const PecaMedida& a, const PecaMedida& b) {
    return DelegadoDeSelecaoSeguro::antes(a.first, b.first);
  });
}

} // namespace

int DelegadoDeSelecaoSeguro::comparar(const PecaSelecionavel& a, const PecaSelecionavel& b) {
  const auto ma = a.medida(), mb = b.medida();
  if (ma && mb) return antes(*ma, *mb) ? -1 : antes(*mb, *ma) ? 1 : 0;
  ordemPendente_ = true;
  if (ma) return -1;
  if (mb) return 1;
  return 0;
}

void DelegadoDeSelecaoSeguro::adicionar(PecaSelecionavel* peca) {
  if (!peca || std::find(pecas_.begin(), pecas_.end(), peca) != pecas_.end()) return;
  // Merged in by the comparison: after every piece it does not come before.
  // A piece not laid out yet comes before none, so it goes last without
  // measuring the others (a long answer adds hundreds of these).
  const auto medida = peca->medida();
  auto pos = pecas_.end();
  if (!medida) {
    semLugar_.push_back(peca);
    if (!pecas_.empty()) ordemPendente_ = true;
  } else {
    // Looked for from the end: an answer grows downwards, so a piece laid
    // out goes last after one measure, where walking from the start measured
    // every piece of a long answer at each new one.
    for (; pos != pecas_.begin(); --pos) {
      PecaSelecionavel* p = *(pos - 1);
      const auto mp = p->medida();
      if (mp && !antes(*medida, *mp)) break;
      if (mp) continue;
      ordemPendente_ = true;
      // Placed once, it has lost its measure: the others may be out of order too.
      if (std::find(semLugar_.begin(), semLugar_.end(), p) == semLugar_.end()) ordenarTudo_ = true;
    }
  }
  const int indice = int(pos - pecas_.begin());
  pecas_.insert(pos, peca);
  if (inicio_ >= indice) ++inicio_;
  if (fim_ >= indice) ++fim_;
  aoMudarPecas();
}

void DelegadoDeSelecaoSeguro::remover(PecaSelecionavel* peca) {
  auto it = std::find(pecas_.begin(), pecas_.end(), peca);
  if (it == pecas_.end()) return;
  const int indice = int(it - pecas_.begin());
  pecas_.erase(it);
  std::erase(semLugar_, peca);
  auto ajustar = [&](int& i) {
    if (i > indice) --i;
    else if (i == indice && i >= int(pecas_.size())) i = int(pecas_.size()) - 1;
  };
  ajustar(inicio_);
  ajustar(fim_);
  if (pecas_.empty()) inicio_ = fim_ = -1;
  aoMudarPecas();
}

void DelegadoDeSelecaoSeguro::definirSelecao(int inicio, int fim) {
  const int n = int(pecas_.size());
  inicio_ = inicio >= 0 && inicio < n ? inicio : -1;
  fim_ = fim >= 0 && fim < n ? fim : -1;
}

void DelegadoDeSelecaoSeguro::aoMudarPecas() {
  if (ordemPendente_) agendarReordenacao();
}

void DelegadoDeSelecaoSeguro::agendarReordenacao() {
  if (reordenacaoAgendada_ || descartado_ || !depoisDoQuadro_) return;
  reordenacaoAgendada_ = true;
  depoisDoQuadro_([eu = eu_] {
    DelegadoDeSelecaoSeguro* d = *eu;
    if (!d) return;
    d->reordenacaoAgendada_ = false;
    if (d->descartado_ || !d->ordemPendente_) return;
    // Never under an active selection, nor with a piece still unmeasured:
    // the check comes back next frame.
    if (d->reordenar()) d->aoMudarPecas();
    else d->agendarReordenacao();
  });
}

bool DelegadoDeSelecaoSeguro::reordenar() {
  if (inicio_ != -1 || fim_ != -1) return false;
  if (ordenarTudo_) return ordenarTudo();
  // The pieces placed without a measure find their places among the others,
  // which are in order: a few measures each, where sorting the whole list
  // measured every piece of a long answer after each new block.
  std::vector<PecaMedida> novas;
  for (PecaSelecionavel* p : semLugar_) {
    const auto m = p->medida();
    if (!m) return false;
    novas.emplace_back(*m, p);
  }
  ordenarPorMedida(novas);
  const std::unordered_set<PecaSelecionavel*> fora(semLugar_.begin(), semLugar_.end());
  std::vector<PecaSelecionavel*> resto;
  resto.reserve(pecas_.size());
  for (PecaSelecionavel* p : pecas_)
    if (!fora.count(p)) resto.push_back(p);
  std::unordered_map<PecaSelecionavel*, MedidaDaPeca> medidas;
  auto medir = [&](PecaSelecionavel* p) -> std::optional<MedidaDaPeca> {
    if (auto it = medidas.find(p); it != medidas.end()) return it->second;
    const auto m = p->medida();
    if (m) medidas.emplace(p, *m);
    return m;
  };
  for (const auto& [m, p] : novas) {
    // After every piece it does not come before.
    std::size_t de = 0, ate = resto.size();
    while (de < ate) {
      const std::size_t meio = de + (ate - de) / 2;
      const auto mm = medir(resto[meio]);
      if (!mm) return ordenarTudo();
      if (antes(m, *mm)) ate = meio;
      else de = meio + 1;
    }
    resto.insert(resto.begin() + static_cast<std::ptrdiff_t>(de), p);
    medidas.emplace(p, m);
  }
  pecas_ = std::move(resto);
  semLugar_.clear();
  ordemPendente_ = false;
  return true;
}

bool DelegadoDeSelecaoSeguro::ordenarTudo() {
  // Each piece measured once: a measure walks the widget tree, and the
  // sort would ask for it at every comparison.
  std::vector<PecaMedida> medidas;
  medidas.reserve(pecas_.size());
  for (PecaSelecionavel* p : pecas_) {
    const auto m = p->medida();
    if (!m) return false;
    medidas.emplace_back(*m, p);
  }
  ordenarPorMedida(medidas);
  for (std::size_t i = 0; i < medidas.size(); ++i) pecas_[i] = medidas[i].second;
  semLugar_.clear();
  ordemPendente_ = ordenarTudo_ = false;
  return true;
}

void DelegadoDeSelecaoSeguro::limparSelecao() {
  auto& diag = DiagnosticoDeSelecao::instance();
  ++diag.limpezasIniciadas;
  diag.pecasNaUltimaLimpeza = pecas_.size();
  try {
    const auto copia = pecas_;
    for (PecaSelecionavel* p : copia)
      if (std::find(pecas_.begin(), pecas_.end(), p) != pecas_.end()) p->limparSelecao();
    inicio_ = fim_ = -1;
    ++diag.limpezasTerminadas;
    diag.pecasAoFimDaUltimaLimpeza = pecas_.size();
  } catch (...) {
    ++diag.limpezasFalhas;
    throw;
  }
}

} // namespace zerezi
