#include "app/desktop/bandeja.hpp"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>

#include "app/estado/nucleo/processo.hpp"
#include "app/janela/gerenciador_de_janelas.hpp"
#include "base/recursos.hpp"
#include "data/log_local.hpp"
#include "motor/canal.hpp"
#include "motor/entrada.hpp"
#include "plataforma/identidade.hpp"
#include "plataforma/plugins.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace bandeja {

namespace {

std::string aparado(const std::string& s) {
  auto i = s.find_first_not_of(" \t\r\n");
  if (i == std::string::npos) return {};
  auto f = s.find_last_not_of(" \t\r\n");
  return s.substr(i, f - i + 1);
}

std::string comMaiuscula(std::string s) {
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
  return s;
}

std::string umaCasa(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.1f", v);
  std::string s = b;
  for (char& c : s) {
    if (c == '.') c = ',';
  }
  return s;
}

} // namespace

std::string chaveDoItem(std::int32_t id) {
  switch (id) {
    case abrir: return "abrir";
    case conta: return "conta_info";
    case usoELimites: return "uso";
    case linhaDoUso: return "uso_info";
    case sair: return "sair";
    default: return {};
  }
}

std::string contagemCurta(std::int64_t n) {
  if (n < 1000) return std::to_string(n);
  if (n > 999'999) return umaCasa(static_cast<double>(n) / 1'000'000.0) + " " + t("mi");
  return umaCasa(static_cast<double>(n) / 1000.0) + " " + t("mil");
}

std::string mensagemChatsTrabalhando(int quantidade) {
  if (quantidade == 1) return t("Você tem 1 chat trabalhando agora.");
  std::string n = std::to_string(quantidade);
  return preencher(t("Você tem {quantidade} chats trabalhando agora."), {{"quantidade", n}});
}

InformacoesDaBandeja montarInformacoesDaBandeja(bool conectado, const std::string& email, const std::string& nome,
                                                UsoDaBandeja uso) {
  InformacoesDaBandeja info;
  if (conectado) {
    std::string quem = aparado(nome);
    if (quem.empty()) quem = aparado(email);
    if (quem.empty()) quem = t("conta conectada");
    info.linhaDaConta = std::string(t("Conectado")) + ": " + quem;
  } else {
    info.linhaDaConta = comMaiuscula(t("modo local, sem conta"));
  }
  if (uso.usoConhecido) {
    std::string hoje = std::string(t("Hoje")) + ": ";
    if (uso.ilimitado || uso.limite < 1) {
      info.linhaDoUso = hoje + contagemCurta(uso.usado) + " " + t("tokens") + " · " + t("sem limite");
    } else {
      double p = std::round(static_cast<double>(uso.usado) * 100.0 / static_cast<double>(uso.limite));
      p = std::clamp(p, 0.0, 100.0);
      info.linhaDoUso = hoje + contagemCurta(uso.usado) + " / " + contagemCurta(uso.limite) + " " + t("tokens") +
                        " · " + std::to_string(static_cast<int>(p)) + "%";
    }
  }
  info.dica = "Zerezi · " + info.linhaDaConta;
  if (!info.linhaDoUso.empty()) info.dica += " · " + info.linhaDoUso;
  return info;
}

} // namespace bandeja

namespace {

constexpr auto kPrazoDaSonda = std::chrono::milliseconds(2000);

std::unique_ptr<motor::CanalDeMetodo>& canalDaBandeja() {
  static std::unique_ptr<motor::CanalDeMetodo> c;
  return c;
}

motor::CanalDeMetodo& canalLigadoDaBandeja() {
  auto& c = canalDaBandeja();
  if (!c) {
    motor::Aplicativo* app = processo::aplicativo();
    if (!app) throw std::runtime_error("bandeja indisponível");
    Bandeja::instance().usarMensageiro(app->mensageiro());
  }
  return *c;
}

base::Tarefa<motor::Valor> chamarABandeja(std::string metodo, motor::Valor arg = {}) {
  auto espera = canalLigadoDaBandeja().chamar(std::move(metodo), std::move(arg));
  motor::Resposta r = co_await espera;
  if (r.tipo == motor::Resposta::Tipo::naoImplementado) throw std::runtime_error("plug-in da bandeja ausente");
  if (r.tipo == motor::Resposta::Tipo::erro) throw std::runtime_error(r.codigo + ": " + r.mensagem);
  co_return std::move(r.valor);
}

motor::Valor menuDe(const InformacoesDaBandeja& info) {
  using bandeja::ItemDoMenu;
  auto item = [](ItemDoMenu id, std::string rotulo, bool ativo) {
    return motor::Valor(motor::Mapa{{"id", static_cast<std::int64_t>(id)}, {"rotulo", std::move(rotulo)}, {"ativo", ativo}});
  };
  auto separador = [](ItemDoMenu id) {
    return motor::Valor(motor::Mapa{{"id", static_cast<std::int64_t>(id)}, {"separador", true}});
  };
  // Info lines are indented so they read as details of the entry above.
  const std::string recuo = "   ";
  motor::Lista itens;
  itens.push_back(item(ItemDoMenu::abrir, t("Abrir"), true));
  if (!info.linhaDaConta.empty()) {
    itens.push_back(separador(ItemDoMenu::separadorDaConta));
    itens.push_back(item(ItemDoMenu::conta, recuo + info.linhaDaConta, false));
  }
  itens.push_back(separador(ItemDoMenu::separadorDoUso));
  itens.push_back(item(ItemDoMenu::usoELimites, t("Uso e limites"), true));
  if (!info.linhaDoUso.empty()) itens.push_back(item(ItemDoMenu::linhaDoUso, recuo + info.linhaDoUso, false));
  itens.push_back(separador(ItemDoMenu::separadorDoSair));
  itens.push_back(item(ItemDoMenu::sair, t("Sair do Zerezi"), true));
  std::string dica = info.dica.empty() ? std::string("Zerezi") : info.dica;
  return motor::Mapa{{"icone", std::string(plataforma::kIdDaAplicacao)},
                     {"arquivoDoIcone", base::caminhoDoRecurso("icone.png")},
                     {"titulo", std::string("Zerezi")},
                     {"dica", std::move(dica)},
                     {"itens", std::move(itens)}};
}

base::Tarefa<void> descartarRemocao() {
  auto r = chamarABandeja("remover");
  co_await std::move(r);
}

template <typename F>
base::Tarefa<void> ignorandoFalha(F passo, const char* falha) {
  try {
    auto t = passo();
    co_await std::move(t);
  } catch (const std::exception& e) {
    g_message("[bandeja] %s: %s", falha, e.what());
  }
}

} // namespace

Bandeja& Bandeja::instance() {
  static Bandeja b;
  return b;
}

bool Bandeja::suportado() { return !processo::janelaSecundaria(); }

void Bandeja::usarMensageiro(const motor::Mensageiro& m) {
  auto& c = canalDaBandeja();
  c = std::make_unique<motor::CanalDeMetodo>(m, plataforma::canalDoPlugin("icone_da_bandeja"));
  c->definirTratador([this](motor::ChamadaDeMetodo chamada, motor::RespostaPendente r) {
    std::int32_t item = 0;
    if (const motor::Valor* id = chamada.argumento.em("id"); id && id->eInteiro()) {
      item = static_cast<std::int32_t>(id->inteiro());
    }
    r.sucesso();
    aoChamado(chamada.metodo, item);
  });
}

void Bandeja::aoChamado(const std::string& metodo, std::int32_t item) {
  if (!ouvindoABandeja_) return;
  if (metodo == "ativado") {
    escopo_.disparar(mostrar(), "mostrar a janela pela bandeja");
  } else if (metodo == "itemAtivado") {
    escopo_.disparar(onTrayMenuItemClick(bandeja::chaveDoItem(item)), "escolha no menu da bandeja");
  }
}

base::Tarefa<void> Bandeja::onTrayMenuItemClick(std::string chave) {
  if (chave == "abrir") {
    co_await mostrar();
  } else if (chave == "uso") {
    co_await _mostrarEAbrirUso();
  } else if (chave == "sair") {
    co_await sair();
  }
}

base::Tarefa<void> Bandeja::_mostrarEAbrirUso() {
  co_await mostrar();
  if (abrirUso) abrirUso();
}

base::Tarefa<void> Bandeja::prepararFechamento() {
  if (!suportado()) co_return;
  auto& janela = GerenciadorDeJanelas::instance();
  if (!ouvindoAJanela_) {
    ouvindoAJanela_ = true;
    ouvinteDaJanela_ = janela.adicionarOuvinte([this](EventoDaJanela e) {
      if (e == EventoDaJanela::pedidoDeFechar) escopo_.disparar(onWindowClose(), "pedido de fechar a janela");
    });
  }
  co_await janela.definirImpedirFechamento(true);
}

base::Tarefa<bool> Bandeja::_temIndicador() {
  // The plug-in gives up on its own after the same time; this bounds a
  // plug-in that never answers.
  try {
    auto pergunta = chamarABandeja("disponivel", motor::Mapa{{"prazoMs", static_cast<std::int64_t>(kPrazoDaSonda.count())}});
    motor::Valor ha = co_await std::move(pergunta);
    co_return ha.eBooleano() && ha.booleano();
  } catch (const std::exception& e) {
    g_message("[bandeja] sonda falhou: %s", e.what());
    co_return false;
  }
}

base::Tarefa<void> Bandeja::_mostrarMinimizada() {
  auto& janela = GerenciadorDeJanelas::instance();
  co_await janela.mostrar();
  co_await janela.minimizar();
}

base::Tarefa<void> Bandeja::_ocultarOuMinimizar() {
  auto& janela = GerenciadorDeJanelas::instance();
  // With no icon to come back through, a hidden window would be lost: it
  // stays on the task bar instead.
  if (ligada_ && co_await _temIndicador()) co_await janela.ocultar();
  else co_await _mostrarMinimizada();
}

base::Tarefa<void> Bandeja::_desenharMenu() { co_await chamarABandeja("definir", menuDe(informacoes_)); }

base::Tarefa<bool> Bandeja::ligar() {
  if (!suportado() || ligada_) co_return ligada_;
  co_await ignorandoFalha([this] { return prepararFechamento(); }, "fechamento pela bandeja");
  if (!co_await _temIndicador()) {
    g_message("[bandeja] nenhuma bandeja no painel");
    if (iniciarOculta) co_await ignorandoFalha([this] { return _ocultarOuMinimizar(); }, "janela minimizada");
    co_return false;
  }
  bool falhou = false;
  try {
    co_await _desenharMenu();
    ouvindoABandeja_ = true;
    ligada_ = true;
    if (iniciarOculta) co_await GerenciadorDeJanelas::instance().ocultar();
  } catch (const std::exception& e) {
    g_message("[bandeja] ícone não ligado: %s", e.what());
    falhou = true;
  }
  if (falhou) {
    ligada_ = false;
    ouvindoABandeja_ = false;
    co_await ignorandoFalha([] { return descartarRemocao(); }, "remover o ícone");
    if (iniciarOculta) co_await ignorandoFalha([this] { return _mostrarMinimizada(); }, "janela minimizada");
  }
  co_return ligada_;
}

base::Tarefa<void> Bandeja::atualizar(InformacoesDaBandeja informacoes) {
  if (!suportado() || !ligada_) co_return;
  if (informacoes.linhaDaConta == informacoes_.linhaDaConta && informacoes.linhaDoUso == informacoes_.linhaDoUso)
    co_return;
  informacoes_ = std::move(informacoes);
  try {
    co_await _desenharMenu();
  } catch (const std::exception& e) {
    // The icon may still be coming up (or going away); the next refresh redraws.
    g_debug("[bandeja] plugin ainda nao disponivel: %s", e.what());
  }
}

base::Tarefa<void> Bandeja::mostrar() {
  auto& janela = GerenciadorDeJanelas::instance();
  co_await janela.mostrar();
  co_await janela.focar();
}

base::Tarefa<void> Bandeja::onWindowClose() {
  if (saindo_) co_return;
  bool paraABandeja = fecharNaBandejaAtivo ? fecharNaBandejaAtivo() : true;
  if (paraABandeja) co_await _ocultarOuMinimizar();
  else co_await sair();
}

base::Tarefa<void> Bandeja::sair() {
  if (!suportado() || saindo_ || sairEmCurso_) co_return;
  sairEmCurso_ = true;
  try {
    if (confirmarSaida) {
      auto pergunta = confirmarSaida();
      bool sim = co_await std::move(pergunta);
      if (!sim) {
        sairEmCurso_ = false;
        co_return;
      }
    }
    co_await _encerrar();
  } catch (...) {
    sairEmCurso_ = false;
    throw;
  }
  sairEmCurso_ = false;
}

base::Tarefa<void> Bandeja::sairSemPerguntar() {
  if (saindo_) co_return;
  co_await _encerrar();
}

base::Tarefa<void> Bandeja::_encerrar() {
  saindo_ = true;
  auto& janela = GerenciadorDeJanelas::instance();
  co_await ignorandoFalha([&janela] { return janela.ocultar(); }, "ocultar a janela");
  // The icon goes first so that nothing on the panel answers while the
  // shutdown runs; its errors, as those of the shutdown, never stop the quit.
  co_await ignorandoFalha([this] { return limpar(); }, "remover o ícone");
  co_await ignorandoFalha([&janela] { return janela.definirImpedirFechamento(false); }, "liberar o fechamento");
  if (aoSair) co_await ignorandoFalha([this] { return aoSair(); }, "encerramento com falha");
  co_await janela.destruir();
}

base::Tarefa<void> Bandeja::limpar() {
  if (!suportado() || !ligada_) co_return;
  ligada_ = false;
  ouvindoABandeja_ = false;
  co_await ignorandoFalha([] { return descartarRemocao(); }, "remover o ícone");
}

} // namespace zerezi
