// WhatsApp Business, Facebook Pages and Instagram accounts, from the hub's
// connections tab.
#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/cancelamento.hpp"
#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "mensagens/canais/autorizacao_no_navegador.hpp"
#include "mensagens/canais/conectar_meta.hpp"
#include "mensagens/canais/dialogo_do_canal.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/dialogos/dialogos_das_acoes.hpp"
#include "ui/habilidades/estado_habilidades.hpp"

namespace zerezi {

using nlohmann::json;
namespace campo = base::campo;

namespace {
// Named apart: the folder's sources share one unit.
namespace fluxo_meta {

constexpr const char* kMeta = "Meta";
constexpr int kConectar = 1;

// A flow's own failure; its text is a source text.
class FalhaDoFluxo : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The person's token must not come back in what the service answered.
std::string semOSegredo(std::string texto, const std::string& segredo) {
  if (segredo.size() < 4) return texto;
  for (auto p = texto.find(segredo); p != std::string::npos; p = texto.find(segredo, p))
    texto.replace(p, segredo.size(), "••••");
  return texto;
}

// The failure's own text, for the person.
std::string textoDoFluxo(std::exception_ptr falha) {
  try {
    std::rethrow_exception(falha);
  } catch (const std::exception& x) {
    return base::semPrefixoDeExcecao(x.what());
  } catch (...) {
    return "Não conectou";
  }
}

void apagar(std::string& segredo) {
  std::fill(segredo.begin(), segredo.end(), '\0');
  segredo.clear();
  segredo.shrink_to_fit();
}

// A copy of the client in the frame, so the poll outlives the flow's locals.
base::Tarefa<json> estadoDaCoexistencia(ZiVidu cliente, std::string state) {
  auto pedido = cliente.whatsappCoexistenciaEstado(std::move(state));
  co_return co_await std::move(pedido);
}

GtkWidget* campoDoFormulario(GtkWidget* area, const char* rotulo, const char* nome, const char* dica,
                             GtkInputPurpose proposito) {
  GtkWidget* l = gtk_label_new(rotulo);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_box_pack_start(GTK_BOX(area), l, FALSE, FALSE, 0);
  GtkWidget* e = gtk_entry_new();
  gtk_widget_set_name(e, nome);
  if (dica) gtk_entry_set_placeholder_text(GTK_ENTRY(e), dica);
  gtk_entry_set_input_purpose(GTK_ENTRY(e), proposito);
  gtk_entry_set_activates_default(GTK_ENTRY(e), TRUE);
  gtk_label_set_mnemonic_widget(GTK_LABEL(l), e);
  atk_object_set_name(gtk_widget_get_accessible(e), rotulo);
  gtk_box_pack_start(GTK_BOX(area), e, FALSE, FALSE, 0);
  return e;
}

// How an answer of the coexistence status reads: "success", "pending" or
// "error:…"; a passing failure of a pending answer goes to `ultimoErro`.
std::string interpretarCoexistencia(const json& resposta, std::string& ultimoErro) {
  const std::string status = campo::formaDeTexto(resposta, "status");
  if (status == "done") {
    const json* resultado = campo::membro(resposta, "result");
    if (resultado && resultado->is_object() && campo::formaDeTexto(*resultado, "modo") == "coexistencia")
      return "success";
    return "error:A conexão concluída não é do WhatsApp Business do celular";
  }
  if (status == "error") {
    const std::string erro = campo::formaDeTexto(resposta, "error");
    return "error:" + (erro.empty() ? std::string("Não conectou") : erro);
  }
  ultimoErro = base::aparar(campo::formaDeTexto(resposta, "ultimo_erro"));
  return "pending";
}

} // namespace fluxo_meta
} // namespace

base::Tarefa<void> EstadoHabilidades::conectarWhatsapp() {
  if (!montada()) co_return;
  std::vector<canais::OpcaoDoCanal> opcoes{
      {"whatsapp-modo-coexistencia", "phone-symbolic", t("Uso no aplicativo do celular"),
       t("Mantenha o mesmo número funcionando no WhatsApp Business e conecte o Zerezi pela Coexistência oficial da "
         "Meta."),
       "coexistencia"},
      {"whatsapp-modo-api", "weather-overcast-symbolic", t("Já tenho a API da Meta"),
       t("Informe número, Phone Number ID e token permanente da sua própria conta do WhatsApp Business."), "api"},
  };
  auto escolha = canais::escolherNoDialogo(raiz, "whatsapp-como", t("Como você usa o WhatsApp Business?"),
                                           std::move(opcoes), 470);
  const auto modo = co_await std::move(escolha);
  if (!modo || !montada()) co_return;
  if (*modo == "coexistencia") {
    auto fluxo = conectarWhatsappCoexistencia();
    co_await std::move(fluxo);
  } else {
    auto fluxo = conectarWhatsappApi();
    co_await std::move(fluxo);
  }
}

base::Tarefa<void> EstadoHabilidades::conectarWhatsappApi() {
  if (!montada()) co_return;
  std::string numero, phoneNumberId, token;
  int resposta = GTK_RESPONSE_CANCEL;
  {
    GtkWidget* d = canais::novoDialogoDoCanal(raiz, "whatsapp-api", t("Conectar WhatsApp Business"), 440);
    GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
    gtk_box_pack_start(GTK_BOX(area),
                       canais::textoDoDialogo(t("Estes dados são da SUA conta da Meta. Pegue-os no painel do WhatsApp "
                                                "Business, em Configurações da API."),
                                              "whatsapp-api-nota"),
                       FALSE, FALSE, 0);
    GtkWidget* campoNumero =
        fluxo_meta::campoDoFormulario(area, t("Seu número"), "whatsapp-numero", "+55 11 90000-0000", GTK_INPUT_PURPOSE_PHONE);
    GtkWidget* campoId =
        fluxo_meta::campoDoFormulario(area, t("Phone Number ID"), "whatsapp-phone-number-id", nullptr, GTK_INPUT_PURPOSE_DIGITS);
    GtkWidget* campoToken =
        fluxo_meta::campoDoFormulario(area, t("Token permanente"), "whatsapp-token", nullptr, GTK_INPUT_PURPOSE_PASSWORD);
    gtk_entry_set_visibility(GTK_ENTRY(campoToken), FALSE);
    gtk_entry_set_input_hints(GTK_ENTRY(campoToken), GtkInputHints(GTK_INPUT_HINT_NO_SPELLCHECK | GTK_INPUT_HINT_NO_EMOJI));
    canais::botaoDoDialogo(d, t("Cancelar"), GTK_RESPONSE_CANCEL, "dialogo-botao-cancelar");
    canais::botaoDoDialogo(d, t("Conectar"), fluxo_meta::kConectar, "dialogo-botao-conectar", true);
    dialogos::AguardaResposta espera(d, std::nullopt);
    resposta = co_await espera;
    numero = gtk_entry_get_text(GTK_ENTRY(campoNumero));
    phoneNumberId = gtk_entry_get_text(GTK_ENTRY(campoId));
    token = gtk_entry_get_text(GTK_ENTRY(campoToken));
    // The form keeps no copy of the token once it is released.
    gtk_entry_set_text(GTK_ENTRY(campoToken), "");
  }
  if (resposta != fluxo_meta::kConectar || !montada()) {
    fluxo_meta::apagar(token);
    co_return;
  }

  conectando = true;
  repintar();
  std::optional<std::string> falha;
  try {
    auto pedido = cliente();
    auto z = co_await std::move(pedido);
    if (!z) throw fluxo_meta::FalhaDoFluxo("Entre na sua conta para conectar o WhatsApp.");
    // The token goes to the service in this one request and is kept nowhere here.
    auto envio = z->whatsappConectar(base::aparar(numero), base::aparar(phoneNumberId), base::aparar(token));
    co_await std::move(envio);
    marcarConexao(fluxo_meta::kMeta, "Conectado com sucesso", false, true);
    auto recarga = carregar();
    co_await std::move(recarga);
    recarregarFerramentasDaCasa();
  } catch (const base::TarefaCancelada&) {
    fluxo_meta::apagar(token);
    throw;
  } catch (...) {
    falha = fluxo_meta::semOSegredo(fluxo_meta::textoDoFluxo(std::current_exception()), base::aparar(token));
  }
  fluxo_meta::apagar(token);
  if (falha) marcarConexao(fluxo_meta::kMeta, *falha, true, true);
  if (montada()) {
    conectando = false;
    repintar();
  }
}

base::Tarefa<void> EstadoHabilidades::conectarWhatsappCoexistencia() {
  if (!montada()) co_return;
  conectando = true;
  marcarConexao(fluxo_meta::kMeta, "Conectando o WhatsApp Business do celular");
  std::optional<std::string> falha;
  try {
    auto pedido = cliente();
    auto z = co_await std::move(pedido);
    if (!z) throw fluxo_meta::FalhaDoFluxo("Entre na sua conta para conectar o WhatsApp.");
    auto inicio = z->whatsappCoexistenciaIniciar();
    const json r = co_await std::move(inicio);
    const std::string url = base::aparar(campo::formaDeTexto(r, "url"));
    const std::string state = base::aparar(campo::formaDeTexto(r, "state"));
    if (url.empty() || state.empty()) throw fluxo_meta::FalhaDoFluxo("Não consegui abrir a autorização agora.");
    auto abrir = canais::abrirAutorizacao(url);
    const auto aberta = co_await std::move(abrir);
    if (aberta == canais::AberturaDaAutorizacao::recusada) throw fluxo_meta::FalhaDoFluxo("Não consegui abrir a autorização agora.");
    if (aberta == canais::AberturaDaAutorizacao::semNavegador) throw fluxo_meta::FalhaDoFluxo("Não consegui abrir o navegador.");

    ConsultarConexao consultar = [servico = *z, state] { return fluxo_meta::estadoDaCoexistencia(servico, state); };
    // Marks only while the page state lives: the wait may outlast it.
    InterpretarConexao interpretar = [this, vida = std::weak_ptr<int>(vidaDasConexoes_)](const json& resposta) {
      std::string ultimo;
      std::string r = fluxo_meta::interpretarCoexistencia(resposta, ultimo);
      // Still pending with a passing failure on the service's side: shown quietly.
      if (!ultimo.empty() && vida.lock()) marcarConexao(fluxo_meta::kMeta, ultimo, true, false);
      return r;
    };
    auto espera = acompanharConexao(std::move(interpretar), std::move(consultar), fluxo_meta::kMeta, std::chrono::seconds(900));
    const bool conectado = co_await std::move(espera);
    if (conectado) {
      marcarConexao(fluxo_meta::kMeta, "WhatsApp Business do celular conectado", false, true);
      base::disparar(MensagensEstado::instance().carregar(), "recarregar as contas de Mensagens");
      auto recarga = carregar();
      co_await std::move(recarga);
      recarregarFerramentasDaCasa();
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    falha = fluxo_meta::textoDoFluxo(std::current_exception());
  }
  if (falha) marcarConexao(fluxo_meta::kMeta, *falha, true, true);
  if (montada()) {
    conectando = false;
    repintar();
  }
}

base::Tarefa<void> EstadoHabilidades::conectarMetaPaginas() {
  if (!montada()) co_return;
  conectando = true;
  repintar();
  bool conectou = false;
  try {
    auto conexao = ConectarMeta::conectar(raiz);
    conectou = co_await std::move(conexao);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (montada()) {
      conectando = false;
      repintar();
    }
    throw;
  }
  if (conectou && montada()) {
    auto recarga = carregar();
    co_await std::move(recarga);
  }
  if (montada()) {
    conectando = false;
    repintar();
  }
}

base::Tarefa<void> EstadoHabilidades::desconectarMeta() {
  const auto contas = contasMeta();
  if (contas.empty() || !montada()) co_return;
  std::vector<canais::OpcaoDoCanal> opcoes;
  for (const auto& c : contas) {
    const std::string id = campo::formaDeTexto(c.json(), "id");
    const bool instagram = campo::formaDeTexto(c.json(), "canal") == "instagram";
    opcoes.push_back({"desconectar-meta-" + id, instagram ? "camera-photo-symbolic" : "mail-message-new-symbolic",
                      std::string(instagram ? "Instagram" : "Messenger") + " · " + campo::formaDeTexto(c.json(), "nome"),
                      {}, id});
  }
  // Asked also for one account: the person sees which one goes.
  auto escolha = canais::escolherNoDialogo(raiz, "desconectar-meta", t("Qual desconectar?"), std::move(opcoes));
  const auto id = co_await std::move(escolha);
  if (!id || !montada()) co_return;
  std::vector<acoes::BotaoDoDialogo> botoes{{t("Desconectar"), "desconectar", true, true}};
  auto pergunta = acoes::perguntar(raiz, "desconectar-meta-confirmar", std::string(t("Desconectar")) + "?",
                                   t("As conversas desta conta saem da caixa Mensagens deste e dos outros aparelhos, e "
                                     "a equipe perde o acesso. A Página continua no Facebook, e dá para conectar de "
                                     "novo."),
                                   std::move(botoes));
  const auto confirmado = co_await std::move(pergunta);
  if (confirmado != std::optional<std::string>("desconectar") || !montada()) co_return;

  conectando = true;
  repintar();
  try {
    auto desligar = ConectarMeta::desconectar(raiz, *id);
    co_await std::move(desligar);
    // Reloaded whatever the service answered: the list shows what it holds now.
    auto recarga = carregar();
    co_await std::move(recarga);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (montada()) {
      conectando = false;
      repintar();
    }
    throw;
  }
  if (montada()) {
    conectando = false;
    repintar();
  }
}

} // namespace zerezi
