#include "mensagens/estado/mensagens_estado.hpp"

#include <glib.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "data/log_local.hpp"
#include "mensagens/atendente/atendente_estado.hpp"
#include "mensagens/estado/banco_mensagens.hpp"
#include "mensagens/estado/cripto_mensagens.hpp"
#include "mensagens/estado/mensagens_estado_dados.hpp"
#include "rede/llm_exception.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

using nlohmann::json;

namespace mensagens_estado_detalhe {

std::string contaAtual() { return MensagensApi::guarda().capturar().conta; }

} // namespace mensagens_estado_detalhe

double MensagensEstado::Dados::agora() const {
  if (relogio.agora) return relogio.agora();
  return static_cast<double>(g_get_real_time()) / 1e6;
}

base::Tarefa<void> MensagensEstado::Dados::esperar(std::chrono::milliseconds ms, base::Cancelamento c) const {
  if (relogio.esperar) {
    auto espera = relogio.esperar(ms, c);
    co_await std::move(espera);
    co_return;
  }
  co_await base::esperar(ms, c);
}

MensagensEstado& MensagensEstado::instance() {
  static MensagensEstado m;
  return m;
}

MensagensEstado::MensagensEstado() : d_(std::make_unique<Dados>()) {}
MensagensEstado::~MensagensEstado() {
  d_->paradas.cancelar();
  if (d_->expiracaoDaPresenca) d_->expiracaoDaPresenca->cancelar();
  if (d_->conferenciaDasDigitacoes) d_->conferenciaDasDigitacoes->cancelar();
}

void MensagensEstado::instalar(Ganchos ganchos) { d_->ganchos = std::move(ganchos); }
void MensagensEstado::usarRelogio(Relogio relogio) { d_->relogio = std::move(relogio); }
const MensagensEstado::Ganchos& MensagensEstado::ganchos() const { return d_->ganchos; }

void MensagensEstado::ligar() {
  if (d_->ligado) return;
  d_->ligado = true;
  d_->paradas = base::Cancelamento();
  if (!d_->ouvindo && d_->ganchos.ouvirConta) {
    d_->ouvindo = true;
    d_->ganchos.ouvirConta([this] { _contaMudou(); });
  }
  auto periodica = [](MensagensEstado* self, base::Cancelamento parada) -> base::Tarefa<void> {
    while (!parada.cancelado()) {
      auto espera = self->d_->esperar(kRecarga, parada);
      co_await std::move(espera);
      if (parada.cancelado()) co_return;
      // A switch the application did not announce is caught here at the latest.
      const auto geracao = self->d_->geracao;
      self->_contaMudou();
      if (self->d_->geracao != geracao) continue;
      base::disparar(self->carregar(), "recarregar as contas de Mensagens");
    }
  };
  base::disparar(periodica(this, d_->paradas), "recarga das contas de Mensagens");
  _contaMudou();
}

bool MensagensEstado::ligado() const { return d_->ligado; }

void MensagensEstado::parar() {
  d_->ligado = false;
  d_->paradas.cancelar();
  if (d_->conferenciaDasDigitacoes) d_->conferenciaDasDigitacoes->cancelar();
  d_->conferenciaDasDigitacoes.reset();
  d_->digitacoesLocais.clear();
  d_->vistasAbertas.clear();
  if (d_->expiracaoDaPresenca) d_->expiracaoDaPresenca->cancelar();
  d_->expiracaoDaPresenca.reset();
}

bool MensagensEstado::recebendo() const { return d_->receptorDaGeracao.has_value(); }

void MensagensEstado::_contaMudou() {
  const std::string id = mensagens_estado_detalhe::contaAtual();
  if (d_->idDaContaAtual == id) return;
  d_->idDaContaAtual = id;
  ++d_->geracao;
  d_->filaDeAplicacao.reset();
  MensagensApi::esquecer();
  d_->chavePrivada.reset();
  d_->banco.reset();
  limpar();
  // The new account's load opens its store only once the old one is closed:
  // a close still under way would take the new store with it.
  auto seguir = [](MensagensEstado* self, std::int64_t geracao, bool carregar) -> base::Tarefa<void> {
    auto fechamento = BancoMensagens::fechar();
    co_await std::move(fechamento);
    if (!carregar || self->d_->geracao != geracao) co_return;
    auto carga = self->carregar();
    co_await std::move(carga);
  };
  base::disparar(seguir(this, d_->geracao, !id.empty()), "trocar a conta de Mensagens");
}

const std::vector<ContaMensageiro>& MensagensEstado::contas() const { return d_->contas; }
bool MensagensEstado::carregado() const { return d_->carregado; }
std::int64_t MensagensEstado::naoLidas() const { return d_->naoLidas; }
std::uint64_t MensagensEstado::revisao() const { return d_->revisao; }
const std::string& MensagensEstado::aparelho() const { return d_->aparelho; }
std::int64_t MensagensEstado::versaoDaFila() const { return d_->versao; }

const ContaMensageiro* MensagensEstado::contaMensageiro(std::string_view id) const {
  for (const auto& c : d_->contas)
    if (c.id() == id) return &c;
  return nullptr;
}

const ValorJson* MensagensEstado::conta(std::string_view id) const {
  for (std::size_t i = 0; i < d_->contas.size(); ++i)
    if (d_->contas[i].id() == id) return &d_->objetosDasContas[i];
  return nullptr;
}

void MensagensEstado::Dados::definirContas(std::vector<ContaMensageiro> novas) {
  contas = std::move(novas);
  objetosDasContas.clear();
  for (const auto& c : contas) objetosDasContas.emplace_back(nlohmann::ordered_json(c.json()));
}

std::set<std::string> MensagensEstado::idsDasContas() const {
  std::set<std::string> ids;
  for (const auto& c : d_->contas) ids.insert(c.id());
  return ids;
}

std::vector<std::string> MensagensEstado::canaisConectados() const {
  std::vector<std::string> todos;
  for (const auto& c : d_->contas) {
    std::string canal = c.canal();
    if (std::find(todos.begin(), todos.end(), canal) == todos.end()) todos.push_back(std::move(canal));
  }
  std::vector<std::string> r;
  for (const auto& [k, mensageiro] : Mensageiros::registro())
    if (std::find(todos.begin(), todos.end(), k) != todos.end()) r.push_back(k);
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

void MensagensEstado::limpar() {
  d_->definirContas({});
  d_->naoLidas = 0;
  d_->atribuicoes.clear();
  d_->estadoDasContas.clear();
  d_->carregado = false;
  d_->contaPrincipal.reset();
  d_->conversaPrincipal.reset();
  d_->vistasAbertas.clear();
  d_->digitacoesLocais.clear();
  d_->digitacoesPublicadas.clear();
  if (d_->conferenciaDasDigitacoes) d_->conferenciaDasDigitacoes->cancelar();
  d_->conferenciaDasDigitacoes.reset();
  d_->avisosDados.limpar();
  d_->linksDosAvisos.clear();
  d_->presenca.limpar();
  if (d_->expiracaoDaPresenca) d_->expiracaoDaPresenca->cancelar();
  d_->expiracaoDaPresenca.reset();
  AtendenteEstado::instance().limpar();
  notifyListeners();
}

base::Tarefa<void> MensagensEstado::carregar() {
  if (d_->ligado && d_->idDaContaAtual != mensagens_estado_detalhe::contaAtual()) {
    // The account changed without a word: the switch clears the state and loads.
    _contaMudou();
    co_return;
  }
  const SessaoDeMensagens sessao = MensagensApi::capturarSessao();
  // Signed out, unless nothing reads the account at all (a bare harness),
  // where the service client's key alone decides.
  const InstantaneoDaConta& contexto = sessao.contexto();
  const bool semLeitor = contexto.baseUrl.empty() && contexto.conta.empty() && contexto.provedor.empty();
  if (contexto.conta.empty() && !semLeitor) co_return;
  json resposta;
  try {
    auto pedido = _pedirContas(sessao);
    resposta = co_await std::move(pedido);
    if (base::campo::booleano(resposta, "bridge_chatwoot_registro_necessario", false)) {
      auto registro = _registrarAparelho(sessao);
      co_await std::move(registro);
      auto outra = _pedirContas(sessao);
      resposta = co_await std::move(outra);
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    // The previous list stays; the next reload tries again.
    co_return;
  }

  try {
    const json* lista = base::campo::membro(resposta, "contas");
    if (!lista || !lista->is_array()) {
      // Not an answer about the accounts (an empty body reads {}): deleting
      // on it would wipe every stored conversation.
      LogLocal::instance().registrar("[mensagens] resposta de contas sem lista");
      co_return;
    }
    std::vector<ContaMensageiro> candidatas;
    std::set<std::string> esperadas;
    for (const auto& c : *lista)
      if (c.is_object()) {
        candidatas.emplace_back(c);
        esperadas.insert(candidatas.back().id());
      }
    auto abertura = banco(&sessao);
    auto b = co_await std::move(abertura);
    sessao.conferir();
    if (b) {
      auto leitura = b->contasGuardadas();
      const auto guardadas = co_await std::move(leitura);
      sessao.conferir();
      for (const auto& id : guardadas) {
        if (esperadas.contains(id)) continue;
        sessao.conferir();
        auto apagar = b->apagarConta(id);
        co_await std::move(apagar);
      }
      sessao.conferir();
    }
    auto recontagem = _recontar(&esperadas, &sessao);
    co_await std::move(recontagem);
    d_->definirContas(std::move(candidatas));
    d_->carregado = true;
    ++d_->revisao;
    notifyListeners();
    if (!d_->contas.empty()) {
      base::disparar(_metaDasContas(sessao), "metadados das contas de Mensagens");
      auto atendente = [](SessaoDeMensagens s) -> base::Tarefa<void> {
        try {
          auto acao = [] { return AtendenteEstado::instance().carregar(); };
          auto carga = MensagensApi::executarNaSessao(s, acao);
          co_await std::move(carga);
        } catch (const base::TarefaCancelada&) {
          throw;
        } catch (...) {
        }
      };
      base::disparar(atendente(sessao), "carregar o atendente de Mensagens");
      _garantirReceptor();
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (sessao.atual()) throw;
  }
}

base::Tarefa<json> MensagensEstado::_pedirContas(SessaoDeMensagens sessao) {
  std::string aparelho;
  if (d_->ganchos.idDoAparelho) {
    auto leitura = d_->ganchos.idDoAparelho();
    aparelho = co_await std::move(leitura);
    sessao.conferir();
  }
  Consulta consulta{{"bridge_chatwoot_v1", "1"}};
  if (!aparelho.empty()) consulta["aparelho"] = aparelho;
  auto acao = [consulta] { return MensagensApi::pedir("GET", "/", nullptr, MensagensApi::prazoPadrao, consulta); };
  auto pedido = MensagensApi::executarNaSessao(sessao, acao);
  co_return co_await std::move(pedido);
}

base::Tarefa<std::string> MensagensEstado::_chavePrivada(const SessaoDeMensagens* sessao) {
  const SessaoDeMensagens s = sessao ? *sessao : MensagensApi::capturarSessao();
  s.conferir();
  if (d_->chavePrivada && d_->chavePrivada->first == s.conta()) co_return d_->chavePrivada->second;
  const std::string nome = avisos_de_mensagens::nomeDaChaveDoAparelho(s.conta());
  const std::string pasta = d_->ganchos.pastaDasChaves ? d_->ganchos.pastaDasChaves() : BancoMensagens::pasta();
  auto leitura = segredo32DoAparelho(nome, pasta + "/" + nome + ".par");
  std::string semente = co_await std::move(leitura);
  s.conferir();
  d_->chavePrivada = std::make_pair(s.conta(), semente);
  co_return semente;
}

base::Tarefa<void> MensagensEstado::_registrarAparelho(SessaoDeMensagens sessao) {
  std::string aparelho;
  if (d_->ganchos.idDoAparelho) {
    auto leitura = d_->ganchos.idDoAparelho();
    aparelho = co_await std::move(leitura);
    sessao.conferir();
  }
  if (aparelho.empty()) throw ErroDeEstadoMensagens("sem id do aparelho");
  auto leituraDaChave = _chavePrivada(&sessao);
  const std::string semente = co_await std::move(leituraDaChave);
  auto calculo = CriptoMensagens::publicaDe(semente);
  const std::string publica = co_await std::move(calculo);
  sessao.conferir();
  json corpo{{"aparelho", aparelho},
             {"chave_publica", CriptoMensagens::emTexto(publica)},
             {"plataforma", "linux"},
             {"bridge_chatwoot_v1", true}};
  auto acao = [corpo] { return MensagensApi::pedir("POST", "/aparelho", corpo); };
  auto pedido = MensagensApi::executarNaSessao(sessao, acao);
  co_await std::move(pedido);
  d_->aparelho = aparelho;
}

base::Tarefa<void> MensagensEstado::_metaDasContas(SessaoDeMensagens sessao) {
  const std::vector<ContaMensageiro> contas = d_->contas;
  std::shared_ptr<BancoMensagens> b;
  try {
    auto abertura = banco(&sessao);
    b = co_await std::move(abertura);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    co_return;
  }
  // Views reread only when some account's metadata came in.
  bool mudou = false;
  for (const auto& conta : contas) {
    const std::string id = conta.id();
    try {
      const std::string base = "/conta/" + componenteDaUriMensagens(id);
      auto a = [base] { return MensagensApi::pedir("GET", base + "/atribuicoes"); };
      auto pedidoA = MensagensApi::executarNaSessao(sessao, a);
      const json atribuicoes = co_await std::move(pedidoA);
      auto j = [base] { return MensagensApi::pedir("GET", base + "/janelas"); };
      auto pedidoJ = MensagensApi::executarNaSessao(sessao, j);
      const json janelas = co_await std::move(pedidoJ);
      const auto agora = static_cast<std::int64_t>(d_->agora());
      bool valido = true;
      for (const auto& [chave, limite] : {std::pair{"janelas", 86400}, std::pair{"humano", 604800}}) {
        const json* mapa = base::campo::membro(janelas, chave);
        if (!valido || !mapa || !mapa->is_object()) continue;
        for (const auto& [conversa, restante] : mapa->items()) {
          std::int64_t s = 0;
          if (!restante.is_null()) {
            if (!restante.is_number()) {
              valido = false;
              break;
            }
            s = base::campo::comoInteiro(restante).value_or(0);
          }
          if (!b) continue;
          auto janela = b->janelaDoServidor(id, conversa, agora + s - limite);
          co_await std::move(janela);
          sessao.conferir();
        }
      }
      if (!valido) continue;
      std::map<std::string, ValorJson, std::less<>> porConversa;
      if (const json* mapa = base::campo::membro(atribuicoes, "atribuicoes"); mapa && mapa->is_object())
        for (const auto& [conversa, registro] : mapa->items())
          porConversa.insert_or_assign(conversa, ValorJson(nlohmann::ordered_json(registro)));
      d_->atribuicoes[id] = std::move(porConversa);
      d_->estadoDasContas.insert_or_assign(id, ValorJson(nlohmann::ordered_json(janelas)));
      mudou = true;
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (...) {
      if (!sessao.atual()) co_return;
    }
  }
  if (!sessao.atual() || !mudou) co_return;
  ++d_->revisao;
  notifyListeners();
}

base::Tarefa<std::shared_ptr<BancoMensagens>> MensagensEstado::banco(const SessaoDeMensagens* sessao) {
  const SessaoDeMensagens s = sessao ? *sessao : MensagensApi::capturarSessao();
  const std::string id = s.conta();
  if (id.empty()) co_return nullptr;
  if (d_->banco && d_->banco->dono() == id) co_return d_->banco;
  std::string falha;
  try {
    auto abertura = BancoMensagens::de(id);
    auto b = co_await std::move(abertura);
    s.conferir();
    if (!b || b->dono() != id) throw ErroDeEstadoMensagens(t("Não foi possível salvar"));
    d_->banco = b;
    co_return b;
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (!s.atual()) throw;
    falha = textoDaFalha(std::current_exception());
  }
  LogLocal::instance().registrar("[mensagens] banco local não abriu: " + falha);
  co_return nullptr;
}

} // namespace zerezi
