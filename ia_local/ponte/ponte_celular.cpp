// The phone's bridge: pairing from an invite, the paired computers and
// their keys in the secret store, and one connection per computer, home
// network first and the account relay second.
#include "ia_local/ponte/ponte_celular.hpp"

#include <algorithm>
#include <chrono>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "data/preferencias/store.hpp"
#include "ia_local/ponte/ponte_celular_prazo.hpp"
#include "ia_local/ponte/ponte_cripto.hpp"
#include "ia_local/ponte/ponte_transporte.hpp"
#include "sync/primitivas_cripto.hpp"

namespace zerezi {

PontePrazoEsgotado::PontePrazoEsgotado() : std::runtime_error("tempo esgotado") {}
PonteSemResposta::PonteSemResposta() : std::runtime_error("fluxo vazio") {}

JsonDaPonte PcPareado::toJson() const {
  return JsonDaPonte{{"pc", pc},   {"nome", nome},   {"pub", primitivas::b64(pub)}, {"ap", ap},
                     {"e", e},     {"nuvem", nuvem}, {"criado", criado}};
}

PcPareado PcPareado::fromJson(const JsonDaPonte& j) {
  PcPareado p;
  p.pc = ponte_celular::texto(j, "pc");
  p.nome = ponte_celular::texto(j, "nome");
  if (!primitivas::deB64(ponte_celular::texto(j, "pub"), p.pub)) p.pub.clear();
  p.ap = ponte_celular::texto(j, "ap");
  if (j.contains("e") && j["e"].is_array())
    for (const auto& x : j["e"])
      if (x.is_string()) p.e.push_back(x.get<std::string>());
  p.nuvem = j.contains("nuvem") && j["nuvem"].is_boolean() && j["nuvem"].get<bool>();
  if (j.contains("criado") && j["criado"].is_number()) p.criado = j["criado"].get<std::int64_t>();
  return p;
}

// ---- secret store ----

CofreDoSistema::CofreDoSistema(std::function<std::optional<std::string>()> conta) : conta_(std::move(conta)) {}

base::Tarefa<std::optional<std::string>> CofreDoSistema::ler(std::string nome) {
  auto t = Store::instance().readKey(nome + "@" + parteDaConta());
  co_return co_await std::move(t);
}

base::Tarefa<void> CofreDoSistema::gravar(std::string nome, std::string valor) {
  if (valor.empty()) {
    co_await apagar(std::move(nome));
    co_return;
  }
  auto t = Store::instance().writeKey(nome + "@" + parteDaConta(), std::move(valor));
  co_await std::move(t);
}

base::Tarefa<void> CofreDoSistema::apagar(std::string nome) {
  auto t = Store::instance().deleteKey(nome + "@" + parteDaConta());
  co_await std::move(t);
}

std::string CofreDoSistema::parteDaConta() const {
  auto c = conta_ ? conta_() : std::nullopt;
  return c && !c->empty() ? *c : "sem-conta";
}

// ---- the bridge ----

namespace ponte_celular {

constexpr const char* kLista = "ponte-pc-lista";
std::string nomeDaChave(const std::string& pc) { return "ponte-pc-chave:" + pc; }

struct Tentativa {
  std::shared_ptr<ConexaoComPc> conexao;
  base::Sinal pronta;
};

struct PrimeiroTcp {
  std::shared_ptr<CanalTcp> canal;
  std::size_t restantes = 0;
  bool decidido = false;
  base::Sinal pronto;
  base::Cancelamento relogio;

  void decidir() {
    decidido = true;
    relogio.cancelar();
    pronto.disparar();
  }
};

base::Tarefa<void> tentarTcp(std::shared_ptr<PrimeiroTcp> s, std::string host, int porta) {
  std::shared_ptr<CanalTcp> canal;
  try {
    auto t = CanalTcp::conectar(host, porta);
    canal = co_await std::move(t);
  } catch (const std::exception& e) {
    g_debug("[ponte] %s:%d não conectou: %s", host.c_str(), porta, e.what());
  }
  if (canal && s->decidido) {
    co_await canal->fechar();
    co_return;
  }
  if (canal) {
    s->canal = std::move(canal);
    s->decidir();
    co_return;
  }
  if (--s->restantes == 0 && !s->decidido) s->decidir();
}

base::Tarefa<void> limitarTcp(std::shared_ptr<PrimeiroTcp> s) {
  co_await base::esperar(std::chrono::seconds(3), s->relogio);
  if (!s->decidido) s->decidir();
}

// Splits "host:port" at the last colon; port 47815 when it is no number.
std::optional<std::pair<std::string, int>> separar(const std::string& candidato) {
  const auto dois = candidato.rfind(':');
  if (dois == std::string::npos || dois == 0) return std::nullopt;
  std::string host = candidato.substr(0, dois);
  const std::string resto = candidato.substr(dois + 1);
  int porta = ponte::kPortaTcp;
  if (!resto.empty() && resto.size() <= 9 && std::all_of(resto.begin(), resto.end(), [](char c) {
        return c >= '0' && c <= '9';
      }))
    porta = std::stoi(resto);
  return std::make_pair(std::move(host), porta);
}

base::Tarefa<std::shared_ptr<CanalDaPonte>> primeiroQueConecta(std::vector<std::string> candidatos) {
  if (candidatos.empty()) co_return nullptr;
  auto s = std::make_shared<PrimeiroTcp>();
  std::vector<std::pair<std::string, int>> validos;
  for (const auto& c : candidatos)
    if (auto hp = separar(c)) validos.push_back(std::move(*hp));
  if (validos.empty()) co_return nullptr;
  s->restantes = validos.size();
  for (auto& [host, porta] : validos) base::disparar(tentarTcp(s, host, porta), "[ponte] tcp");
  if (!s->decidido) base::disparar(limitarTcp(s), "[ponte] prazo do tcp");
  co_await s->pronto.esperar();
  co_return s->canal;
}

bool mesmaLista(const std::vector<std::string>& a, const std::vector<std::string>& b) { return a == b; }

} // namespace ponte_celular

struct PonteDoCelular::Interno {
  std::unique_ptr<CofreDoSistema> cofre;
  std::vector<std::string> extras;
  std::map<std::string, EstadoDoPc> estados;
  std::map<std::string, std::string> modelos;
  std::map<std::string, std::string> motores;
  std::map<std::string, std::shared_ptr<ConexaoComPc>> conexoes;
  std::map<std::string, std::shared_ptr<ponte_celular::Tentativa>> tentativas;
  std::map<std::string, std::string> privadas;
  base::EscopoDeTarefas escopo;

  ~Interno() {
    for (auto& [pc, p] : privadas) primitivas::apagar(p);
  }
};

PonteDoCelular::PonteDoCelular(std::unique_ptr<CofreDoSistema> cofre, std::vector<std::string> enderecosExtras)
    : d_(std::make_unique<Interno>()) {
  d_->cofre = std::move(cofre);
  d_->extras = std::move(enderecosExtras);
}

PonteDoCelular::~PonteDoCelular() {
  auto conexoes = std::exchange(d_->conexoes, {});
  for (auto& [pc, c] : conexoes) c->aoCair = {};
}

base::Tarefa<void> PonteDoCelular::carregar() {
  auto t = d_->cofre->ler(ponte_celular::kLista);
  auto texto = co_await std::move(t);
  std::vector<PcPareado> lista;
  if (texto && !texto->empty()) {
    auto j = JsonDaPonte::parse(*texto, nullptr, false);
    if (j.is_array())
      for (const auto& x : j)
        if (x.is_object()) {
          auto p = PcPareado::fromJson(x);
          if (!p.pc.empty() && p.pub.size() == 32) lista.push_back(std::move(p));
        }
  }
  // Another account's computers: their connections and keys go too.
  auto conexoes = std::exchange(d_->conexoes, {});
  for (auto& [pc, c] : conexoes) {
    c->aoCair = {};
    auto f = c->fechar();
    co_await std::move(f);
  }
  for (auto& [pc, p] : d_->privadas) primitivas::apagar(p);
  d_->privadas.clear();
  d_->estados.clear();
  pcs_ = std::move(lista);
  notifyListeners();
}

namespace ponte_celular {

base::Tarefa<void> salvarLista(CofreDoSistema& cofre, std::vector<PcPareado> pcs) {
  JsonDaPonte lista = JsonDaPonte::array();
  for (const auto& p : pcs) lista.push_back(p.toJson());
  auto t = cofre.gravar(kLista, lista.dump());
  co_await std::move(t);
}

} // namespace ponte_celular

namespace {
// Opens a road to the computer; nothing when none opens.
base::Tarefa<std::shared_ptr<CanalDaPonte>> ponteCelularAbrirCano(std::string pc, std::vector<std::string> enderecos,
                                                                  std::vector<std::string> extras, bool soCasa,
                                                                  bool soNuvem) {
  if (!soNuvem) {
    std::vector<std::string> candidatos;
    for (auto* lista : {&enderecos, &extras})
      for (const auto& e : *lista)
        if (std::find(candidatos.begin(), candidatos.end(), e) == candidatos.end()) candidatos.push_back(e);
    auto t = ponte_celular::primeiroQueConecta(std::move(candidatos));
    auto canal = co_await std::move(t);
    if (canal) co_return canal;
  }
  if (soCasa) co_return nullptr;
  auto tc = credencialDaConta();
  auto credencial = co_await std::move(tc);
  if (!credencial) co_return nullptr;
  auto repasse = std::make_shared<RepasseDaPonte>(credencial->baseUrl, credencial->chave);
  bool online = false;
  try {
    auto pedido = repasse->pedir("GET", "/pcs", std::nullopt, std::chrono::seconds(8));
    JsonDaPonte r = co_await std::move(pedido);
    if (r.is_object() && r.contains("pcs") && r["pcs"].is_array())
      for (const auto& x : r["pcs"])
        if (ponte_celular::texto(x, "pc") == pc && x.contains("online") && x["online"] == true) online = true;
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_debug("[ponte] repasse indisponível: %s", e.what());
  }
  if (!online) co_return nullptr;
  co_return std::make_shared<CanalNuvemCelular>(repasse, pc, "ap:" + primitivas::b64(PonteCripto::aleatorio(12)));
}
} // namespace

base::Tarefa<PcPareado> PonteDoCelular::parear(std::string texto) {
  const ConviteDaPonte convite = ConviteDaPonte::ler(texto);
  ParDaPonte par = PonteCripto::novoPar();
  const std::string ap = primitivas::b64(PonteCripto::aleatorio(12));
  std::string chave = PonteCripto::chaveDoPareamento(ap, par.privada, convite.pc, convite.k, convite.s);
  JsonDaPonte aparelho{{"nome", "linux"}, {"plat", "linux"}};
  JsonDaPonte linha{{"t", "parear"},
                    {"pc", convite.pc},
                    {"ap", ap},
                    {"pub", primitivas::b64(par.publica)},
                    {"selo", PonteCripto::selar(chave, aparelho, PonteCripto::aadDoPareamento(convite.pc, ap))}};

  auto abrindo = ponteCelularAbrirCano(convite.pc, convite.e, d_->extras, false, false);
  auto canal = co_await std::move(abrindo);
  if (!canal) throw PonteSemRede("pc_offline");

  std::exception_ptr erro;
  PcPareado novo;
  try {
    canal->enviar(PonteProtocolo::escreverLinha(linha));
    auto proxima = canal->proximaLinha();
    auto espera = ponte_celular::comPrazo(std::move(proxima), std::chrono::seconds(15), canal);
    auto resposta = co_await std::move(espera);
    if (!resposta) {
      auto* nuvem = dynamic_cast<CanalNuvemCelular*>(canal.get());
      if (nuvem && nuvem->primeiroErro() && nuvem->primeiroErro()->pcOffline()) throw PonteSemRede("pc_offline");
      throw PonteSemResposta();
    }
    const JsonDaPonte o = PonteProtocolo::lerLinha(*resposta).value_or(JsonDaPonte::object());
    const std::string t = ponte_celular::texto(o, "t");
    if (t == "recusa") throw PonteRecusada(ponte_celular::texto(o, "motivo"));
    if (t != "pareado") throw PonteCifraErro();
    const JsonDaPonte aberto =
        PonteCripto::abrir(chave, ponte_celular::texto(o, "selo"), PonteCripto::aadDaResposta(convite.pc, ap));
    if (!aberto.is_object() || !aberto.contains("ok") || aberto["ok"] != true) throw PonteCifraErro();
    std::string nome = base::aparar(aberto.contains("nome") ? ponte_celular::texto(aberto, "nome") : convite.n);
    if (nome.empty()) nome = convite.n;

    auto gravando = d_->cofre->gravar(ponte_celular::nomeDaChave(convite.pc), primitivas::b64(par.privada));
    co_await std::move(gravando);
    d_->privadas[convite.pc] = par.privada;

    bool nuvemAntes = false;
    for (const auto& p : pcs_)
      if (p.pc == convite.pc) nuvemAntes = p.nuvem;
    std::erase_if(pcs_, [&](const PcPareado& p) { return p.pc == convite.pc; });
    novo = PcPareado{.pc = convite.pc,
                     .nome = nome,
                     .pub = convite.k,
                     .ap = ap,
                     .e = convite.e,
                     .nuvem = nuvemAntes,
                     .criado = ponte::agoraMs()};
    pcs_.push_back(novo);

    if (auto it = d_->conexoes.find(convite.pc); it != d_->conexoes.end()) {
      auto antiga = it->second;
      d_->conexoes.erase(it);
      antiga->aoCair = {};
      auto f = antiga->fechar();
      co_await std::move(f);
    }
    auto salvando = ponte_celular::salvarLista(*d_->cofre, pcs_);
    co_await std::move(salvando);
    notifyListeners();
  } catch (...) {
    erro = std::current_exception();
  }
  primitivas::apagar(par.privada);
  primitivas::apagar(chave);
  co_await canal->fechar();
  if (erro) std::rethrow_exception(erro);
  co_return novo;
}

base::Tarefa<void> PonteDoCelular::esquecer(std::string pc) {
  if (auto it = d_->conexoes.find(pc); it != d_->conexoes.end()) {
    auto c = it->second;
    d_->conexoes.erase(it);
    c->aoCair = {};
    auto f = c->fechar();
    co_await std::move(f);
  }
  std::erase_if(pcs_, [&](const PcPareado& p) { return p.pc == pc; });
  if (auto it = d_->privadas.find(pc); it != d_->privadas.end()) {
    primitivas::apagar(it->second);
    d_->privadas.erase(it);
  }
  d_->estados.erase(pc);
  auto apagando = d_->cofre->apagar(ponte_celular::nomeDaChave(pc));
  co_await std::move(apagando);
  auto salvando = ponte_celular::salvarLista(*d_->cofre, pcs_);
  co_await std::move(salvando);
  notifyListeners();
}

base::Tarefa<void> PonteDoCelular::definirNuvemSeSumir(std::string pc, bool valor) {
  bool achou = false;
  for (auto& p : pcs_)
    if (p.pc == pc) {
      p.nuvem = valor;
      achou = true;
    }
  if (!achou) co_return;
  auto salvando = ponte_celular::salvarLista(*d_->cofre, pcs_);
  co_await std::move(salvando);
  notifyListeners();
}

std::optional<PcPareado> PonteDoCelular::pc(const std::string& id) const {
  for (const auto& p : pcs_)
    if (p.pc == id) return p;
  return std::nullopt;
}

EstadoDoPc PonteDoCelular::estadoDe(const std::string& pc) const {
  auto it = d_->estados.find(pc);
  return it == d_->estados.end() ? EstadoDoPc::procurando : it->second;
}

std::string PonteDoCelular::modeloDe(const std::string& pc) const {
  auto it = d_->modelos.find(pc);
  return it == d_->modelos.end() ? std::string() : it->second;
}

std::string PonteDoCelular::motorDe(const std::string& pc) const {
  auto it = d_->motores.find(pc);
  return it == d_->motores.end() ? std::string() : it->second;
}

namespace {

void ponteCelularDefinir(PonteDoCelular& ponte, std::map<std::string, EstadoDoPc>& estados, const std::string& pc,
                         EstadoDoPc estado) {
  auto it = estados.find(pc);
  if (it != estados.end() && it->second == estado) return;
  estados[pc] = estado;
  ponte.notifyListeners();
}

} // namespace

base::Tarefa<std::shared_ptr<ConexaoComPc>> PonteDoCelular::conectar(std::string pc) {
  if (auto it = d_->conexoes.find(pc); it != d_->conexoes.end() && it->second->aberta()) co_return it->second;
  std::shared_ptr<ponte_celular::Tentativa> tentativa;
  if (auto it = d_->tentativas.find(pc); it != d_->tentativas.end()) {
    tentativa = it->second;
  } else {
    tentativa = std::make_shared<ponte_celular::Tentativa>();
    d_->tentativas[pc] = tentativa;
    d_->escopo.disparar(
        [](PonteDoCelular* self, std::string pc, std::shared_ptr<ponte_celular::Tentativa> t) -> base::Tarefa<void> {
          auto& d = *self->d_;
          std::shared_ptr<ConexaoComPc> c;
          try {
            auto uma = self->_conectar(pc);
            c = co_await std::move(uma);
          } catch (const base::TarefaCancelada&) {
            throw;
          } catch (const std::exception& e) {
            g_debug("[ponte] tentativa falhou: %s", e.what());
          }
          t->conexao = std::move(c);
          if (auto it = d.tentativas.find(pc); it != d.tentativas.end() && it->second == t) d.tentativas.erase(it);
          t->pronta.disparar();
        }(this, pc, tentativa),
        "[ponte] conectar");
  }
  co_await tentativa->pronta.esperar();
  co_return tentativa->conexao;
}

base::Tarefa<std::optional<std::string>> PonteDoCelular::_privada(std::string pc) {
  if (auto it = d_->privadas.find(pc); it != d_->privadas.end()) co_return it->second;
  auto t = d_->cofre->ler(ponte_celular::nomeDaChave(pc));
  auto lido = co_await std::move(t);
  if (!lido || lido->empty()) co_return std::nullopt;
  std::string privada;
  if (!primitivas::deB64(*lido, privada) || privada.empty()) co_return std::nullopt;
  d_->privadas[pc] = privada;
  co_return privada;
}

base::Tarefa<std::shared_ptr<ConexaoComPc>> PonteDoCelular::_conectar(std::string id) {
  auto registro = pc(id);
  if (!registro) co_return nullptr;
  auto lendo = _privada(id);
  auto privada = co_await std::move(lendo);
  if (!privada) co_return nullptr;
  if (!d_->estados.count(id)) ponteCelularDefinir(*this, d_->estados, id, EstadoDoPc::procurando);

  for (int estrada = 0; estrada < 2; ++estrada) {
    auto abrindo = ponteCelularAbrirCano(id, registro->e, d_->extras, estrada == 0, estrada == 1);
    auto canal = co_await std::move(abrindo);
    if (!canal) continue;
    bool revogado = false;
    try {
      auto ola = ConexaoComPc::abrir(canal, *registro, *privada);
      auto c = co_await std::move(ola);
      d_->conexoes[id] = c;
      c->aoCair = [this, id](ConexaoComPc& caida) {
        if (auto it = d_->conexoes.find(id); it != d_->conexoes.end() && it->second.get() == &caida)
          d_->conexoes.erase(it);
        if (caida.revogado()) ponteCelularDefinir(*this, d_->estados, id, EstadoDoPc::revogado);
      };
      _absorverEstado(id, c->primeiroEstado());
      ponteCelularDefinir(*this, d_->estados, id, c->via() == "casa" ? EstadoDoPc::casa : EstadoDoPc::nuvem);
      co_return c;
    } catch (const PonteRecusada& r) {
      revogado = r.motivo() == "revogado";
      g_debug("[ponte] PC recusou: %s", r.what());
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      g_debug("[ponte] olá falhou: %s", e.what());
    }
    if (revogado) {
      ponteCelularDefinir(*this, d_->estados, id, EstadoDoPc::revogado);
      co_return nullptr;
    }
  }
  ponteCelularDefinir(*this, d_->estados, id, EstadoDoPc::offline);
  co_return nullptr;
}

void PonteDoCelular::_absorverEstado(const std::string& id, const JsonDaPonte& relato) {
  bool mudou = false;
  for (auto& p : pcs_) {
    if (p.pc != id) continue;
    const std::string nome = base::aparar(ponte_celular::texto(relato, "nome"));
    if (!nome.empty() && nome != p.nome) {
      p.nome = nome;
      mudou = true;
    }
    if (relato.is_object() && relato.contains("enderecos") && relato["enderecos"].is_array()) {
      std::vector<std::string> e;
      for (const auto& x : relato["enderecos"]) e.push_back(x.is_string() ? x.get<std::string>() : x.dump());
      if (!e.empty() && e != p.e) {
        p.e = std::move(e);
        mudou = true;
      }
    }
    break;
  }
  d_->modelos[id] = ponte_celular::texto(relato, "modelo");
  d_->motores[id] = ponte_celular::texto(relato, "motor");
  if (mudou)
    d_->escopo.disparar(ponte_celular::salvarLista(*d_->cofre, pcs_), "[ponte] guardar a lista");
  notifyListeners();
}

base::Tarefa<void> PonteDoCelular::atualizarEstados() {
  const auto lista = pcs_;
  for (const auto& p : lista) {
    auto conectando = conectar(p.pc);
    auto c = co_await std::move(conectando);
    if (!c) continue;
    bool falhou = false;
    try {
      auto pedindo = c->estado();
      auto relato = co_await std::move(pedindo);
      _absorverEstado(p.pc, relato);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      g_debug("[ponte] estado do PC falhou: %s", e.what());
      falhou = true;
    }
    if (falhou) {
      auto f = c->fechar();
      co_await std::move(f);
      ponteCelularDefinir(*this, d_->estados, p.pc, EstadoDoPc::offline);
    }
  }
}

base::Tarefa<void> PonteDoCelular::encerrar() {
  auto conexoes = std::exchange(d_->conexoes, {});
  for (auto& [pc, c] : conexoes) {
    auto f = c->fechar();
    co_await std::move(f);
  }
}

} // namespace zerezi
