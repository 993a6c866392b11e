// The relay road: the computer's one poll loop for every phone channel, and
// the phone's channel.
#include <deque>

#include <nlohmann/json.hpp>

#include "ia_local/ponte/ponte_linhas.hpp"
#include "ia_local/ponte/ponte_transporte.hpp"
#include "ia_local/ponte/ponte_transporte_entrada.hpp"

namespace zerezi {

namespace nuvem_da_ponte {

std::string texto(const JsonDaPonte& objeto, const char* nome) {
  if (!objeto.is_object()) return {};
  auto it = objeto.find(nome);
  if (it == objeto.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

std::string texto(const JsonDaPonte& valor) {
  if (valor.is_string()) return valor.get<std::string>();
  if (valor.is_null()) return {};
  return valor.dump();
}

bool verdadeiro(const JsonDaPonte& objeto, const char* nome) {
  auto it = objeto.find(nome);
  return it != objeto.end() && it->is_boolean() && it->get<bool>();
}

// One request whose outcome nobody waits for; holds its client.
base::Tarefa<void> semEsperar(std::shared_ptr<RepasseDaPonte> repasse, std::string caminho, JsonDaPonte corpo,
                              std::chrono::milliseconds prazo) {
  try {
    auto t = repasse->pedir("POST", caminho, std::move(corpo), prazo);
    co_await std::move(t);
  } catch (...) {
  }
}

} // namespace nuvem_da_ponte

// ---- the computer's listener ----

struct EscutaDoPc::Interno {
  EscutaDoPc* dono = nullptr; // cleared when the listener goes
  std::shared_ptr<RepasseDaPonte> repasse;
  std::string pc;
  Tempos tempos;
  base::Cancelamento fim;
  bool parado = false;
  bool enviando = false;
  bool rodando = false;
  std::map<std::string, std::shared_ptr<CanalNuvemPc>> canais;
  std::deque<std::pair<std::string, std::string>> fila;

  void mudarConectado(bool valor, bool avisar) {
    if (!dono || dono->conectado_ == valor) return;
    dono->conectado_ = valor;
    if (avisar && dono->aoMudar) {
      auto f = dono->aoMudar;
      f();
    }
  }

  void fecharCanais() {
    auto copia = canais;
    for (auto& [c, canal] : copia) canal->_terminar();
    canais.clear();
  }

  static base::Tarefa<void> esvaziar(std::shared_ptr<Interno> d) {
    while (!d->fila.empty() && !d->parado) {
      JsonDaPonte itens = JsonDaPonte::array();
      for (auto& [c, linha] : d->fila) itens.push_back(JsonDaPonte{{"c", std::move(c)}, {"d", std::move(linha)}});
      d->fila.clear();
      JsonDaPonte corpo = {{"pc", d->pc}, {"itens", std::move(itens)}};
      try {
        // A failed batch is dropped: the session above notices by its own time-outs.
        auto t = d->repasse->pedir("POST", "/pc/enviar", std::move(corpo), d->tempos.prazoDoEnvio, d->fim);
        co_await std::move(t);
      } catch (...) {
      }
    }
    d->enviando = false;
  }

  void receber(const JsonDaPonte& itens) {
    if (!itens.is_array()) return;
    for (const auto& item : itens) {
      if (parado || !dono) return;
      if (!item.is_object()) continue;
      const std::string c = nuvem_da_ponte::texto(item, "c");
      if (c.empty()) continue;
      std::shared_ptr<CanalNuvemPc> canal;
      if (auto it = canais.find(c); it != canais.end()) {
        canal = it->second;
      } else {
        canal = std::make_shared<CanalNuvemPc>(*dono, c);
        canais[c] = canal;
        if (dono->aoNovoCanal_) {
          auto f = dono->aoNovoCanal_;
          f(canal);
        }
        if (parado || !dono) return;
      }
      if (nuvem_da_ponte::verdadeiro(item, "fim")) {
        canal->_terminar();
        continue;
      }
      std::string linha = nuvem_da_ponte::texto(item, "d");
      if (!linha.empty()) canal->_receber(std::move(linha));
    }
  }
};

EscutaDoPc::EscutaDoPc(NovoCanal aoNovoCanal, std::vector<std::string> equipes, std::string nome, std::string pc,
                       std::unique_ptr<RepasseDaPonte> repasse)
    : aoNovoCanal_(std::move(aoNovoCanal)), equipes_(std::move(equipes)), nome_(std::move(nome)), pc_(std::move(pc)),
      repasse_(std::move(repasse)), d_(std::make_shared<Interno>()) {
  d_->dono = this;
  d_->pc = pc_;
  // The loop's own client, so that a request in flight outlives the listener safely.
  d_->repasse = std::make_shared<RepasseDaPonte>(repasse_ ? repasse_->baseUrl() : std::string(),
                                                 repasse_ ? repasse_->chave() : std::string());
}

EscutaDoPc::~EscutaDoPc() {
  d_->parado = true;
  d_->fim.cancelar();
  d_->fecharCanais();
  d_->dono = nullptr;
}

void EscutaDoPc::definirTempos(const Tempos& tempos) { d_->tempos = tempos; }

base::Tarefa<void> EscutaDoPc::iniciar() {
  auto d = d_;
  if (d->rodando) co_return;
  d->rodando = true;
  bool jaConectou = false;
  while (!d->parado && d->dono) {
    JsonDaPonte equipes = JsonDaPonte::array();
    for (const auto& e : d->dono->equipes_) equipes.push_back(e);
    JsonDaPonte corpo = {{"pc", d->pc},
                         {"nome", d->dono->nome_},
                         {"equipes", std::move(equipes)},
                         {"espera", jaConectou ? d->tempos.espera : d->tempos.esperaInicial}};
    std::chrono::milliseconds pausa{0};
    try {
      auto t = d->repasse->pedir("POST", "/pc/esperar", std::move(corpo), d->tempos.prazoDaEspera, d->fim);
      JsonDaPonte resposta = co_await std::move(t);
      if (d->parado || !d->dono) break;
      jaConectou = true;
      d->mudarConectado(true, true);
      if (auto it = resposta.find("itens"); it != resposta.end()) d->receber(*it);
      continue;
    } catch (const RepasseErro& e) {
      pausa = e.status() == 401 || e.status() == 403 ? d->tempos.aposRecusa : d->tempos.aposErroDoRepasse;
    } catch (const base::TarefaCancelada&) {
      if (d->parado || !d->dono) break;
      pausa = d->tempos.aposErroDeRede;
    } catch (const std::exception&) {
      pausa = d->tempos.aposErroDeRede;
    }
    if (d->parado || !d->dono) break;
    d->mudarConectado(false, true);
    try {
      co_await base::esperar(pausa, d->fim);
    } catch (const base::TarefaCancelada&) {
      break;
    }
  }
  d->rodando = false;
}

base::Tarefa<void> EscutaDoPc::parar() {
  auto d = d_;
  if (d->parado) co_return;
  d->parado = true;
  d->fim.cancelar(); // ends the poll in flight and the pause
  d->fecharCanais();
  d->fila.clear();
  try {
    JsonDaPonte corpo = {{"pc", d->pc}};
    auto t = d->repasse->pedir("POST", "/pc/sair", std::move(corpo), d->tempos.prazoDaSaida);
    co_await std::move(t);
  } catch (...) {
  }
  d->mudarConectado(false, false);
}

void EscutaDoPc::_enfileirar(std::string c, std::string d) {
  if (d_->parado) return;
  d_->fila.emplace_back(std::move(c), std::move(d));
  if (d_->enviando) return;
  d_->enviando = true;
  base::disparar(Interno::esvaziar(d_), "bridge: relay sending");
}

// ---- one phone's channel on the computer ----

struct CanalNuvemPc::Interno {
  std::weak_ptr<EscutaDoPc::Interno> escuta;
  std::string c;
  std::shared_ptr<entrada_da_ponte::Entrada> entrada = std::make_shared<entrada_da_ponte::Entrada>();
  bool fechado = false;
  std::size_t limite = ponte::kMaxLinha;
};

CanalNuvemPc::CanalNuvemPc(EscutaDoPc& escuta, std::string c)
    : escuta_(&escuta), c_(std::move(c)), d_(std::make_shared<Interno>()) {
  d_->escuta = escuta.d_;
  d_->c = c_;
}

CanalNuvemPc::~CanalNuvemPc() = default;

base::Tarefa<std::optional<std::string>> CanalNuvemPc::proximaLinha() {
  return entrada_da_ponte::proxima(d_->entrada);
}

void CanalNuvemPc::enviar(std::string linha) {
  if (d_->fechado) return;
  // Through the listener's state: the listener object may already be gone.
  auto e = d_->escuta.lock();
  if (!e || !e->dono) return;
  e->dono->_enfileirar(d_->c, std::move(linha));
}

void CanalNuvemPc::_terminar() {
  if (d_->fechado) return;
  d_->fechado = true;
  if (auto e = d_->escuta.lock()) {
    // Only this channel's entry: a later one may hold the same id.
    if (auto it = e->canais.find(d_->c); it != e->canais.end() && it->second.get() == this) e->canais.erase(it);
  }
  d_->entrada->fechar();
}

base::Tarefa<void> CanalNuvemPc::fechar() {
  _terminar();
  co_return;
}

bool CanalNuvemPc::fechado() const { return d_->fechado; }

void CanalNuvemPc::limitarLinhas(std::size_t caracteres) { d_->limite = caracteres; }

void CanalNuvemPc::_receber(std::string linha) {
  if (d_->fechado) return;
  // Bounded as at home, though the relay hands lines over whole.
  if (caracteresDaLinha(linha) > d_->limite) return _terminar();
  d_->entrada->entregar(std::move(linha));
}

// ---- the phone's channel ----

struct CanalNuvemCelular::Interno {
  std::shared_ptr<RepasseDaPonte> repasse;
  std::string pc;
  std::string c;
  Tempos tempos;
  std::shared_ptr<entrada_da_ponte::Entrada> entrada = std::make_shared<entrada_da_ponte::Entrada>();
  std::deque<std::string> fila;
  bool enviando = false;
  bool fechado = false;
  base::Sinal primeiraEntrega;
  std::optional<RepasseErro> primeiroErro;
  base::Cancelamento fimDaEscuta; // on closing
  base::Cancelamento fimDeTudo;   // when the channel object goes

  void guardarErro(const RepasseErro& e) {
    if (!primeiroErro) primeiroErro = e;
  }

  static void fecharJa(const std::shared_ptr<Interno>& d) {
    if (d->fechado) return;
    d->fechado = true;
    if (!d->primeiraEntrega.disparado()) d->primeiraEntrega.disparar();
    d->fimDaEscuta.cancelar();
    JsonDaPonte corpo = {{"c", d->c}};
    base::disparar(nuvem_da_ponte::semEsperar(d->repasse, "/ap/fechar", std::move(corpo), d->tempos.prazoDoFecho),
                   "bridge: closing the relay channel");
    d->entrada->fechar();
  }

  static base::Tarefa<void> esvaziar(std::shared_ptr<Interno> d) {
    while (!d->fila.empty() && !d->fechado) {
      JsonDaPonte itens = JsonDaPonte::array();
      for (auto& linha : d->fila) itens.push_back(std::move(linha));
      d->fila.clear();
      JsonDaPonte corpo = {{"pc", d->pc}, {"c", d->c}, {"itens", std::move(itens)}};
      bool falhou = false;
      try {
        auto t = d->repasse->pedir("POST", "/ap/enviar", std::move(corpo), d->tempos.prazoDoEnvio, d->fimDeTudo);
        co_await std::move(t);
        if (!d->primeiraEntrega.disparado()) d->primeiraEntrega.disparar();
      } catch (const RepasseErro& e) {
        d->guardarErro(e);
        falhou = true;
      } catch (...) {
        falhou = true;
      }
      if (falhou) {
        d->enviando = false;
        fecharJa(d);
        co_return;
      }
    }
    d->enviando = false;
  }

  static base::Tarefa<void> escutar(std::shared_ptr<Interno> d) {
    // The relay learns of the channel from its first batch.
    co_await d->primeiraEntrega.esperar();
    int falhas = 0;
    while (!d->fechado) {
      JsonDaPonte corpo = {{"c", d->c}, {"espera", d->tempos.espera}};
      JsonDaPonte resposta;
      bool deRede = false;
      try {
        auto t = d->repasse->pedir("POST", "/ap/esperar", std::move(corpo), d->tempos.prazoDaEspera, d->fimDaEscuta);
        resposta = co_await std::move(t);
      } catch (const RepasseErro& e) {
        d->guardarErro(e);
        break;
      } catch (const base::TarefaCancelada&) {
        break;
      } catch (const std::exception&) {
        deRede = true;
      }
      if (deRede) {
        if (++falhas >= 3) break;
        try {
          co_await base::esperar(d->tempos.aposFalha, d->fimDaEscuta);
        } catch (const base::TarefaCancelada&) {
          break;
        }
        continue;
      }
      if (auto it = resposta.find("itens"); it != resposta.end() && it->is_array())
        for (const auto& linha : *it) d->entrada->entregar(nuvem_da_ponte::texto(linha));
      if (nuvem_da_ponte::verdadeiro(resposta, "fechado")) break;
      falhas = 0;
    }
    fecharJa(d);
  }
};

CanalNuvemCelular::CanalNuvemCelular(std::shared_ptr<RepasseDaPonte> repasse, std::string pc, std::string c)
    : CanalNuvemCelular(std::move(repasse), std::move(pc), std::move(c), Tempos{}) {}

CanalNuvemCelular::CanalNuvemCelular(std::shared_ptr<RepasseDaPonte> repasse, std::string pc, std::string c,
                                     Tempos tempos)
    : d_(std::make_shared<Interno>()) {
  d_->repasse = std::move(repasse);
  d_->pc = std::move(pc);
  d_->c = std::move(c);
  d_->tempos = tempos;
  base::disparar(Interno::escutar(d_), "bridge: relay listening");
}

CanalNuvemCelular::~CanalNuvemCelular() {
  Interno::fecharJa(d_);
  d_->fimDeTudo.cancelar();
}

base::Tarefa<std::optional<std::string>> CanalNuvemCelular::proximaLinha() {
  return entrada_da_ponte::proxima(d_->entrada);
}

void CanalNuvemCelular::enviar(std::string linha) {
  if (d_->fechado) return;
  d_->fila.push_back(std::move(linha));
  if (d_->enviando) return;
  d_->enviando = true;
  base::disparar(Interno::esvaziar(d_), "bridge: relay sending");
}

base::Tarefa<void> CanalNuvemCelular::fechar() {
  Interno::fecharJa(d_);
  co_return;
}

std::string CanalNuvemCelular::nome() const { return d_->c; }
bool CanalNuvemCelular::fechado() const { return d_->fechado; }

base::Tarefa<void> CanalNuvemCelular::primeiraEntrega() {
  auto d = d_;
  co_await d->primeiraEntrega.esperar();
}

std::optional<RepasseErro> CanalNuvemCelular::primeiroErro() const { return d_->primeiroErro; }

} // namespace zerezi
