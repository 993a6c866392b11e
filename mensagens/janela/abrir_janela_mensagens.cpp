#include "mensagens/janela/abrir_janela_mensagens.hpp"

#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/desktop/janelas_flutuantes.hpp"
#include "app/estado/app_state.hpp"
#include "app/estado/nucleo/processo.hpp"
#include "data/log_local.hpp"
#include "base/ouvivel.hpp"
#include "base/sinal.hpp"
#include "data/preferencias/store.hpp"
#include "mensagens/canais/chat_do_site_notificacoes.hpp"
#include "mensagens/controle/controle_conversa_local.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "mensagens/ligacao/repasse_janela_mensagens.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace abrir_janela_mensagens_detalhe {

// The parent relay of the link, serving one window from this process.
base::Tarefa<LigacaoDaJanelaMensagens> abrirRelayPadrao(std::function<bool()> valida, AparenciaJanelaConversa aparencia,
                                                        ControleConversaLocal& controle) {
  JsonJanela visual = JsonJanela::parse(aparencia.paraJson().dump());
  auto abrir = RelayPaiConversaMensagens::abrir(std::move(valida), std::move(visual), controle);
  std::shared_ptr<RelayPaiConversaMensagens> r = co_await std::move(abrir);
  LigacaoDaJanelaMensagens l{ConfiguracaoJanelaMensagens::criar(r->configuracao().porta, r->configuracao().token),
                             [r] { return r->emAtividade(); }, [r] { return r->revogar(); }};
  co_return l;
}

AbrirRelayDaJanelaMensagens& relay() {
  static auto* r = new AbrirRelayDaJanelaMensagens(abrirRelayPadrao);
  return *r;
}

// Kept by one opening for the life of its window.
struct Abertura {
  bool ativo = true;
  std::vector<std::function<void()>> limpezas;
  std::unique_ptr<ControleConversaLocal> controle;
  std::optional<LigacaoDaJanelaMensagens> ligacao;
  std::unique_ptr<SessaoDeMensagens> sessao;
  std::string conta;
  std::string conversa;
  std::string canal;
  GtkWidget* navegador = nullptr; // weak: cleared when destroyed
  ~Abertura() {
    if (navegador) g_object_remove_weak_pointer(G_OBJECT(navegador), reinterpret_cast<gpointer*>(&navegador));
  }
};

bool mostrado(GtkWidget* w) { return w && gtk_widget_get_mapped(w); }

bool valida(const Abertura& a) {
  if (!a.ativo || processo::janelaSecundaria() || !a.sessao || !a.sessao->atual()) return false;
  const ContaMensageiro* c = MensagensEstado::instance().contaMensageiro(a.conta);
  return c && c->canal() == a.canal;
}

// The window's validity for a dialog it asked for, asked again whenever the
// inbox changes or the window ends.
struct CustodiaDaJanela : base::Ouvivel {
  std::function<bool()> teste;
  base::Ouvivel::Id ouvinteDoEstado = 0;
  ~CustodiaDaJanela() override {
    if (ouvinteDoEstado) MensagensEstado::instance().removerOuvinte(ouvinteDoEstado);
  }
};

struct DesfechoDoDialogo {
  base::Sinal decidido;
  bool abriu = false;
};

base::Tarefa<void> dialogoNoPai(GtkWidget* janela, std::string site, chat_do_site::OpcoesDasNotificacoes opcoes,
                                std::shared_ptr<DesfechoDoDialogo> desfecho) {
  try {
    auto abrir = chat_do_site::abrirNotificacoesDoChatSite(janela, std::move(site), std::move(opcoes));
    co_await std::move(abrir);
  } catch (...) {
    if (!desfecho->decidido.disparado()) desfecho->decidido.disparar();
    throw;
  }
  if (!desfecho->decidido.disparado()) desfecho->decidido.disparar();
}

// The site chat's notification settings live in the main window; the window
// asks for them here. The command ends once the dialog shows, which then
// lives on its own, closing itself when the window stops being valid.
base::Tarefa<void> notificacoesNoPai(std::weak_ptr<Abertura> fraca) {
  auto a = fraca.lock();
  if (!a || !valida(*a) || !mostrado(a->navegador) || !a->controle || a->conta.rfind("site:", 0) != 0)
    recusarConversa();
  auto custodia = std::make_shared<CustodiaDaJanela>();
  custodia->teste = [fraca] {
    auto a = fraca.lock();
    return a && valida(*a) && mostrado(a->navegador);
  };
  std::weak_ptr<CustodiaDaJanela> fc = custodia;
  auto avisar = [fc] {
    if (auto c = fc.lock()) c->notifyListeners();
  };
  custodia->ouvinteDoEstado = MensagensEstado::instance().adicionarOuvinte(avisar);
  a->limpezas.push_back(avisar);
  auto desfecho = std::make_shared<DesfechoDoDialogo>();
  chat_do_site::OpcoesDasNotificacoes o;
  o.sessao = *a->sessao;
  o.custodia = custodia;
  o.aindaValido = custodia->teste;
  o.aoAbrir = [desfecho] {
    desfecho->abriu = true;
    if (!desfecho->decidido.disparado()) desfecho->decidido.disparar();
  };
  auto teste = custodia->teste;
  // Notices find their place from inside the window, not from the window.
  GtkWidget* dentro = GTK_IS_BIN(a->navegador) ? gtk_bin_get_child(GTK_BIN(a->navegador)) : nullptr;
  base::disparar(dialogoNoPai(dentro ? dentro : a->navegador, a->conta.substr(5), std::move(o), desfecho),
                 "abrir as notificações do chat do site para a janela de mensagens");
  a.reset();
  co_await desfecho->decidido.esperar();
  if (!desfecho->abriu || !teste()) recusarConversa();
}

AparenciaJanelaConversa aparencia() {
  AparenciaJanelaConversa a;
  a.tema = Store::instance().themeMode();
  a.escalaFonte = std::clamp(Store::instance().fontScale(), 0.5, 3.0);
  if (!(a.escalaFonte >= 0.5 && a.escalaFonte <= 3.0)) a.escalaFonte = 1.0; // NaN
  const std::string& idioma = Idioma::atual();
  a.idioma = (idioma == "en" || idioma == "es" || idioma == "ja") ? idioma : "pt";
  a.pidPai = static_cast<std::int64_t>(::getpid());
  return a;
}

base::Tarefa<PreparoDaJanelaFilha> preparar(std::shared_ptr<Abertura> a, AparenciaJanelaConversa visual) {
  if (!valida(*a)) recusarConversa();
  if (!relay()) throw std::runtime_error("janela de mensagens: sem relay");
  OpcoesControleLocal opcoes;
  opcoes.sessao = a->sessao.get();
  opcoes.vistaSecundaria = true;
  opcoes.fonteDaConta = &AppState::instance();
  std::weak_ptr<Abertura> fraca = a;
  a->controle = std::make_unique<ControleConversaLocal>([fraca] { return notificacoesNoPai(fraca); }, a->conta,
                                                        a->conversa, opcoes);
  auto abrir = relay()([fraca] { auto x = fraca.lock(); return x && valida(*x); }, visual, *a->controle);
  a->ligacao = co_await std::move(abrir);
  co_return preparoDaJanelaMensagens(a->ligacao->configuracao);
}

base::Tarefa<void> encerrar(std::shared_ptr<Abertura> a) {
  a->ativo = false;
  auto limpezas = a->limpezas;
  for (auto& f : limpezas) {
    if (f) f();
  }
  if (a->ligacao && a->ligacao->revogar) {
    try {
      auto revogar = a->ligacao->revogar();
      co_await std::move(revogar);
    } catch (const std::exception&) {
      LogLocal::instance().registrarFalha("janela_mensagens_revogar_falhou");
    }
  }
  if (a->controle) a->controle->dispose();
  a->controle.reset();
}

} // namespace abrir_janela_mensagens_detalhe

using namespace abrir_janela_mensagens_detalhe;

void usarRelayDaJanelaMensagens(AbrirRelayDaJanelaMensagens abrir) { relay() = std::move(abrir); }

PreparoDaJanelaFilha preparoDaJanelaMensagens(const ConfiguracaoJanelaMensagens& configuracao) {
  PreparoDaJanelaFilha p;
  p.argumentos = configuracao.argumentos();
  p.segredo = configuracao.token;
  p.opcaoDoSegredo = kOpcaoDoCanalDaChave;
  return p;
}

std::string chaveDaJanelaMensagens(const std::string& contaZerezi, const std::string& conta,
                                   const std::string& conversa) {
  return nlohmann::json::array({contaZerezi, conta, conversa}).dump();
}

base::Tarefa<ResultadoJanelaFlutuante> abrirJanelaMensagens(GtkWidget* origem, std::string conta, std::string conversa) {
  if (processo::janelaSecundaria()) co_return ResultadoJanelaFlutuante::indisponivel;
  auto a = std::make_shared<Abertura>();
  a->sessao = std::make_unique<SessaoDeMensagens>(MensagensApi::capturarSessao());
  const ContaMensageiro* c = MensagensEstado::instance().contaMensageiro(conta);
  if (!a->sessao->atual() || !c || conversa.empty() || !mostrado(origem)) co_return ResultadoJanelaFlutuante::falhou;
  a->conta = conta;
  a->conversa = conversa;
  a->canal = c->canal();
  a->navegador = gtk_widget_get_toplevel(origem);
  g_object_add_weak_pointer(G_OBJECT(a->navegador), reinterpret_cast<gpointer*>(&a->navegador));
  const AparenciaJanelaConversa visual = aparencia();

  std::function<bool()> aindaValido = [a] { return valida(*a); };
  std::function<base::Tarefa<void>()> aoEncerrar = [a] { return encerrar(a); };
  std::function<bool()> emAtividade = [a] { return a->ligacao && a->ligacao->emAtividade && a->ligacao->emAtividade(); };
  std::function<base::Tarefa<PreparoDaJanelaFilha>()> prepara = [a, visual] { return preparar(a, visual); };
  auto abrir = JanelasFlutuantes::instance().abrirMensagens(
      std::move(aindaValido), std::move(aoEncerrar), chaveDaJanelaMensagens(a->sessao->conta(), conta, conversa),
      std::move(emAtividade), std::move(prepara));
  co_return co_await std::move(abrir);
}

} // namespace zerezi
