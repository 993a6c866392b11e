#include "mensagens/estado/mensagens_estado.hpp"

#include <algorithm>
#include <deque>
#include <map>

#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "mensagens/estado/fila_de_mensagens.hpp"
#include "mensagens/estado/mensageiros.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

using nlohmann::json;

struct MensagensEstado::Dados {
  Ganchos ganchos;
  Relogio relogio;
  bool ligado = false;
  bool carregado = false;
  std::uint64_t revisao = 0;
  std::int64_t naoLidas = 0;
  std::int64_t geracao = 0;
  std::int64_t versao = -1;
  std::string aparelho;
  std::vector<ValorJson> contas;
  std::map<std::string, std::map<std::string, ValorJson, std::less<>>, std::less<>> atribuicoes;
  std::map<std::string, ValorJson, std::less<>> estadoDasContas;
  PresencaDaFila presenca;
  std::map<std::int64_t, int> tentativasPorEvento;
  std::optional<std::string> contaPrincipal, conversaPrincipal;
  std::map<const void*, std::pair<std::string, std::string>> vistasAbertas;
  std::deque<std::string> avisosDados;
  base::Cancelamento paradas;
};

MensagensEstado& MensagensEstado::instance() {
  static MensagensEstado m;
  return m;
}

MensagensEstado::MensagensEstado() : d_(std::make_unique<Dados>()) {}
MensagensEstado::~MensagensEstado() = default;

void MensagensEstado::instalar(Ganchos ganchos) { d_->ganchos = std::move(ganchos); }
void MensagensEstado::usarRelogio(Relogio relogio) { d_->relogio = std::move(relogio); }
const MensagensEstado::Ganchos& MensagensEstado::ganchos() const { return d_->ganchos; }

void MensagensEstado::ligar() {
  if (d_->ligado) return;
  d_->ligado = true;
  notifyListeners();
}

bool MensagensEstado::ligado() const { return d_->ligado; }

void MensagensEstado::parar() {
  d_->paradas.cancelar();
  d_->paradas = base::Cancelamento();
  d_->ligado = false;
}

const std::vector<ValorJson>& MensagensEstado::contas() const { return d_->contas; }
bool MensagensEstado::carregado() const { return d_->carregado; }
std::int64_t MensagensEstado::naoLidas() const { return d_->naoLidas; }
std::uint64_t MensagensEstado::revisao() const { return d_->revisao; }
const std::string& MensagensEstado::aparelho() const { return d_->aparelho; }
std::int64_t MensagensEstado::versaoDaFila() const { return d_->versao; }

const ValorJson* MensagensEstado::conta(std::string_view id) const {
  for (const auto& c : d_->contas)
    if (base::campo::texto(c.json(), "id") == id) return &c;
  return nullptr;
}

std::set<std::string> MensagensEstado::idsDasContas() const {
  std::set<std::string> ids;
  for (const auto& c : d_->contas) ids.insert(base::campo::texto(c.json(), "id"));
  return ids;
}

std::vector<std::string> MensagensEstado::canaisConectados() const {
  static const char* const kConhecidos[] = {"whatsapp", "line", "telegram", "messenger", "instagram", "site"};
  std::vector<std::string> todos;
  for (const auto& c : d_->contas) {
    std::string canal = base::campo::texto(c.json(), "canal");
    if (std::find(todos.begin(), todos.end(), canal) == todos.end()) todos.push_back(std::move(canal));
  }
  std::vector<std::string> r;
  for (const char* k : kConhecidos)
    if (std::find(todos.begin(), todos.end(), k) != todos.end()) r.emplace_back(k);
  for (const auto& c : todos)
    if (std::find(r.begin(), r.end(), c) == r.end()) r.push_back(c);
  return r;
}

void MensagensEstado::avisarMudanca() {
  ++d_->revisao;
  notifyListeners();
}

std::optional<ValorJson> MensagensEstado::atribuidaA(std::string_view conta, std::string_view conversa) const {
  const auto c = d_->atribuicoes.find(conta);
  if (c == d_->atribuicoes.end()) return std::nullopt;
  const auto r = c->second.find(conversa);
  if (r == c->second.end()) return std::nullopt;
  return r->second;
}

std::optional<ValorJson> MensagensEstado::estadoDaConta(std::string_view conta) const {
  const auto c = d_->estadoDasContas.find(conta);
  if (c == d_->estadoDasContas.end()) return std::nullopt;
  return c->second;
}

std::optional<ValorJson> MensagensEstado::quemResponde(std::string_view conta, std::string_view conversa) const {
  return d_->presenca.quem(conta, conversa);
}

void MensagensEstado::limpar() {
  d_->contas.clear();
  d_->naoLidas = 0;
  d_->atribuicoes.clear();
  d_->estadoDasContas.clear();
  d_->carregado = false;
  d_->contaPrincipal.reset();
  d_->conversaPrincipal.reset();
  d_->vistasAbertas.clear();
  d_->avisosDados.clear();
  d_->presenca.limpar();
  notifyListeners();
}

base::Tarefa<void> MensagensEstado::carregar() {
  auto leitura = MensagensApi::instance().credencial();
  const auto credencial = co_await std::move(leitura);
  if (!credencial) co_return;
  json resposta;
  try {
    const ZiVidu cliente(credencial->endereco, credencial->chave, std::chrono::seconds(25));
    auto pedido = cliente.mensagens("GET", "/", nullptr, Consulta{{"bridge_chatwoot_v1", "1"}});
    resposta = co_await std::move(pedido);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    // The previous list stays; the next load tries again.
    co_return;
  }
  auto depois = MensagensApi::instance().credencial();
  const auto atual = co_await std::move(depois);
  if (!atual || atual->endereco != credencial->endereco || atual->chave != credencial->chave) co_return;
  std::vector<ValorJson> contas;
  if (const json* lista = base::campo::membro(resposta, "contas"); lista && lista->is_array())
    for (const auto& c : *lista)
      if (c.is_object()) contas.emplace_back(nlohmann::ordered_json(c));
  d_->contas = std::move(contas);
  d_->carregado = true;
  ++d_->revisao;
  notifyListeners();
}

base::Tarefa<std::shared_ptr<BancoMensagens>> MensagensEstado::banco(const SessaoDeMensagens*) {
  co_return nullptr;
}

base::Tarefa<void> MensagensEstado::aplicar(json) { co_return; }

base::Tarefa<void> MensagensEstado::guardarEnviada(MensagemMsg&, std::shared_ptr<BancoMensagens>,
                                                   const SessaoDeMensagens*) {
  co_return;
}

base::Tarefa<void> MensagensEstado::processarLote(json) { co_return; }

base::Tarefa<void> MensagensEstado::abrir(std::string conta, std::string conversa, const SessaoDeMensagens&,
                                          const void* vista) {
  if (!this->conta(conta)) co_return;
  if (!vista) {
    d_->contaPrincipal = conta;
    d_->conversaPrincipal = conversa;
  } else {
    d_->vistasAbertas[vista] = {conta, conversa};
  }
}

void MensagensEstado::fechar(std::string_view conta, std::string_view conversa, const void* vista) {
  if (!vista) {
    if (d_->contaPrincipal == conta && d_->conversaPrincipal == conversa) {
      d_->contaPrincipal.reset();
      d_->conversaPrincipal.reset();
    }
    return;
  }
  const auto it = d_->vistasAbertas.find(vista);
  if (it != d_->vistasAbertas.end() && it->second.first == conta && it->second.second == conversa)
    d_->vistasAbertas.erase(it);
}

bool MensagensEstado::estaAberta(std::string_view conta, std::string_view conversa) const {
  if (d_->contaPrincipal == conta && d_->conversaPrincipal == conversa) return true;
  for (const auto& [vista, aberta] : d_->vistasAbertas)
    if (aberta.first == conta && aberta.second == conversa) return true;
  return false;
}

base::Tarefa<void> MensagensEstado::marcarLeituraLocal(std::string, std::string, bool, const SessaoDeMensagens&) {
  co_return;
}

void MensagensEstado::digitandoDaVista(const void*, std::string, std::string, bool, std::string,
                                       const SessaoDeMensagens&, std::string) {}

void MensagensEstado::pararDigitacaoDaVista(const void*) {}

std::optional<std::string> MensagensEstado::linkDoAviso(std::int64_t) const { return std::nullopt; }

bool MensagensEstado::recebendo() const { return false; }

} // namespace zerezi
