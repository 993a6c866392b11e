#include "mensagens/canais/canais_bot.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/cancelamento.hpp"
#include "base/json_campos.hpp"
#include "mensagens/canais/dialogo_do_canal.hpp"
#include "mensagens/canais/formulario_canal_bot.hpp"
#include "mensagens/canais/pedido_na_sessao.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "mensagens/janela/visual_mensagens.hpp"
#include "textos/idioma.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/dialogos/dialogos_das_acoes.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {
namespace canais_bot_detalhe {

using nlohmann::json;
namespace campo = base::campo;

constexpr int kConectou = 1;

const char* iconeDoCanal(CanalBot canal) {
  return canal == CanalBot::line ? "user-available-symbolic" : "mail-send-symbolic";
}

// The account the card speaks for, read from the account guard itself: a
// listener may run inside another flow's session.
SessaoDeMensagens sessaoAgora() { return SessaoDeMensagens(MensagensApi::guarda().capturar(), std::string()); }

// Somebody is signed in and it is still the account `sessao` captured.
bool valida(const SessaoDeMensagens& sessao) { return !sessao.conta().empty() && sessao.atual(); }

struct Cartao {
  GtkWidget* linhas = nullptr;
  json bots = json::object();
  SessaoDeMensagens sessao = sessaoAgora();
  base::Ouvivel::Id ouvinte = 0;
  bool removido = false;
};

void preencher(const std::shared_ptr<Cartao>& c);

base::Tarefa<void> carregar(std::shared_ptr<Cartao> c) {
  const SessaoDeMensagens sessao = c->sessao;
  if (c->removido || sessao.conta().empty()) co_return;
  json bots;
  try {
    auto pedido = canais::pedirNaSessao(sessao, "GET", "/bots");
    bots = co_await std::move(pedido);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    co_return; // unreachable or refused: the rows stay as they were
  }
  if (c->removido || !(c->sessao.contexto() == sessao.contexto()) || !sessao.atual()) co_return;
  c->bots = std::move(bots);
  preencher(c);
}

// Reloads the inbox's accounts, then the card's list, for the account the flow began under.
base::Tarefa<void> recarregarDepois(std::shared_ptr<Cartao> c, SessaoDeMensagens sessao) {
  if (c->removido || !valida(sessao)) co_return;
  try {
    auto contas = MensagensApi::executarNaSessao(sessao, [] { return MensagensEstado::instance().carregar(); });
    co_await std::move(contas);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    // The inbox keeps its list; the card still shows what the service holds.
  }
  if (c->removido || !valida(sessao)) co_return;
  auto lista = carregar(c);
  co_await std::move(lista);
}

// The account changed: the old list goes at once and the new one is asked.
void mudou(const std::shared_ptr<Cartao>& c) {
  if (c->removido || c->sessao.atual()) return;
  c->sessao = sessaoAgora();
  c->bots = json::object();
  preencher(c);
  base::disparar(carregar(c), "carregar os canais de bots");
}

GtkWidget* contaMudouNoDialogo(GtkWidget* dialogo) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(caixa, "canal-conta-mudou");
  gtk_box_pack_start(GTK_BOX(caixa), canais::textoDoDialogo(t("A conta mudou. Abra a conexão novamente.")), FALSE,
                     FALSE, 0);
  GtkWidget* fechar = gtk_button_new_with_label(t("Fechar"));
  gtk_widget_set_name(fechar, "canal-conta-mudou-fechar");
  gtk_widget_set_halign(fechar, GTK_ALIGN_END);
  gtk::aoClicar(fechar, [dialogo] { gtk_dialog_response(GTK_DIALOG(dialogo), GTK_RESPONSE_CLOSE); });
  gtk_box_pack_start(GTK_BOX(caixa), fechar, FALSE, FALSE, 0);
  return caixa;
}

// What the open connect dialog holds: the form while its account lasts.
struct DialogoDeConexao {
  GtkWidget* dialogo = nullptr;
  GtkWidget* lugar = nullptr;
  GtkWidget* formulario = nullptr; // none once the account changed
  SessaoDeMensagens sessao;

  void seguirConta() {
    if (!formulario || valida(sessao)) return;
    gtk_widget_destroy(formulario);
    formulario = nullptr;
    GtkWidget* aviso = contaMudouNoDialogo(dialogo);
    gtk_box_pack_start(GTK_BOX(lugar), aviso, FALSE, FALSE, 0);
    gtk_widget_show_all(aviso);
  }
};

// The form's send: refused as "conta_alterada" unless the account that
// opened the dialog is still the one signed in, before and after.
base::Tarefa<json> enviarAoServico(SessaoDeMensagens sessao, std::string chave, json pedido) {
  if (!valida(sessao)) throw ErroDeEstadoMensagens("conta_alterada");
  json resposta;
  try {
    auto envio = canais::pedirNaSessao(sessao, "POST", "/bots/" + chave + "/conectar", std::move(pedido));
    resposta = co_await std::move(envio);
  } catch (const ContaMudou&) {
    throw ErroDeEstadoMensagens("conta_alterada");
  }
  if (!valida(sessao)) throw ErroDeEstadoMensagens("conta_alterada");
  co_return resposta;
}

base::Tarefa<void> conectarCanal(std::shared_ptr<Cartao> c, CanalBot canal, GtkWidget* origem) {
  const SessaoDeMensagens sessao = sessaoAgora();
  auto dc = std::make_shared<DialogoDeConexao>(DialogoDeConexao{nullptr, nullptr, nullptr, sessao});
  dc->dialogo = canais::novoDialogoSemTitulo(origem, "canal-bot-dialogo", rotuloDoCanalBot(canal), 460);
  dc->lugar = gtk_dialog_get_content_area(GTK_DIALOG(dc->dialogo));

  const std::string chave = chaveDoCanalBot(canal);
  EnvioDoCanalBot enviar = [sessao, chave](json pedido) { return enviarAoServico(sessao, chave, std::move(pedido)); };
  GtkWidget* d = dc->dialogo;
  dc->formulario = FormularioCanalBot(canal, std::move(enviar), [d](bool conectou) {
    gtk_dialog_response(GTK_DIALOG(d), conectou ? kConectou : GTK_RESPONSE_CANCEL);
  });
  gtk_box_pack_start(GTK_BOX(dc->lugar), dc->formulario, FALSE, FALSE, 0);
  // Closed in no way while a send is in flight: its answer would be lost.
  // Caught as the generic event, before the dialog's own close handler.
  g_signal_connect(d, "event", G_CALLBACK(+[](GtkWidget*, GdkEvent* evento, gpointer dado) -> gboolean {
                     auto* conexao = static_cast<DialogoDeConexao*>(dado);
                     return gdk_event_get_event_type(evento) == GDK_DELETE &&
                            formularioCanalBotEnviando(conexao->formulario);
                   }),
                   dc.get());
  dc->seguirConta();
  const auto ouvinte = MensagensEstado::instance().adicionarOuvinte([dc] { dc->seguirConta(); });
  {
    dialogos::AguardaResposta resposta(d, std::nullopt);
    co_await resposta;
    MensagensEstado::instance().removerOuvinte(ouvinte);
    g_signal_handlers_disconnect_by_data(d, dc.get());
  }
  auto recarga = recarregarDepois(c, sessao);
  co_await std::move(recarga);
}

bool idDeBot(const std::string& id) {
  for (const std::string prefixo : {"line:", "telegram:"})
    if (id.rfind(prefixo, 0) == 0) {
      const std::string numero = id.substr(prefixo.size());
      if (numero.empty() || numero.size() > 30) return false;
      for (char ch : numero)
        if (!g_ascii_isdigit(ch)) return false;
      return true;
    }
  return false;
}

base::Tarefa<void> desconectarBot(std::shared_ptr<Cartao> c, json conta, GtkWidget* origem) {
  const std::string id = campo::formaDeTexto(conta, "id");
  // Sent unencoded: only an id of this form may become part of the path.
  if (!idDeBot(id)) co_return;
  const SessaoDeMensagens sessao = c->sessao;
  std::vector<acoes::BotaoDoDialogo> botoes{{t("Desconectar"), "desconectar", true, false}};
  auto pergunta = acoes::perguntar(origem, "canal-bot-desconectar", t("Desconectar este mensageiro?"),
                                   campo::formaDeTexto(conta, "apelido"), std::move(botoes));
  const auto resposta = co_await std::move(pergunta);
  if (resposta != std::optional<std::string>("desconectar") || c->removido || !valida(sessao)) co_return;
  bool falhou = false;
  try {
    auto apagar = canais::pedirNaSessao(sessao, "DELETE", "/bots/conta/" + id);
    co_await std::move(apagar);
    auto recarga = recarregarDepois(c, sessao);
    co_await std::move(recarga);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    falhou = true;
  }
  if (falhou && !c->removido && c->linhas)
    visual_mensagens::avisarMensagens(c->linhas, t("Não consegui falar com o servidor. Tente de novo."));
}

GtkWidget* rotulo(const std::string& texto, bool fraco) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  if (fraco) gtk_style_context_add_class(gtk_widget_get_style_context(l), "dim-label");
  return l;
}

GtkWidget* linhaDoCanal(const std::string& nome, const char* icone, const std::string& titulo,
                        const std::string& subtitulo, bool ativa) {
  GtkWidget* b = gtk_button_new();
  gtk_widget_set_name(b, nome.c_str());
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  GtkWidget* imagem = gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_LARGE_TOOLBAR);
  gtk_image_set_pixel_size(GTK_IMAGE(imagem), 24);
  if (!ativa) gtk_widget_set_opacity(imagem, 0.38);
  gtk_box_pack_start(GTK_BOX(linha), imagem, FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_box_pack_start(GTK_BOX(textos), rotulo(titulo, false), FALSE, FALSE, 0);
  GtkWidget* sub = rotulo(subtitulo, true);
  gtk_widget_set_name(sub, (nome + "-subtitulo").c_str());
  gtk_box_pack_start(GTK_BOX(textos), sub, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(b), linha);
  AtkObject* a = gtk_widget_get_accessible(b);
  atk_object_set_name(a, titulo.c_str());
  atk_object_set_description(a, subtitulo.c_str());
  gtk_widget_set_sensitive(b, ativa);
  return b;
}

GtkWidget* linhaDaConta(const std::shared_ptr<Cartao>& c, const json& conta) {
  const std::string id = campo::formaDeTexto(conta, "id");
  std::string titulo = campo::formaDeTexto(conta, "apelido");
  if (titulo.empty()) titulo = campo::formaDeTexto(conta, "canal");
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_margin_start(linha, 44);
  GtkWidget* nome = rotulo(titulo, false);
  gtk_widget_set_name(nome, ("mensagens-bot-" + id).c_str());
  gtk_box_pack_start(GTK_BOX(linha), nome, TRUE, TRUE, 0);
  GtkWidget* desligar = gtk::botaoDeIcone("network-offline-symbolic", ("mensagens-bot-desconectar-" + id).c_str(),
                                          t("Desconectar"));
  atk_object_set_name(gtk_widget_get_accessible(desligar), (std::string(t("Desconectar")) + " " + titulo).c_str());
  std::weak_ptr<Cartao> fraco = c;
  gtk::aoClicar(desligar, [fraco, conta, desligar] {
    if (auto q = fraco.lock()) base::disparar(desconectarBot(q, conta, desligar), "desconectar o canal de bot");
  });
  gtk_box_pack_end(GTK_BOX(linha), desligar, FALSE, FALSE, 0);
  return linha;
}

void preencher(const std::shared_ptr<Cartao>& c) {
  GtkWidget* linhas = c->linhas;
  gtk::esvaziar(linhas);
  const json* canais = campo::membro(c->bots, "canais");
  std::weak_ptr<Cartao> fraco = c;
  for (CanalBot canal : kCanaisBot) {
    const char* chave = chaveDoCanalBot(canal);
    const bool pode = canais && canais->is_object() && canais->value(chave, json()) == json(true);
    GtkWidget* b = linhaDoCanal(std::string("mensagens-canal-") + chave, iconeDoCanal(canal), rotuloDoCanalBot(canal),
                                pode ? t("Conectar") : t("Em breve"), pode);
    if (pode)
      gtk::aoClicar(b, [fraco, canal, b] {
        if (auto q = fraco.lock()) base::disparar(conectarCanal(q, canal, b), "conectar o canal de bot");
      });
    gtk_box_pack_start(GTK_BOX(linhas), b, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(linhas),
                     linhaDoCanal("mensagens-canal-lineworks", "system-users-symbolic", "LINE WORKS",
                                  std::string(t("Em breve")) + " · " +
                                      t("LINE WORKS usa um bot da empresa. Não permite ler conversas entre pessoas."),
                                  false),
                     FALSE, FALSE, 0);
  if (const json* contas = campo::membro(c->bots, "contas"); contas && contas->is_array())
    for (const auto& conta : *contas)
      if (conta.is_object()) gtk_box_pack_start(GTK_BOX(linhas), linhaDaConta(c, conta), FALSE, FALSE, 0);
  gtk_widget_show_all(linhas);
}

} // namespace canais_bot_detalhe

GtkWidget* CanaisBot() {
  using namespace canais_bot_detalhe;
  GtkWidget* cartao = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_name(cartao, "mensagens-canais");
  GtkWidget* titulo = gtk_label_new(t("Canais de Mensagens"));
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "titulo");
  gtk_box_pack_start(GTK_BOX(cartao), titulo, FALSE, FALSE, 0);
  auto c = std::make_shared<Cartao>();
  c->linhas = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_name(c->linhas, "mensagens-canais-linhas");
  gtk_box_pack_start(GTK_BOX(cartao), c->linhas, FALSE, FALSE, 0);
  // Before the first answer (or signed out) every channel reads "Em breve".
  preencher(c);
  // The inbox state follows every change of the signed-in account.
  std::weak_ptr<Cartao> fraco = c;
  c->ouvinte = MensagensEstado::instance().adicionarOuvinte([fraco] {
    if (auto q = fraco.lock()) mudou(q);
  });
  g_signal_connect_data(
      cartao, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer dado) {
        auto& q = *static_cast<std::shared_ptr<Cartao>*>(dado);
        if (q->removido) return;
        q->removido = true;
        MensagensEstado::instance().removerOuvinte(std::exchange(q->ouvinte, 0));
        q->linhas = nullptr;
      }),
      new std::shared_ptr<Cartao>(c), +[](gpointer d, GClosure*) { delete static_cast<std::shared_ptr<Cartao>*>(d); },
      GConnectFlags(0));
  base::disparar(carregar(c), "carregar os canais de bots");
  return cartao;
}

} // namespace zerezi
