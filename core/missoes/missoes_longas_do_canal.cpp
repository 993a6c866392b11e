// The mission changes asked from outside a cycle: a paired device stops it
// or gives it a new request; the turn engine carries an old project
// reference over to the project's id.
#include <chrono>
#include <utility>

#include "base/texto.hpp"
#include "core/missoes/missoes_longas.hpp"

namespace zerezi {

namespace {

std::int64_t agoraMsDaMissao() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string espacosSimples(std::string_view texto) {
  std::string r;
  bool emEspaco = false;
  for (char c : base::aparar(texto)) {
    const bool espaco = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    if (espaco && emEspaco) continue;
    r += espaco ? ' ' : c;
    emEspaco = espaco;
  }
  return r;
}

} // namespace

base::Tarefa<void> MissoesLongas::parar(std::string conversaId, std::string motivo) {
  auto it = missoes_.find(conversaId);
  if (it == missoes_.end()) co_return;
  it->second.estado = EstadoMissaoLonga::parada;
  it->second.proximoPasso = std::move(motivo);
  it->second.atualizadaEm = agoraMsDaMissao();
  auto gravar = _persistir();
  co_await std::move(gravar);
  notifyListeners();
}

base::Tarefa<void> MissoesLongas::atualizarObjetivo(std::string conversaId, std::string objetivo) {
  auto it = missoes_.find(conversaId);
  // A paired device reads the goal back whole: cut without a mark.
  const std::string novo = base::cortarUtf16(espacosSimples(objetivo), 2000);
  if (it == missoes_.end() || novo.empty()) co_return;
  // Changed in place: a mission read anew would forget its pending milestone.
  if (it->second.pedido == novo) co_return;
  it->second.pedido = novo;
  it->second.atualizadaEm = agoraMsDaMissao();
  auto gravar = _persistir();
  co_await std::move(gravar);
  notifyListeners();
}

base::Tarefa<void> MissoesLongas::migrarProjetoLegado(std::string antigo, std::string conversaId, std::string novo) {
  auto it = missoes_.find(conversaId);
  const std::string de = base::aparar(antigo), para = base::aparar(novo);
  if (it == missoes_.end() || de.empty() || para.empty() || base::aparar(it->second.projetoId) != de) co_return;
  const std::string id = _cortar(para, 240);
  if (it->second.projetoId == id) co_return;
  it->second.projetoId = id;
  it->second.atualizadaEm = agoraMsDaMissao();
  auto gravar = _persistir();
  co_await std::move(gravar);
  notifyListeners();
}

} // namespace zerezi
