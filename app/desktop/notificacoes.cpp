#include "app/desktop/notificacoes.hpp"

#include <glib.h>

#include <memory>
#include <stdexcept>

#include "app/desktop/avisos_desktop.hpp"
#include "app/desktop/imagem_publica_aviso.hpp"
#include "app/estado/nucleo/processo.hpp"
#include "base/texto.hpp"
#include "mensagens/estado/avisos_de_mensagens.hpp"
#include "motor/canal.hpp"
#include "motor/entrada.hpp"
#include "plataforma/plugins.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

constexpr const char* kCanalDoServico = "varnoque.zu/notificacoes";
constexpr const char* kNomeDoProduto = "Zerezi";
constexpr glong kMaximoDoCorpo = 240;

std::unique_ptr<motor::CanalDeMetodo>& canalDosAvisos() {
  static std::unique_ptr<motor::CanalDeMetodo> c;
  return c;
}

motor::CanalDeMetodo& canalLigadoDosAvisos() {
  auto& c = canalDosAvisos();
  if (!c) {
    motor::Aplicativo* app = processo::aplicativo();
    if (!app) throw std::runtime_error("avisos locais indisponíveis");
    // Only this channel: the photo notices' one may already carry handlers.
    Notificacoes::instance()._ligarAvisosLocais(app->mensageiro());
  }
  return *c;
}

base::Tarefa<motor::Resposta> chamarOsAvisos(std::string metodo, motor::Valor arg) {
  auto espera = canalLigadoDosAvisos().chamar(std::move(metodo), std::move(arg));
  motor::Resposta r = co_await espera;
  co_return r;
}

// The body cut to its first 240 characters (code points), with "...".
std::string encurtar(std::string texto) {
  if (!g_utf8_validate(texto.c_str(), static_cast<gssize>(texto.size()), nullptr)) return texto;
  if (g_utf8_strlen(texto.c_str(), static_cast<gssize>(texto.size())) <= kMaximoDoCorpo) return texto;
  const char* fim = g_utf8_offset_to_pointer(texto.c_str(), kMaximoDoCorpo);
  texto.resize(static_cast<std::size_t>(fim - texto.c_str()));
  return texto + "...";
}

} // namespace

Notificacoes& Notificacoes::instance() {
  static Notificacoes n;
  return n;
}

std::int64_t Notificacoes::idDaConversa(std::string_view id) {
  return 5000 + static_cast<std::int64_t>(avisos_de_mensagens::hash30(id) % 4000);
}

RemetenteDoAviso Notificacoes::remetentePadrao() {
  RemetenteDoAviso r = remetenteOculto();
  r.retrato = "assets/dazudirs/bit-retrato.webp";
  return r;
}

RemetenteDoAviso Notificacoes::remetenteOculto() {
  RemetenteDoAviso r;
  r.nome = kNomeDoProduto;
  r.chave = "zerezi";
  return r;
}

void Notificacoes::usarMensageiro(const motor::Mensageiro& m) {
  _ligarAvisosLocais(m);
  canalDoServico_ = std::make_unique<motor::CanalDeMetodo>(m, kCanalDoServico);
  AvisosDesktop::instance().usarMensageiro(m);
}

void Notificacoes::_ligarAvisosLocais(const motor::Mensageiro& m) {
  auto& c = canalDosAvisos();
  c = std::make_unique<motor::CanalDeMetodo>(m, plataforma::canalDoPlugin("avisos_locais"));
  c->definirTratador([this](motor::ChamadaDeMetodo chamada, motor::RespostaPendente r) {
    r.sucesso();
    if (chamada.metodo != "tocou") return;
    std::int64_t id = 0;
    if (const motor::Valor* v = chamada.argumento.em("id"); v && v->eInteiro()) id = v->inteiro();
    std::string acao;
    if (const motor::Valor* v = chamada.argumento.em("acao"); v && v->eTexto()) acao = v->texto();
    _tocou(id, acao);
  });
}

bool Notificacoes::_atual(std::int64_t id, std::uint64_t geracao, std::uint64_t sequencia) const {
  auto it = sequencias_.find(id);
  return geracao == geracao_ && it != sequencias_.end() && it->second == sequencia;
}

std::function<void()> Notificacoes::_acaoDoToque(std::int64_t id, std::function<void()> proprio) {
  return [this, id, proprio = std::move(proprio)] {
    if (proprio) {
      proprio();
      return;
    }
    if (aoTocar) aoTocar(id);
  };
}

void Notificacoes::_tocou(std::int64_t id, const std::string& acao) {
  auto it = toques_.find(id);
  // A notice of an account that left, or one a newer notice replaced.
  if (it == toques_.end() || sequencias_[id] != it->second.sequencia) return;
  if (!acao.empty() && acao != "default" && aoAgir) {
    aoAgir(id, acao);
    return;
  }
  auto toque = it->second.acao ? it->second.acao : _acaoDoToque(id, {});
  toque();
}

base::Tarefa<bool> Notificacoes::iniciar(std::string nomeDoAplicativo) {
  auto t = chamarOsAvisos("iniciar", motor::Mapa{{"nomeDoAplicativo", std::move(nomeDoAplicativo)}});
  motor::Resposta r = co_await std::move(t);
  iniciadas_ = r.ok();
  if (!r.ok()) g_message("[avisos] sem serviço de avisos: %s", r.mensagem.c_str());
  co_return iniciadas_;
}

base::Tarefa<bool> Notificacoes::_mostrarSimples(std::string titulo, std::string corpo, std::int64_t id,
                                                 std::vector<std::pair<std::string, std::string>> acoes) {
  if (!iniciadas_) co_return false;
  motor::Mapa arg{{"id", id}, {"titulo", std::move(titulo)}, {"corpo", std::move(corpo)}};
  if (!acoes.empty()) {
    motor::Lista lista;
    for (auto& [chave, rotulo] : acoes) lista.emplace_back(motor::Mapa{{"chave", std::move(chave)}, {"rotulo", std::move(rotulo)}});
    arg.emplace("acoes", std::move(lista));
  }
  auto t = chamarOsAvisos("avisar", std::move(arg));
  motor::Resposta r = co_await std::move(t);
  if (!r.ok()) g_message("[avisos] aviso não mostrado: %s", r.mensagem.c_str());
  co_return r.ok();
}

base::Tarefa<void> Notificacoes::_fecharSimples(std::int64_t id) {
  if (!iniciadas_) co_return;
  try {
    auto t = chamarOsAvisos("fechar", motor::Mapa{{"id", id}});
    co_await std::move(t);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_message("[avisos] aviso %lld não fechou: %s", static_cast<long long>(id), e.what());
  }
}

base::Tarefa<void> Notificacoes::avisar(std::string texto, std::string titulo, OpcoesDoAviso opcoes) {
  if (base::aparar(texto).empty()) co_return;
  std::optional<RemetenteDoAviso> remetente = std::move(opcoes.remetente);
  if (preferencias_.ocultarConteudo && preferencias_.ocultarConteudo()) {
    texto = t("Mensagem nova");
    titulo = kNomeDoProduto;
    remetente = remetenteOculto();
  }
  const std::int64_t id = opcoes.id;
  const std::uint64_t geracao = geracao_;
  const std::uint64_t sequencia = ++sequencias_[id];
  if (preferencias_.ativas && !preferencias_.ativas()) co_return;
  try {
    if (simples_.erase(id)) {
      auto fecho = _fecharSimples(id);
      co_await std::move(fecho);
    }
    auto preparo = AvataresDosAvisos::instance().preparar(remetente ? std::move(*remetente) : remetentePadrao());
    const std::string imagem = co_await std::move(preparo);
    if (!_atual(id, geracao, sequencia)) co_return;
    texto = encurtar(std::move(texto));
    auto comFoto = AvisosDesktop::instance().mostrar(_acaoDoToque(id, opcoes.aoTocar), id, imagem, texto, titulo);
    if (co_await std::move(comFoto)) co_return;
    if (!_atual(id, geracao, sequencia)) co_return;
    toques_[id] = Toque{sequencia, _acaoDoToque(id, std::move(opcoes.aoTocar))};
    auto simples = _mostrarSimples(titulo, texto, id, {});
    const bool mostrou = co_await std::move(simples);
    if (!mostrou) co_return;
    if (_atual(id, geracao, sequencia)) {
      simples_.insert(id);
    } else {
      auto fecho = _fecharSimples(id);
      co_await std::move(fecho);
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_message("[avisos] aviso %lld não mostrado: %s", static_cast<long long>(id), e.what());
  }
}

base::Tarefa<void> Notificacoes::avisar(std::string titulo, std::string corpo, std::int64_t id) {
  auto t = avisar(std::move(corpo), std::move(titulo), OpcoesDoAviso{.id = id == 0 ? kIdSemId : id});
  co_await std::move(t);
}

base::Tarefa<void> Notificacoes::avisar(std::string titulo, std::string corpo, std::int64_t id,
                                        std::vector<std::pair<std::string, std::string>> acoes) {
  if (acoes.empty()) {
    auto t = avisar(std::move(titulo), std::move(corpo), id);
    co_await std::move(t);
    co_return;
  }
  const std::uint64_t geracao = geracao_;
  const std::uint64_t sequencia = ++sequencias_[id];
  toques_[id] = Toque{sequencia, _acaoDoToque(id, {})};
  auto t = _mostrarSimples(std::move(titulo), std::move(corpo), id, std::move(acoes));
  const bool mostrou = co_await std::move(t);
  if (mostrou && _atual(id, geracao, sequencia)) simples_.insert(id);
}

base::Tarefa<void> Notificacoes::avisar(std::string texto, std::string titulo, std::int64_t id,
                                        RemetenteDoAviso remetente, std::function<void()> aoTocar) {
  auto t = avisar(std::move(texto), std::move(titulo),
                  OpcoesDoAviso{.aoTocar = std::move(aoTocar), .id = id, .remetente = std::move(remetente)});
  co_await std::move(t);
}

base::Tarefa<void> Notificacoes::limpar(std::int64_t id) {
  ++sequencias_[id];
  try {
    auto comFoto = AvisosDesktop::instance().limpar(id);
    co_await std::move(comFoto);
    if (simples_.erase(id)) {
      auto fecho = _fecharSimples(id);
      co_await std::move(fecho);
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_message("[avisos] aviso %lld não fechou: %s", static_cast<long long>(id), e.what());
  }
}

base::Tarefa<void> Notificacoes::limparDaConta() {
  ++geracao_;
  ImagensPublicasDosAvisos::limpar();
  // The update notice is the computer's, not the account's: it stays.
  std::erase_if(sequencias_, [](const auto& p) { return p.first != kIdDaAtualizacao; });
  std::erase_if(toques_, [](const auto& p) { return p.first != kIdDaAtualizacao; });
  auto comFoto = AvisosDesktop::instance().limparTudo();
  co_await std::move(comFoto);
  std::set<std::int64_t> simples = std::exchange(simples_, {});
  if (simples.erase(kIdDaAtualizacao)) simples_.insert(kIdDaAtualizacao);
  for (std::int64_t id : simples) {
    auto fecho = _fecharSimples(id);
    co_await std::move(fecho);
  }
  auto fotos = AvataresDosAvisos::instance().limpar();
  co_await std::move(fotos);
}

base::Tarefa<bool> Notificacoes::_chamarServico(std::string metodo, std::string titulo) {
  if (!canalDoServico_) {
    if (motor::Aplicativo* app = processo::aplicativo())
      canalDoServico_ = std::make_unique<motor::CanalDeMetodo>(app->mensageiro(), kCanalDoServico);
  }
  if (!canalDoServico_) co_return false;
  motor::Valor arg;
  if (metodo == "iniciarServico") arg = motor::Mapa{{"titulo", std::move(titulo)}};
  auto chamada = canalDoServico_->chamar(std::move(metodo), std::move(arg));
  motor::Resposta r = co_await chamada;
  co_return r.ok();
}

base::Tarefa<void> Notificacoes::iniciarServico(std::string titulo) {
  if (servicoIniciado_) co_return;
  servicoIniciado_ = true;
  auto chamada = _chamarServico("iniciarServico", std::move(titulo));
  if (!co_await std::move(chamada)) servicoIniciado_ = false;
}

base::Tarefa<void> Notificacoes::pararServico() {
  if (!servicoIniciado_) co_return;
  servicoIniciado_ = false;
  auto chamada = _chamarServico("pararServico");
  co_await std::move(chamada);
}

base::Tarefa<void> Notificacoes::vibrar() {
  auto chamada = _chamarServico("vibrar");
  co_await std::move(chamada);
}

base::Tarefa<void> Notificacoes::tocarSom() {
  auto chamada = _chamarServico("tocarSom");
  co_await std::move(chamada);
}

} // namespace zerezi
