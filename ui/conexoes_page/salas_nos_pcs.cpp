// The computers team members lend to their team's AI rooms: the rooms come
// from the team inbox, a computer's availability from its first room.
#include <exception>

#include <nlohmann/json.hpp>

#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "equipe/equipe_api.hpp"
#include "ui/conexoes_page/lista_de_conexoes.hpp"

namespace zerezi {

using nlohmann::json;
using namespace std::chrono_literals;

namespace {
constexpr auto kPrazoDaEquipe = 10s;
} // namespace

std::optional<std::string> ListaDeConexoes::contaId() const {
  const auto& conta = sincronizacaoDaConta(app).conta;
  if (!conta) return std::nullopt;
  return conta->id;
}

void ListaDeConexoes::esquecerEquipe() {
  salas.clear();
  estadoDosPcs.clear();
  pcAberto.reset();
  // An availability answer still on its way belonged to the old account.
  ++geracaoDoPc;
}

std::vector<const SalaNoPcCompartilhado*> ListaDeConexoes::salasDe(const std::string& lugarId) const {
  std::vector<const SalaNoPcCompartilhado*> r;
  for (const auto& s : salas)
    if (s.lugarId() == lugarId) r.push_back(&s);
  return r;
}

base::Tarefa<void> ListaDeConexoes::olharEquipe(std::optional<std::string> conta, int geracao) {
  if (!conta || !sincronizacaoDaConta(app).syncProvider()) co_return;
  std::vector<SalaNoPcCompartilhado> novas;
  try {
    auto pedido = EquipeApi::pedir("GET", "/caixa", json(nullptr), Consulta{{"espera", "0"}}, kPrazoDaEquipe);
    novas = salasNoPcAutorizadas(co_await std::move(pedido));
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
    // No rooms rather than stale ones.
    novas.clear();
  }
  if (!vivo || contaId() != conta || geracaoDaEquipe != geracao) co_return;
  salas = std::move(novas);
  for (auto it = estadoDosPcs.begin(); it != estadoDosPcs.end();)
    it = salasDe(it->first).empty() ? estadoDosPcs.erase(it) : std::next(it);
  refazer();
  if (pcAberto && !salasDe(*pcAberto).empty()) escopo.disparar(verPcEquipe(*pcAberto), "ver o PC da equipe");
}

base::Tarefa<void> ListaDeConexoes::verPcEquipe(std::string lugarId) {
  pcAberto = lugarId;
  const auto daqui = salasDe(lugarId);
  if (daqui.empty()) co_return;
  const std::string sala = daqui.front()->id;
  const auto conta = contaId();
  const int minha = ++geracaoDoPc;
  EstadoDoLugar estado = EstadoDoLugar::desconhecido;
  try {
    auto pedido = EquipeApi::pedir("GET", caminhoCodificado({"sala", sala}), json(nullptr),
                                   Consulta{{"limite", "1"}, {"espera", "0"}}, kPrazoDaEquipe);
    const json resposta = co_await std::move(pedido);
    const auto s = resposta.find("sala");
    const bool noPc = s != resposta.end() && s->is_object() && s->value("onde", json()) == "pc";
    const bool disponivel = noPc && s->value("pc_disponivel", json()) == true;
    estado = disponivel ? EstadoDoLugar::conectado : EstadoDoLugar::desconectado;
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
    estado = EstadoDoLugar::desconhecido;
  }
  if (!vivo || contaId() != conta || geracaoDoPc != minha) co_return;
  estadoDosPcs[lugarId] = estado;
  refazer();
}

} // namespace zerezi
