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
  motor::Lista itens;
  itens.push_back(item(ItemDoMenu::abrir, t("Abrir"), true));
  itens.push_back(item(ItemDoMenu::conta, info.linhaDaConta, false));
  itens.push_back(item(ItemDoMenu::usoELimites, t("Uso e limites"), true));
  if (!info.linhaDoUso.empty()) itens.push_back(item(ItemDoMenu::linhaDoUso, info.linhaDoUso, false));
  itens.push_back(item(ItemDoMenu::sair, t("Sair do Zerezi"), true));
  return motor::Mapa{{"icone", std::string(plataforma::kIdDaAplicacao)},
                     {"titulo", std::string("Zerezi")},
                     {"dica", info.dica},
                     {"itens", std::move(itens)}};
}

} // namespace

Bandeja& Bandeja::instance() {
  static Bandeja b;
  return b;
}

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
  if (metodo == "ativado" || (metodo == "itemAtivado" && item == bandeja::abrir)) {
    escopo_.disparar(mostrar(), "mostrar a janela pela bandeja");
  } else if (metodo == "itemAtivado" && item == bandeja::usoELimites) {
    escopo_.disparar(_mostrarEAbrirUso(), "abrir o uso pela bandeja");
  } else if (metodo == "itemAtivado" && item == bandeja::sair) {
    escopo_.disparar(sair(), "sair pela bandeja");
  }
}

base::Tarefa<void> Bandeja::_mostrarEAbrirUso() {
  co_await mostrar();
  if (abrirUso) abrirUso();
}

base::Tarefa<void> Bandeja::prepararFechamento() {
  if (processo::janelaSecundaria() || preparada_) co_return;
  preparada_ = true;
  auto& janela = GerenciadorDeJanelas::instance();
  ouvinteDaJanela_ = janela.adicionarOuvinte([this](EventoDaJanela e) {
    if (e == EventoDaJanela::pedidoDeFechar) escopo_.disparar(aoPedirFechar(), "pedido de fechar a janela");
  });
  try {
    co_await janela.definirImpedirFechamento(true);
  } catch (...) {
    // Without prevent-close the window closes as the window manager wants.
    janela.removerOuvinte(ouvinteDaJanela_);
    preparada_ = false;
    throw;
  }
}

base::Tarefa<bool> Bandeja::ligar() {
  if (processo::janelaSecundaria()) co_return false;
  bool ok = false;
  try {
    ok = co_await _ligar();
  } catch (const std::exception& e) {
    g_message("[bandeja] %s", e.what());
  }
  if (!ok && iniciarOculta) {
    // Started hidden with no tray to bring it back: show the window.
    try {
      co_await mostrar();
    } catch (...) {
      LogLocal::instance().registrarFalha("bandeja_mostrar_janela_falhou");
    }
  }
  co_return ok;
}

base::Tarefa<bool> Bandeja::_ligar() {
  if (ligada_) co_return true;
  motor::Valor ha = co_await chamarABandeja("disponivel");
  if (!ha.eBooleano() || !ha.booleano()) {
    g_message("[bandeja] nenhuma bandeja no painel");
    co_return false;
  }
  if (informacoes_.linhaDaConta.empty()) informacoes_ = bandeja::montarInformacoesDaBandeja(false, "", "");
  co_await chamarABandeja("definir", menuDe(informacoes_));
  ligada_ = true;
  co_return true;
}

base::Tarefa<void> Bandeja::atualizar(InformacoesDaBandeja informacoes) {
  if (processo::janelaSecundaria()) co_return;
  if (informacoes == informacoes_) co_return;
  informacoes_ = std::move(informacoes);
  if (!ligada_) co_return;
  try {
    co_await chamarABandeja("definir", menuDe(informacoes_));
  } catch (const std::exception& e) {
    g_message("[bandeja] menu não atualizado: %s", e.what());
  }
}

base::Tarefa<void> Bandeja::mostrar() {
  auto& janela = GerenciadorDeJanelas::instance();
  co_await janela.mostrar();
  co_await janela.focar();
}

base::Tarefa<void> Bandeja::aoPedirFechar() {
  if (saindo_) co_return;
  bool paraABandeja = fecharNaBandeja ? fecharNaBandeja() : true;
  if (paraABandeja) {
    auto& janela = GerenciadorDeJanelas::instance();
    // With no icon to come back through, a hidden window would be lost.
    if (ligada_) co_await janela.ocultar();
    else co_await janela.minimizar();
    co_return;
  }
  co_await sair();
}

base::Tarefa<void> Bandeja::sair() {
  if (saindo_) co_return;
  if (confirmarSaida) {
    bool sim = co_await confirmarSaida();
    if (!sim) co_return;
  }
  co_await sairSemPerguntar();
}

base::Tarefa<void> Bandeja::sairSemPerguntar() {
  if (saindo_) co_return;
  saindo_ = true;
  auto& janela = GerenciadorDeJanelas::instance();
  try {
    co_await janela.ocultar();
  } catch (...) {
    LogLocal::instance().registrarFalha("bandeja_ocultar_janela_falhou");
  }
  if (encerrar) {
    try {
      co_await encerrar();
    } catch (const std::exception& e) {
      g_message("[bandeja] encerramento com falha: %s", e.what());
    }
  }
  if (ligada_) {
    try {
      co_await chamarABandeja("remover");
    } catch (...) {
      LogLocal::instance().registrarFalha("bandeja_remover_icone_falhou");
    }
    ligada_ = false;
  }
  co_await janela.destruir();
}

} // namespace zerezi
